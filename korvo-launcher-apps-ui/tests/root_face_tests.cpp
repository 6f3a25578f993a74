/*
 * Checks the face the launcher root shows to QML against the UI contract read at run time: names,
 * defaults, callback arguments, change signals and handler slots. The cases build their own
 * TestRoot, act on it from C++ or through a QML object made in the same engine, and watch the
 * result from the other side. Recording handlers and signal connections append to local vectors,
 * which are then compared whole, so a missing, extra or misrouted call shows up. The last case
 * follows the image globals from the write, through QML bindings, to the image provider.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <QSignalSpy>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "contract.hpp"
#include "launcher_window.hpp"
#include "qml_probe.hpp"
#include "test_app.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {
namespace {

using testing::QmlProbe;

// Throws instead of using ASSERT, which can only return from void functions; GoogleTest reports
// the exception as a failure of the running case. The caller gets a contract of its own.
testing::Contract contract_or_fail() {
  auto contract = testing::read_contract();
  if (!contract) throw std::runtime_error("cannot read the UI contract " + testing::contract_path());
  return *contract;
}

// The contract's default, as QML reads it.
QVariant contract_default(const testing::ContractProperty& p) {
  if (p.type == "bool") return p.initial == "true";
  // std::stoi throws on text that does not start with a number, so a malformed default fails the
  // case instead of reading as 0.
  if (p.type == "int") return std::stoi(p.initial);
  // An empty string has two spellings in the contract, the word empty and a pair of quotes; both
  // must compare equal to an empty QString.
  if (p.initial == "empty" || p.initial == "\"\"") return QString();
  // Other defaults keep their quotes in the contract, so the first and last characters are
  // dropped: "host" with quotes has 6 characters, and substr(1, 4) leaves host.
  return QString::fromStdString(p.initial.substr(1, p.initial.size() - 2));
}

TEST(RootFace, EveryContractPropertyReadsItsDefaultThroughQml) {
  TestRoot root;
  QmlProbe qml(*root.window);
  const auto contract = contract_or_fail();
  // Without a lower bound, a contract that parsed to few or no properties would let the loop below
  // pass without checking much.
  ASSERT_GE(contract.properties.size(), 95u);
  for (const auto& p : contract.properties) {
    ASSERT_TRUE(qml.has(p.name)) << p.name;
    const QVariant value = qml.read(p.name);
    // Models have no default text to compare: the root must already hold a model object, and that
    // model must start without rows.
    if (p.type.starts_with("model")) {
      auto* model = value.value<RecordListModel*>();
      ASSERT_NE(model, nullptr) << p.name;
      EXPECT_EQ(model->count(), 0) << p.name;
    } else {
      EXPECT_EQ(value, contract_default(p)) << p.name << " (" << p.type << ")";
    }
  }
}

// Every property and callback of the root is a name of the contract: no alias is declared.
TEST(RootFace, DeclaresOnlyTheContractsNames) {
  TestRoot root;
  const auto contract = contract_or_fail();
  const QMetaObject* meta = root->metaObject();
  // Starting at the offset skips what the base classes declare, such as QObject's objectName,
  // which the contract does not name.
  for (int i = meta->propertyOffset(); i < meta->propertyCount(); ++i)
    EXPECT_TRUE(contract.root_names.contains(meta->property(i).name())) << meta->property(i).name();
  std::set<std::string> callbacks;
  for (const auto& c : contract.callbacks) callbacks.insert(c.name);
  EXPECT_EQ(callbacks.size(), 75u);
  std::set<std::string> invokables;
  // The method table also holds signals and slots; the filter keeps the invokables, and the set
  // folds overloads into one name.
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i)
    if (meta->method(i).methodType() == QMetaMethod::Method) invokables.insert(meta->method(i).name().toStdString());
  // QML can invoke update_timers although the contract lists no such callback, so it is taken out
  // before the two sets must match exactly.
  invokables.erase("update_timers");
  EXPECT_EQ(invokables, callbacks);
}

TEST(RootFace, EveryCallbackInvokedFromQmlReachesItsHandlerWithItsArguments) {
  TestRoot root;
  QmlProbe qml(*root.window);
  std::vector<std::pair<std::string, QVariantList>> calls;
// Expanded for every root callback, this installs a handler that takes any argument list and
// stores it under the callback's own name: launch_app("a.b") is recorded as launch_app with the
// list ["a.b"].
#define KORVO_RECORD(callback, kind, params, args)                            \
  root->on_##callback([&](const auto&... values) {                            \
    calls.push_back({#callback, QVariantList{QVariant::fromValue(values)...}}); \
  });
  KORVO_ROOT_CALLBACKS(KORVO_RECORD)
#undef KORVO_RECORD
  for (const auto& c : contract_or_fail().callbacks) {
    calls.clear();
    qml.call(c.name, c.arguments);
    // Exactly one record proves that the call neither got lost nor reached a second slot; it is an
    // ASSERT because the next lines read calls[0].
    ASSERT_EQ(calls.size(), 1u) << c.name;
    EXPECT_EQ(calls[0].first, c.name);
    EXPECT_EQ(calls[0].second, c.arguments) << c.name;
  }
}

// One property of each kind is watched: a bool, a string, an int and a fractional number. The
// first four writes repeat the starting values, and the later ones change them.
TEST(RootFace, SettingAValueItAlreadyHasSignalsNothing) {
  TestRoot root;
  QSignalSpy flag(root.window.get(), &LauncherWindow::desktop_mode_changed);
  QSignalSpy text(root.window.get(), &LauncherWindow::app_identity_profile_changed);
  QSignalSpy number(root.window.get(), &LauncherWindow::focus_zone_changed);
  QSignalSpy length(root.window.get(), &LauncherWindow::app_menu_x_changed);
  root->set_desktop_mode(true);
  root->set_app_identity_profile(QStringLiteral("platform-default"));
  root->set_focus_zone(0);
  root->set_app_menu_x(0);
  EXPECT_EQ(flag.count() + text.count() + number.count() + length.count(), 0);
  root->set_desktop_mode(false);
  root->set_app_identity_profile(QStringLiteral("custom"));
  root->set_focus_zone(4);
  root->set_app_menu_x(12.5);
  // A repeat of the value just written, not of the default: the text count must stay at 1.
  root->set_app_identity_profile(QStringLiteral("custom"));
  EXPECT_EQ(std::vector({flag.count(), text.count(), number.count(), length.count()}), std::vector<qsizetype>({1, 1, 1, 1}));
}

TEST(RootFace, ASlotWithoutHandlerIgnoresInvocationsAndAHandlerStaysInItsSlot) {
  TestRoot root;
  // No handler is installed yet, so these two calls must simply return.
  root->confirm_accepted();
  root->launch_app(QStringLiteral("org.example.one"));
  int stops = 0;
  root->on_stop_app([&](const QString&) {
    ++stops;
    // Another slot may be given a handler meanwhile.
    root->on_uninstall_app([](const QString&) {});
  });
  root->stop_app(QStringLiteral("a"));
  root->stop_app(QStringLiteral("b"));
  // The second call counts too, so running a handler does not use it up, even when it fills
  // another slot on the way.
  EXPECT_EQ(stops, 2);
  EXPECT_TRUE(root->stop_app_has_handler());
  EXPECT_TRUE(root->uninstall_app_has_handler());
}

// The threadsafe style runs the statement in a freshly started process instead of a bare fork. The
// root is built inside the statement, so the abort takes down the child alone, and its error
// output must contain the message.
TEST(RootFaceDeathTest, AHandlerThatRefillsItsOwnSlotIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        TestRoot root;
        root->on_copy_logs([&] { root->on_copy_logs([] {}); });
        root->copy_logs();
      },
      "Callback Handler set while called");
}

// SheetCalls holds the callbacks that take the loaded package, each one parameter short, and no
// others; through it the package comes first, as the sheets call them.
TEST(RootFace, SheetCallsSupplyTheLoadedPackageToTheCallbacksThatTakeIt) {
  TestRoot root;
  // Expected counts come from the root's own methods, less the package: set_graphics_backend takes
  // a package and an id there, so SheetCalls must declare it with 2 - 1 = 1 parameter.
  std::map<std::string, int> expected;
  const QMetaObject* meta = root->metaObject();
  for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
    const QMetaMethod method = meta->method(i);
    const std::string name = method.name().toStdString();
    if (method.methodType() == QMetaMethod::Method && LauncherWindow::callback_kind(name) == CallbackKind::sheet_package)
      expected[name] = method.parameterCount() - 1;
  }
  std::map<std::string, int> declared;
  const QMetaObject* calls_meta = root->sheet_calls().metaObject();
  for (int i = calls_meta->methodOffset(); i < calls_meta->methodCount(); ++i)
    declared[calls_meta->method(i).name().toStdString()] = calls_meta->method(i).parameterCount();
  // Two empty maps would also be equal, so the number of names is pinned first.
  EXPECT_EQ(declared.size(), 19u);
  EXPECT_EQ(declared, expected);

  std::vector<QVariantList> calls;
  root->on_set_graphics_backend([&](const QString& p, const QString& id) { calls.push_back({p, id}); });
  root->on_apply_app_custom_identity(
      [&](const QString& p, const QString& model, const QString& maker, const QString& brand, const QString& device) {
        calls.push_back({p, model, maker, brand, device});
      });
  root->on_controls_edit_g([&](const QString& p) { calls.push_back({p}); });
  const auto probe = testing::make_qml(*root.window, R"(
      import QtQml
      import Korvo.Launcher
      QtObject {
          function raise() {
              SheetCalls.set_graphics_backend("host")
              SheetCalls.apply_app_custom_identity("Pixel", "Google", "google", "tokay")
              SheetCalls.controls_edit_g()
          }
      })");
  // The same probe object runs for both packages, so the package has to be looked up at call time.
  // With none loaded the callbacks still arrive, with an empty string first.
  for (const QString& loaded : {QStringLiteral("org.example.game"), QString()}) {
    calls.clear();
    root->set_loaded_settings_package(loaded);
    QMetaObject::invokeMethod(probe.get(), "raise");
    EXPECT_EQ(calls, (std::vector<QVariantList>{
                         {loaded, QStringLiteral("host")},
                         {loaded, QStringLiteral("Pixel"), QStringLiteral("Google"), QStringLiteral("google"),
                          QStringLiteral("tokay")},
                         {loaded},
                     }));
  }
}

TEST(RootFace, TheInvokeOperationsReachLaunchAndStopAsTheUiDoes) {
  TestRoot root;
  std::vector<std::string> calls;
  root->on_launch_app([&](const QString& p) { calls.push_back("launch " + p.toStdString()); });
  root->on_stop_app([&](const QString& p) { calls.push_back("stop " + p.toStdString()); });
  launcher_window_invoke_launch_app(*root.window, QStringLiteral("a.b"));
  launcher_window_invoke_stop_app(*root.window, QStringLiteral("c.d"));
  EXPECT_EQ(calls, (std::vector<std::string>{"launch a.b", "stop c.d"}));
}

TEST(RootFace, TheUnsignedBundlePromptWritesThePathAndTextsThenOpens) {
  TestRoot root;
  using W = LauncherWindow;
  // The list of signals is a temporary that ends with the loop, so the connections copy the name
  // and keep a reference to order alone.
  std::vector<std::string> order;
  for (const auto& [name, signal] : std::vector<std::pair<std::string, void (W::*)()>>{
           {"path", &W::confirm_path_changed},
           {"name", &W::confirm_name_changed},
           {"detail", &W::confirm_detail_changed},
           {"action", &W::confirm_action_changed},
           {"open", &W::confirm_open_changed}})
    QObject::connect(root.window.get(), signal, [&order, name] { order.push_back(name); });
  root->request_install_unsigned_confirmation(QStringLiteral("/b/pad.zip"), QStringLiteral("op-1"),
                                              QStringLiteral("unsigned"));
  // The dialog opens on its texts.
  ASSERT_FALSE(order.empty());
  EXPECT_EQ(order.back(), "open");
  // The order among the four texts is left free. Sorting after the check for open still catches a
  // signal that is missing or sent twice.
  std::ranges::sort(order);
  EXPECT_EQ(order, (std::vector<std::string>{"action", "detail", "name", "open", "path"}));
  EXPECT_EQ(root->confirm_path(), "/b/pad.zip");
  // The caller passes no action; the request itself sets it.
  EXPECT_EQ(root->confirm_action(), "install_unsigned");
}

QImage solid(QColor colour, int size = 8) {
  QImage image(size, size, QImage::Format_RGBA8888);
  image.fill(colour);
  return image;
}

TEST(RootFace, ImageGlobalsAreWrittenOnceEachAndServedByTheProvider) {
  TestRoot root;
  // These properties are bindings, so they follow later writes to the globals. The joined string
  // is empty only while all five URLs are.
  auto globals = testing::make_qml(*root.window, R"(
      import QtQml
      import Korvo.Launcher
      QtObject {
          readonly property real scale: IconShadow.scale
          readonly property string images: GlowImage.image + IconShadow.image + IconMaterialImages.material_a
                                           + IconMaterialImages.material_b + IconMaterialImages.material_c
          readonly property string glow: GlowImage.image
      })");
  EXPECT_EQ(globals->property("scale").toDouble(), 1.5);
  EXPECT_EQ(globals->property("images").toString(), "");

  // The scale differs from the starting 1.5, since writing an equal value would send no
  // scale_changed and the list below would lack it.
  ImageGlobals images{.glow = UiImage(solid(Qt::white, 256)),
                      .shadow = UiImage(solid(Qt::black)),
                      .shadow_scale = 1.6f,
                      .material_a = UiImage(solid(Qt::red)),
                      .material_b = UiImage(solid(Qt::green)),
                      .material_c = UiImage(solid(Qt::blue))};
  std::vector<std::string> written;
  QObject::connect(&root->glow_image(), &GlowImage::image_changed, [&] { written.push_back("glow"); });
  QObject::connect(&root->icon_shadow(), &IconShadow::image_changed, [&] { written.push_back("shadow"); });
  QObject::connect(&root->icon_shadow(), &IconShadow::scale_changed, [&] { written.push_back("scale"); });
  QObject::connect(&root->icon_material_images(), &IconMaterialImages::material_a_changed, [&] { written.push_back("a"); });
  QObject::connect(&root->icon_material_images(), &IconMaterialImages::material_b_changed, [&] { written.push_back("b"); });
  QObject::connect(&root->icon_material_images(), &IconMaterialImages::material_c_changed, [&] { written.push_back("c"); });
  apply_image_globals(*root.window, images);
  std::ranges::sort(written);
  EXPECT_EQ(written, (std::vector<std::string>{"a", "b", "c", "glow", "scale", "shadow"}));

  const QString url = globals->property("glow").toString();
  // Compared as float: 1.6f widened to double is not the double 1.6, but narrowing it back gives
  // 1.6f exactly.
  EXPECT_EQ(globals->property("scale").toFloat(), 1.6f);
  EXPECT_TRUE(url.startsWith("image://korvo/")) << url.toStdString();
  auto item = testing::make_qml(*root.window, R"(
      import QtQuick
      import Korvo.Launcher
      Image { source: IconMaterialImages.material_c })");
  // Loading may finish in a later turn of the event loop, so the status is awaited, not read once.
  EXPECT_TRUE(testing::spin_until([&] { return item->property("status").toInt() == 1; }));  // Image.Ready
  EXPECT_EQ(item->property("sourceSize").toSize(), QSize(8, 8));

  // The same image data is the same URL; a dropped image is no longer served.
  EXPECT_EQ(UiImage(images.glow.image()).url(), url);
  auto* provider = static_cast<QQuickImageProvider*>(qmlEngine(launcher_window_window(*root.window))->imageProvider("korvo"));
  ASSERT_NE(provider, nullptr);
  QString gone;
  {
    const UiImage passing(solid(Qt::cyan));
    // requestImage takes the bare id, without scheme and provider name, so the last segment of the
    // URL is cut out. The string is declared outside the block to outlive the image.
    gone = passing.url().section('/', -1);
    QSize size;
    EXPECT_EQ(provider->requestImage(gone, &size, {}).size(), QSize(8, 8));
  }
  // The block has ended and destroyed the one UiImage holding the cyan picture, so the same id
  // must now give a null image.
  EXPECT_TRUE(provider->requestImage(gone, nullptr, {}).isNull());
}

}  // namespace
}  // namespace korvo::launcher
