// One continuously animating Qt Quick window drawn by the software renderer, either through the
// launcher's presenter (--presenter) or through Qt's own backing store (--qt). After a warm-up it
// counts the frames of two seconds and writes "frames=N cpu_ns=T" with the process's CPU time.
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>

#include "launcher_quick_window.hpp"

namespace {

// CPU time summed over all threads of the process, so work done on a render thread counts and time
// spent asleep does not. A reading of 2 s and 5 ns gives 2000000005.
std::int64_t cpu_ns() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return std::int64_t(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

// The endless animations keep new frames coming; a still scene would leave nothing to count. Tiles
// stand six to a row: index 7 lands at x = 60 + 1 * 180 = 240, y = 120 + 1 * 260 = 380.
constexpr const char* scene = R"(
import QtQuick
Item {
    anchors.fill: parent
    Repeater {
        model: 12
        Rectangle {
            x: 60 + (index % 6) * 180; y: 120 + Math.floor(index / 6) * 260
            width: 120; height: 120; radius: 16
            color: Qt.hsla(index / 12, 0.6, 0.5, 1)
            RotationAnimation on rotation { from: 0; to: 360; duration: 3000 + index * 100; loops: Animation.Infinite }
        }
    }
    Rectangle {
        width: 80; height: 40; y: 40; color: "#e0e0e0"
        NumberAnimation on x { from: 0; to: 1100; duration: 2000; loops: Animation.Infinite }
    }
    Text { x: 40; y: 640; text: "Korvo"; font.pixelSize: 32; color: "white"
        NumberAnimation on opacity { from: 0.2; to: 1; duration: 700; loops: Animation.Infinite } }
}
)";

}  // namespace

int main(int argc, char** argv) {
  const bool presenter = argc > 1 && std::string_view(argv[1]) == "--presenter";
  // The same window on both roads: no client-side decorations, which only Qt's own draws.
  setenv("QT_WAYLAND_DISABLE_WINDOWDECORATION", "1", 1);
  QGuiApplication app(argc, argv);
  // Qt takes the graphics API only before the first window's scene graph starts, so this comes
  // ahead of the window.
  QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
  korvo::launcher::use_software_presenter(presenter);
  std::unique_ptr<QQuickWindow> window(presenter ? new korvo::launcher::LauncherQuickWindow : new QQuickWindow);
  window->setColor(QColor(0x14, 0x16, 0x1b));
  window->resize(1184, 704);
  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData(scene, QUrl());
  // Null both when the QML fails to compile and when its root is not an Item.
  std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem*>(component.create()));
  if (!item) {
    std::fprintf(stderr, "animated_window: %s\n", qPrintable(component.errorString()));
    return 1;
  }
  // This sets the visual parent, which anchors.fill resolves against; the unique_ptr still owns
  // the item.
  item->setParentItem(window->contentItem());

  int frames = 0;
  std::int64_t start = 0;
  bool measuring = false;
  QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(), [&] {
    if (measuring) ++frames;
  });
  // The warm-up runs from the first frame, not from show(), which keeps start-up cost out. Single
  // shot, or each frame would start another measurement. The timers capture main's locals by
  // reference, which holds because exec() returns before they go.
  QObject::connect(window.get(), &QQuickWindow::frameSwapped, window.get(),
                   [&] {
                     QTimer::singleShot(500, [&] {
                       start = cpu_ns();
                       measuring = true;
                       QTimer::singleShot(2000, [&] {
                         std::printf("frames=%d cpu_ns=%lld\n", frames, static_cast<long long>(cpu_ns() - start));
                         std::fflush(stdout);
                         QGuiApplication::quit();
                       });
                     });
                   },
                   Qt::SingleShotConnection);
  window->show();
  const int status = QGuiApplication::exec();
  // Item first, then window, both while the engine and the application still live; by scope order
  // alone the window would outlast the engine.
  item.reset();
  window.reset();
  return status;
}
