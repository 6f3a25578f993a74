// The device identity pages' daemon side against the tests' daemon over real sockets, with the
// handlers wired on a real root window (offscreen).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_identity_page.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "qml_probe.hpp"
#include "wired_root.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
namespace identity = p::device_identity;
using korvo::testing::DaemonInventory;
using korvo::testing::DaemonSocket;
using testing::spin_until;

const QString racer = QStringLiteral("com.example.racer");
const QString notes = QStringLiteral("org.example.notes");

p::LauncherDeviceIdentitySettings stored_identity() {
  p::DeviceIdentityOverride custom;
  custom.model = "Racer Phone";
  custom.brand = "Acme";
  return {identity::Default{}, true, {{notes.toStdString(), identity::Custom{{custom}}, true}}};
}

DaemonInventory identity_inventory() {
  DaemonInventory inventory;
  inventory.device_identity = stored_identity();
  return inventory;
}

class DeviceIdentityPages : public testing::WiredRoot {
 protected:
  DeviceIdentityPages() : WiredRoot(identity_inventory()) {}
  void SetUp() override {
    WiredRoot::SetUp();
    // A host without any identity: nothing of this machine is asked.
    state_->host_identity = {dir_ / "no-model", {}, std::vector<std::string>{}};
    QObject::connect(root_.window.get(), &LauncherWindow::identity_open_changed,
                     [this] { opened_.push_back(root().identity_open()); });
  }

  std::string status() { return state_->status_message.read().value_or(""); }
  // The text forms of the device identity requests from the `from`-th request on.
  std::vector<std::string> identity_sent(std::size_t from = 0) const {
    return sent({"GetDeviceIdentitySettings", "ListPredefinedDeviceIdentityProfiles", "GetAppDeviceIdentityProfile",
                 "SetGlobalDeviceIdentityProfile", "SetAppDeviceIdentityProfile", "ClearAppDeviceIdentityProfile"},
                from);
  }
  // Every publication writes the host flag first, false here: set to true, it tells when the
  // next one has landed.
  void await_publication(const std::function<void()>& action) {
    root().set_identity_state_flag(true);
    action();
    ASSERT_TRUE(spin_until([&] { return !root().identity_state_flag(); }));
  }
  void open_global_page() {
    await_publication([&] { root().open_device_identity(); });
  }
  // Options open for the app, as the options view leaves them.
  void select_app(const QString& package) {
    state_->selected_app.set(package.toStdString());
    root().set_loaded_settings_package(package);
  }
  void sheet(const char* callback, QVariantList args) {
    await_publication([&] { probe().sheet_call(callback, args); });
  }
  std::vector<QString> app_fields() {
    return {root().app_identity_model(), root().app_identity_manufacturer(), root().app_identity_brand(),
            root().app_identity_device()};
  }

  std::vector<bool> opened_;
};

TEST_F(DeviceIdentityPages, TogglingTwiceLoadsOnceAndShowsThenHidesThePage) {
  open_global_page();
  EXPECT_EQ(root().global_identity_profile(), "default");
  EXPECT_TRUE(root().global_identity_append_suffix());
  // No app's options open: the per-app half repeats the global page.
  EXPECT_EQ(root().app_identity_profile(), "default");
  root().open_device_identity();
  EXPECT_TRUE(spin_until([&] { return opened_.size() == 2; }));
  EXPECT_EQ(opened_, (std::vector<bool>{true, false}));
  EXPECT_EQ(daemon_->variants(DaemonSocket::Admin), (std::vector<std::string>{"GetDeviceIdentitySettings"}));
}

TEST_F(DeviceIdentityPages, EachChoiceSendsItsRequestWithTheStoredSuffix) {
  open_global_page();
  struct Case {
    const char* callback;
    QVariantList args;
    const char* request;
  };
  const Case cases[] = {
      {"set_global_device_identity", {QStringLiteral("pixel6")},
       "SetGlobalDeviceIdentityProfile { profile: Some(Predefined(GooglePixel6)), append_korvo_suffix: true }"},
      {"set_global_device_identity", {QStringLiteral("platform-default")},
       "SetGlobalDeviceIdentityProfile { profile: None, append_korvo_suffix: true }"},
      {"set_global_device_name_suffix", {false}, "SetGlobalDeviceIdentityProfile { profile: None, append_korvo_suffix: false }"},
      {"set_app_device_identity", {racer, QStringLiteral("pixel6")},
       R"(SetAppDeviceIdentityProfile { package_name: "com.example.racer", profile: Predefined(GooglePixel6), append_korvo_suffix: false })"},
      {"set_app_device_identity", {notes, QStringLiteral("host")},
       R"(SetAppDeviceIdentityProfile { package_name: "org.example.notes", profile: HostAndroid, append_korvo_suffix: true })"},
      {"set_app_device_name_suffix", {notes, false},
       R"(SetAppDeviceIdentityProfile { package_name: "org.example.notes", profile: HostAndroid, append_korvo_suffix: false })"},
      {"set_app_device_identity", {notes, QStringLiteral("platform-default")},
       R"(ClearAppDeviceIdentityProfile { package_name: "org.example.notes" })"},
      // An app without its own profile: the switch clears, and the reply shows it off again.
      {"set_app_device_name_suffix", {QStringLiteral("com.example.fresh"), true},
       R"(ClearAppDeviceIdentityProfile { package_name: "com.example.fresh" })"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.request);
    const std::size_t from = daemon_->requests().size();
    await_publication([&] { probe().call(c.callback, c.args); });
    EXPECT_EQ(identity_sent(from), (std::vector<std::string>{c.request}));
    EXPECT_EQ(status(), "Device identity updated");
  }
  EXPECT_FALSE(root().app_identity_append_suffix());
  // Every change was shown from its reply: the page was loaded once, when it opened.
  EXPECT_EQ(identity_sent().front(), "GetDeviceIdentitySettings");
  EXPECT_EQ(std::ranges::count(identity_sent(), std::string("GetDeviceIdentitySettings")), 1);
}

