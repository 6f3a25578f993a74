// The floor of the launcher's start-up benchmark: the least a Qt Quick program does to show one
// empty window. It writes the same line as the launcher when its first frame is on screen.
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

#include <cstdio>

int main(int argc, char** argv) {
  QGuiApplication app(argc, argv);
  QQmlApplicationEngine engine;
  engine.loadData("import QtQuick\nWindow { visible: true; width: 1280; height: 860; color: \"#14161b\" }");
  if (engine.rootObjects().isEmpty()) return 1;
  auto* window = qobject_cast<QQuickWindow*>(engine.rootObjects().first());
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window,
      [] {
        std::fputs("minimal_quick_window: first frame presented\n", stderr);
        std::fflush(stderr);
      },
      static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
  return QGuiApplication::exec();
}
