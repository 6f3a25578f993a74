// The launcher's Qt Quick Test runner: every tst_*.qml beside this file, on Qt's offscreen
// platform with the software renderer, the Korvo.Launcher module importable, the launcher's
// fonts registered and its image provider installed, as the program does.
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

#include <cstdlib>

#include "launcher_window.hpp"
#include "ui_image.hpp"

void qml_register_types_Korvo_Launcher();

class LauncherQmlTestSetup : public QObject {
  Q_OBJECT

 public:
  LauncherQmlTestSetup() {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("QT_QUICK_BACKEND", "software", 1);
    // Tests read the repository's own fixtures (the icon outlines) with XMLHttpRequest.
    setenv("QML_XHR_ALLOW_FILE_READ", "1", 1);
  }

 public slots:
  void applicationAvailable() {
    qml_register_types_Korvo_Launcher();
    if (auto fonts = korvo::launcher::register_embedded_fonts(); !fonts) qFatal("%s", fonts.error().text.c_str());
  }
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->addImageProvider(QLatin1String(korvo::launcher::ui_image_provider_id), new korvo::launcher::UiImageProvider());
  }
};

QUICK_TEST_MAIN_WITH_SETUP(korvo_launcher_qml, LauncherQmlTestSetup)

#include "qml_tests.moc"
