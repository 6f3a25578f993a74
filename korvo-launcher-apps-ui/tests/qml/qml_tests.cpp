// The launcher's Qt Quick Test runner: every tst_*.qml beside this file, on Qt's offscreen
// platform with the software renderer, the Korvo.Launcher module importable, the launcher's
// fonts registered and its image provider installed, as the program does; KorvoTest.TestImages
// fills the image globals as the start-up does and serves an app picture; KorvoTest.RootCalls
// records the root callbacks the components call.
#include <QObject>
#include <QQmlEngine>
#include <QtQuickTest>

#include <cstdlib>
#include <vector>

#include "image_globals.hpp"
#include "launcher_window.hpp"
#include "tile_images.hpp"
#include "ui_image.hpp"
#include "write_groups.hpp"

void qml_register_types_Korvo_Launcher();

// The start-up's writes for the engine's image globals, which a test engine has empty:
// TestImages.fill() writes what the launcher renders, TestImages.clear() empties them again.
class TestImages : public QObject {
  Q_OBJECT

 public:
  explicit TestImages(QQmlEngine* engine) : engine_(engine) {}
  Q_INVOKABLE void fill() { apply(korvo::launcher::render_image_globals()); }
  Q_INVOKABLE void clear() { apply({.shadow_scale = 1.5f}); }
  // An app's picture as the provider serves it: 40 x 20 green.
  Q_INVOKABLE QString picture() {
    QImage image(40, 20, QImage::Format_RGBA8888);
    image.fill(Qt::green);
    pictures_.emplace_back(std::move(image));
    return pictures_.back().url();
  }

 private:
  template <class Global>
  Global& global(const char* name) {
    return *engine_->singletonInstance<Global*>(qmlTypeId("Korvo.Launcher", 1, 0, name));
  }
  void apply(const korvo::launcher::ImageGlobals& images) {
    korvo::launcher::apply_image_globals(global<korvo::launcher::GlowImage>("GlowImage"),
                                         global<korvo::launcher::IconShadow>("IconShadow"),
                                         global<korvo::launcher::IconMaterialImages>("IconMaterialImages"), images);
  }
  QQmlEngine* engine_;
  std::vector<korvo::launcher::UiImage> pictures_;
};

// The root callbacks the components call, in call order, each as [callback, [arguments]] with
// the arguments the root's handler gets (the loaded package first where it takes one). A test
// engine's root is an empty one: these handlers stand in for the application's.
class RootCalls : public QObject {
  Q_OBJECT
  Q_PROPERTY(QVariantList calls READ calls NOTIFY changed)
  Q_PROPERTY(int count READ count NOTIFY changed)

 public:
  explicit RootCalls(QQmlEngine* engine) {
    using korvo::launcher::CallbackKind;
    auto& root = *engine->singletonInstance<korvo::launcher::LauncherWindow*>(
        qmlTypeId("Korvo.Launcher", 1, 0, "LauncherWindow"));
#define KORVO_RECORD_CALL(callback, kind, params, args)                                   \
  if (CallbackKind::kind != CallbackKind::tick)                                           \
    root.on_##callback([this](const auto&... values) {                                    \
      record(QStringLiteral(#callback), QVariantList{QVariant::fromValue(values)...});    \
    });
    KORVO_ROOT_CALLBACKS(KORVO_RECORD_CALL)
#undef KORVO_RECORD_CALL
  }
  QVariantList calls() const { return calls_; }
  int count() const { return int(calls_.size()); }
  Q_INVOKABLE void clear() {
    calls_.clear();
    emit changed();
  }

 signals:
  void changed();

 private:
  void record(const QString& callback, const QVariantList& arguments) {
    calls_.push_back(QVariantList{callback, arguments});
    emit changed();
  }
  QVariantList calls_;
};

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
    qmlRegisterSingletonType<TestImages>("KorvoTest", 1, 0, "TestImages",
                                         [](QQmlEngine* engine, QJSEngine*) { return new TestImages(engine); });
    qmlRegisterSingletonType<RootCalls>("KorvoTest", 1, 0, "RootCalls",
                                        [](QQmlEngine* engine, QJSEngine*) { return new RootCalls(engine); });
    if (auto fonts = korvo::launcher::register_embedded_fonts(); !fonts) qFatal("%s", fonts.error().text.c_str());
  }
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/"));
    engine->addImageProvider(QLatin1String(korvo::launcher::ui_image_provider_id), new korvo::launcher::UiImageProvider());
  }
};

QUICK_TEST_MAIN_WITH_SETUP(korvo_launcher_qml, LauncherQmlTestSetup)

#include "qml_tests.moc"