TEST_F(DeviceIdentityPages, TheAppPageShowsTheOpenAppAndSendsTheTypedTextsUntouched) {
  select_app(notes);
  open_global_page();
  EXPECT_EQ(root().app_identity_profile(), "custom");
  EXPECT_EQ(app_fields(), (std::vector<QString>{"Racer Phone", "", "Acme", ""}));
  const std::size_t from = daemon_->requests().size();
  sheet("apply_app_custom_identity", {QStringLiteral("  Pixel  "), QString(), QString(), QString()});
  EXPECT_EQ(identity_sent(from), (std::vector<std::string>{
                            R"(SetAppDeviceIdentityProfile { package_name: "org.example.notes", profile: )"
                            R"(Custom(DeviceIdentityOverride { manufacturer: Some(""), brand: Some(""), model: Some("  Pixel  "), )"
                            R"(device: Some(""), product: None, board: None, build_fingerprint: None, build_id: None, )"
                            R"(build_incremental: None, soc_manufacturer: None, soc_model: None, board_platform: None }), )"
                            R"(append_korvo_suffix: true })"}));
  EXPECT_EQ(root().app_identity_profile(), "custom");
  EXPECT_EQ(app_fields(), (std::vector<QString>{"Pixel", "", "", ""}));
}

TEST_F(DeviceIdentityPages, ChoicesWithNothingToSendMarkCustomOnTheirPageOnly) {
  select_app(notes);
  open_global_page();
  const std::size_t from = daemon_->requests().size();
  struct Case {
    const char* callback;
    QVariantList args;
    QString (LauncherWindow::*marked)() const;
  };
  const Case cases[] = {
      // A stored custom identity is kept, not replaced by one without fields.
      {"set_app_device_identity", {notes, QStringLiteral("custom")}, &LauncherWindow::app_identity_profile},
      {"set_global_device_identity", {QStringLiteral("custom")}, &LauncherWindow::global_identity_profile},
      {"set_global_device_identity", {QStringLiteral("Pixel9")}, &LauncherWindow::global_identity_profile},
  };
  for (const Case& c : cases) {
    root().set_global_identity_profile(QStringLiteral("default"));
    root().set_app_identity_profile(QStringLiteral("default"));
    probe().call(c.callback, c.args);
    EXPECT_TRUE(spin_until([&] { return (root().*c.marked)() == "custom"; })) << c.args.last().toString().toStdString();
  }
  EXPECT_EQ(root().app_identity_profile(), "default");  // the last case was the global page's
  // A blank form is refused on the spot.
  probe().sheet_call("apply_app_custom_identity", {QStringLiteral(" "), QString(), QStringLiteral("\t"), QString()});
  EXPECT_EQ(status(), "Custom profile needs at least one field");
  EXPECT_TRUE(spin_until([&] { return root().error_open(); }));
  EXPECT_EQ(root().error_title(), "Couldn't save the device identity");
  EXPECT_TRUE(identity_sent(from).empty());
}

TEST_F(DeviceIdentityPages, OpeningAnAppsOptionsShowsItsStoredIdentityAndTheSwitchKeepsIt) {
  await_publication([&] { root().open_app_settings(notes); });
  EXPECT_EQ(root().app_identity_profile(), "custom");
  EXPECT_TRUE(root().app_identity_append_suffix());
  const std::size_t from = daemon_->requests().size();
  root().set_loaded_settings_package(notes);
  sheet("set_app_device_name_suffix", {false});
  ASSERT_EQ(identity_sent(from).size(), 1u);
  EXPECT_TRUE(identity_sent(from)[0].starts_with(R"(SetAppDeviceIdentityProfile { package_name: "org.example.notes", profile: Custom()"))
      << identity_sent(from)[0];
  EXPECT_EQ(app_fields(), (std::vector<QString>{"Racer Phone", "", "Acme", ""}));
}

TEST_F(DeviceIdentityPages, AnUnexpectedAnswerIsReportedAndThePageShowsTheOldSettings) {
  open_global_page();
  auto inventory = identity_inventory();
  inventory.answers["SetGlobalDeviceIdentityProfile"] = p::response::Ack{};
  daemon_->set_inventory(inventory);
  root().set_global_identity_profile(QStringLiteral("custom"));
  await_publication([&] { root().set_global_device_identity(QStringLiteral("oneplus12")); });
  EXPECT_EQ(status(), "Unexpected identity response: Ack");
  EXPECT_TRUE(spin_until([&] { return root().error_open(); }));
  EXPECT_EQ(root().error_title(), "Couldn't save the device identity");
  EXPECT_EQ(root().global_identity_profile(), "default");
  EXPECT_EQ(state_->device_identity.read(), stored_identity());
}

}  // namespace
}  // namespace korvo::launcher
