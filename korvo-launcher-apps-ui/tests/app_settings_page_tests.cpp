// The per-app settings page's daemon side against the tests' daemon over real sockets, with the
// handlers wired on a real root window (offscreen) that records the order of its writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "app_settings_page.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "qml_probe.hpp"
#include "wired_root.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
using korvo::testing::AppSettingsStore;
using korvo::testing::DaemonInventory;
using korvo::testing::DaemonSocket;
using korvo::testing::TestDaemon;
namespace reply = korvo::testing::reply;
using testing::spin_until;

const QString racer = QStringLiteral("com.example.racer");
const QString notes = QStringLiteral("org.example.notes");

// The order of the permission records matters: a row's index is its place among its own app's
// records, so racer's run from 0 to 3 and the notes' single one is 0 again. Tests that click a row
// or edit the inventory rely on these positions.
DaemonInventory settings_inventory() {
  DaemonInventory inventory;
  p::AppSummary app;
  app.details = {{.package_name = racer.toStdString(), .label = "Racer", .selected_native_abi = "x86_64"}};
  app.native_code_mode = p::NativeCodeMode::Host;
  app.abi_setting_available = true;
  app.force_x86_64_available = true;
  p::AppSummary other;
  other.set_package_name(notes.toStdString());
  inventory.installed_apps = {app, other};
  AppSettingsStore store;
  const std::string r = racer.toStdString();
  store.permissions = {{r, "android.permission.WRITE_CONTACTS", p::PermissionState::Undecided},
                       {r, "android.permission.READ_PHONE_STATE", p::PermissionState::Denied},
                       {r, "android.permission.WRITE_CALENDAR", p::PermissionState::Granted},
                       {r, "android.permission.ACCESS_FINE_LOCATION", p::PermissionState::Granted},
                       {notes.toStdString(), "android.permission.CAMERA", p::PermissionState::Granted}};
  store.app_ops = {{r, "android:camera", p::AppOpMode::Allow}};
  store.graphics_backends[r] = p::GraphicsBackend::Host;
  store.graphics_policy.app_render_resolution_overrides = {{r, p::RenderResolutionPolicy::NativeWindow}};
  inventory.app_settings = store;
  // The controls sheet's page, which every opening loads too.
  inventory.input_profiles = korvo::testing::InputProfileStore{};
  inventory.answers["GetHostGamepads"] = p::response::HostGamepads{};
  return inventory;
}

// The variants among the requests, in the order received.
std::vector<std::string> only(const std::vector<std::string>& variants, const std::vector<std::string>& wanted) {
  // Repeats are kept, so callers can count requests as well as check their order.
  std::vector<std::string> out;
  for (const std::string& v : variants)
    if (std::ranges::find(wanted, v) != wanted.end()) out.push_back(v);
  return out;
}

// Drives the window's callbacks as the sheets do and checks three things: the requests the daemon
// received, the properties written on the window, and the rows shown. Results arrive
// asynchronously, so a test notes the page counter or the request count before it acts and then
// waits for it to move on.
class AppSettings : public testing::WiredRoot {
 protected:
  AppSettings() : WiredRoot(settings_inventory()) {}
  void SetUp() override {
    WiredRoot::SetUp();
    state_->installed_apps.set(settings_inventory().installed_apps);  // as the app list's refresh leaves it
// Each entry connects to the property's changed signal and stores the property's own name, so a
// name appears once per signal. A property missing from this list would go unnoticed by the tests
// that compare writes.
#define KORVO_RECORD_WRITE(name) \
  QObject::connect(root_.window.get(), &LauncherWindow::name##_changed, [this] { writes_.push_back(#name); });
    KORVO_RECORD_WRITE(app_settings_open)
    KORVO_RECORD_WRITE(loaded_settings_package)
    KORVO_RECORD_WRITE(settings_package)
    KORVO_RECORD_WRITE(permissions_tab)
    KORVO_RECORD_WRITE(option_page)
    KORVO_RECORD_WRITE(switcher_open)
    KORVO_RECORD_WRITE(permission_rows)
    KORVO_RECORD_WRITE(special_permission_rows)
    KORVO_RECORD_WRITE(app_graphics_backend)
    KORVO_RECORD_WRITE(app_render_resolution)
    KORVO_RECORD_WRITE(global_render_resolution)
    KORVO_RECORD_WRITE(app_abi_preference)
    KORVO_RECORD_WRITE(app_selected_native_abi)
    KORVO_RECORD_WRITE(app_native_code_mode)
    KORVO_RECORD_WRITE(app_abi_setting_available)
    KORVO_RECORD_WRITE(app_force_x86_64_available)
    KORVO_RECORD_WRITE(app_force_arm64_v8a_available)
#undef KORVO_RECORD_WRITE
  }

  // The wait for a page rests on this counter and not on the rows, because a republished page can
  // hold the same rows as before.
  std::uint64_t pages() { return root().permission_rows()->publication(); }
  std::string status() { return state_->status_message.read().value_or(""); }
  // The last part is the number a click passes back, not the place on screen: the first row shown
  // can have index 3.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const PermissionRow& row : root().permission_rows_model().rows())
      out.push_back(row.name.toStdString() + "/" + row.state.toStdString() + "/" + std::to_string(row.index));
    return out;
  }
  std::vector<std::string> admin_variants() const { return daemon_->variants(DaemonSocket::Admin); }
  // What a group wrote, in whichever order it wrote it.
  std::vector<std::string> written() const {
    // Sorting a copy leaves the recorded order intact. Duplicates survive, so a second write of a
    // property would fail a comparison.
    std::vector<std::string> names = writes_;
    std::ranges::sort(names);
    return names;
  }

  // Waits for a request of this variant among those after the first `from`: the opening's other
  // loads (graphics, identity) can arrive before it.
  bool wait_for_variant(const std::string& variant, std::size_t from) const {
    return spin_until([&] { return !only(daemon_->variants(DaemonSocket::Admin, from), {variant}).empty(); });
  }
  // Opens the app's options as the app menu does and waits for its page.
  void open(const QString& package = racer) {
    // Read before the call, since a page published between the call and a later reading would be
    // missed and the wait would run out.
    const std::uint64_t before = pages();
    root().open_app_permissions(package);
    ASSERT_TRUE(spin_until([&] { return pages() > before; }));
  }
  // Raises a sheet callback and waits until the change has republished the page (its status is
  // set before).
  void change(const char* callback, QVariantList args) {
    // Fits choices that end in a reload. For one that is refused without a request no page
    // follows, so those tests use sheet_call directly.
    const std::uint64_t before = pages();
    sheet_call(callback, args);
    ASSERT_TRUE(spin_until([&] { return pages() > before; })) << callback;
  }
  void republish() {
    // An empty filter hides no row and still publishes the page, which makes this a way to show
    // the current state without opening an app.
    const std::uint64_t before = pages();
    root().app_settings_filter(QString());
    ASSERT_TRUE(spin_until([&] { return pages() > before; }));
  }

  // Filled from the moment SetUp connects the signals, so a test clears it right before the step
  // it wants to observe.
  std::vector<std::string> writes_;
};

TEST_F(AppSettings, OpeningLoadsTheAppAndShowsItsPageInOrder) {
  // Starts on another tab so that the return to tab 0 shows up as a write; clearing the record
  // afterwards drops this setup write.
  root().set_permissions_tab(1);
  writes_.clear();
  open();
  EXPECT_EQ(only(admin_variants(), {"GetPermissions", "GetAppOps", "GetAppGraphicsBackend", "GetGraphicsPolicySettings"}),
            (std::vector<std::string>{"GetPermissions", "GetAppOps", "GetAppGraphicsBackend", "GetGraphicsPolicySettings"}));
  EXPECT_EQ(sent({"GetPermissions"}), (std::vector<std::string>{R"(GetPermissions { package_name: "com.example.racer" })"}));
  // The arm64 availability, the ABI preference and the global resolution are recorded too but
  // absent here: the opening raises no changed signal for them.
  EXPECT_EQ(written(), (std::vector<std::string>{"app_abi_setting_available", "app_force_x86_64_available",
                                                "app_graphics_backend", "app_native_code_mode", "app_render_resolution",
                                                "app_selected_native_abi", "app_settings_open", "loaded_settings_package",
                                                "permission_rows", "permissions_tab", "settings_package",
                                                "special_permission_rows"}));
  // Granted rows come first, then denied, then undecided, and by name within a state. Here that
  // happens to be the reverse of the daemon's order, so the indexes run from 3 down to 0.
  EXPECT_EQ(names(), (std::vector<std::string>{"ACCESS_FINE_LOCATION/Granted/3", "WRITE_CALENDAR/Granted/2",
                                               "READ_PHONE_STATE/Denied/1", "WRITE_CONTACTS/Undecided/0"}));
  const PermissionRow& first = root().permission_rows_model().rows()[0];
  EXPECT_EQ(first.package_name, racer);
  EXPECT_EQ(first.permission_name, "android.permission.ACCESS_FINE_LOCATION");
  const auto& ops = root().special_permission_rows_model().rows();
  ASSERT_EQ(ops.size(), 2u);
  EXPECT_EQ(ops[0], (SpecialPermissionRow{"Allow", "camera", racer, "android:camera"}));
  EXPECT_EQ(ops[1], (SpecialPermissionRow{"Ask", "Clipboard", racer, "android:read_clipboard"}));  // the daemon lacks it
  EXPECT_EQ(root().app_graphics_backend(), "host");
  EXPECT_EQ(root().app_render_resolution(), "native");
  EXPECT_EQ(root().global_render_resolution(), "app");
  EXPECT_EQ(root().app_native_code_mode(), "host");
  EXPECT_EQ(root().app_selected_native_abi(), "x86_64");
  EXPECT_TRUE(root().app_force_x86_64_available());
  EXPECT_EQ(root().permissions_tab(), 0);
}

// Whichever way the view opens, it loads all its sheets show for that app: its settings, its
// controls and the device identity, so none shows the previous app's data under this one's name.
TEST_F(AppSettings, EachEntryPointOpensOnItsTabAndLoadsEverySheet) {
  struct Case {
    const char* name;
    void (LauncherWindow::*callback)(const QString&);
    int tab;
  };
  const Case cases[] = {{"App Options", &LauncherWindow::open_app_settings, 0},
                        {"Settings", &LauncherWindow::refresh_app_settings, 2},
                        {"Permissions", &LauncherWindow::open_app_permissions, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // None of the cases ends on tab 1, so an entry point that left the tab alone would fail, even
    // after a case that ended on the same tab.
    root().set_permissions_tab(1);
    const std::size_t from = daemon_->requests().size();
    const std::uint64_t before = pages();
    (root().*c.callback)(notes);
    ASSERT_TRUE(spin_until([&] { return pages() > before; }));
    EXPECT_EQ(root().permissions_tab(), c.tab);
    EXPECT_TRUE(root().app_settings_open());
    EXPECT_EQ(root().settings_package(), notes);
    // The page can be published before the controls and identity loads reach the daemon, so these
    // are waited for. Counting from this round's start keeps earlier rounds' requests from
    // satisfying the wait.
    EXPECT_TRUE(spin_until([&] {
      const auto sent = daemon_->variants(DaemonSocket::Admin, from);
      return !only(sent, {"ListInputProfiles"}).empty() && !only(sent, {"GetDeviceIdentitySettings"}).empty();
    }));
  }
}

TEST_F(AppSettings, TheFilterKeepsShownNamesHoldingItInLowerCase) {
  auto inventory = settings_inventory();
  const std::string r = racer.toStdString();
  // These two follow the notes' record in the daemon's list, at positions 5 and 6, yet get indexes
  // 4 and 5, because the notes' record is not counted for racer.
  inventory.app_settings->permissions.push_back({r, "com.android.vending.BILLING", p::PermissionState::Granted});
  inventory.app_settings->permissions.push_back({r, "android.permission.", p::PermissionState::Granted});
  daemon_->set_inventory(inventory);
  open();
  struct Case {
    const char* filter;
    std::vector<std::string> shown;
  };
  // Matching works on the name as shown, after the "android.permission." prefix is removed. So
  // "android" finds the billing permission, which keeps its full name, and none of the others. The
  // record that is nothing but the prefix has an empty name and appears only under the empty
  // filter.
  const Case cases[] = {
      {"Contacts", {"WRITE_CONTACTS/Undecided/0"}},
      {"android", {"com.android.vending.BILLING/Granted/4"}},
      {"", {"/Granted/5", "ACCESS_FINE_LOCATION/Granted/3", "WRITE_CALENDAR/Granted/2",
            "com.android.vending.BILLING/Granted/4", "READ_PHONE_STATE/Denied/1", "WRITE_CONTACTS/Undecided/0"}},
  };
  for (const Case& c : cases) {
    const std::uint64_t before = pages();
    sheet_call("app_settings_filter", {QString::fromUtf8(c.filter)});
    ASSERT_TRUE(spin_until([&] { return pages() > before; }));
    EXPECT_EQ(names(), c.shown) << c.filter;
  }
}

TEST_F(AppSettings, WithoutASelectedAppThePageShowsTheDefaults) {
  // Published before any app was opened. The second round below repeats it after racer's values
  // were loaded, which shows that the defaults come from having no selected app and not from an
  // empty state.
  republish();
  EXPECT_EQ(root().app_render_resolution(), "inherit");
  EXPECT_EQ(root().app_abi_preference(), "auto");
  open();
  ASSERT_EQ(root().app_render_resolution(), "native");
  root().close_app_settings();
  ASSERT_TRUE(spin_until([&] { return !root().app_settings_open(); }));
  EXPECT_EQ(root().settings_package(), "");
  EXPECT_EQ(root().loaded_settings_package(), racer);  // kept for the controls sheet's late results
  republish();
  EXPECT_EQ(root().app_render_resolution(), "inherit");
  EXPECT_EQ(root().app_abi_preference(), "auto");
  EXPECT_EQ(root().app_selected_native_abi(), "");
  EXPECT_EQ(root().app_native_code_mode(), "pure-java");
  EXPECT_FALSE(root().app_abi_setting_available());
  EXPECT_FALSE(root().app_force_x86_64_available());
}

TEST_F(AppSettings, EachChoiceSendsItsRequestAndSaysSoOrSendsNothing) {
  open();
  // The changing requests alone are compared; the reloads that follow each change are left out and
  // checked at the end.
  const std::vector<std::string> changes{
      "SetAppGraphicsBackend", "ClearAppGraphicsBackend", "SetAppAbiPreference",
      "ClearAppAbiPreference", "SetAppRenderResolution",  "ClearAppRenderResolution"};
  struct Case {
    const char* callback;
    const char* choice;
    const char* request;  // none: nothing is sent
    const char* status;
  };
  // Several spellings lead to one request: "host-angle" is sent as Host, and "x86_64" as
  // ForceX86_64, and the status names the resulting choice. For the ABI, "pure-java" and the empty
  // string both clear the preference. Case counts, so "Host" and "Native" are refused, as are
  // unknown words.
  const Case cases[] = {
      {"set_graphics_backend", "software-canvas",
       R"(SetAppGraphicsBackend { package_name: "com.example.racer", backend: SoftwareCanvas })",
       "Graphics backend set to software-canvas"},
      {"set_graphics_backend", "host-angle", R"(SetAppGraphicsBackend { package_name: "com.example.racer", backend: Host })",
       "Graphics backend set to host"},
      {"set_graphics_backend", "inherit", R"(ClearAppGraphicsBackend { package_name: "com.example.racer" })",
       "Graphics backend set to auto"},
      {"set_graphics_backend", "Host", nullptr, nullptr},
      {"set_graphics_backend", "vulkan", nullptr, nullptr},
      {"set_abi_preference", "x86_64",
       R"(SetAppAbiPreference { package_name: "com.example.racer", preference: ForceX86_64 })",
       "ABI preference set to force-x86_64"},
      {"set_abi_preference", "force-arm64-v8a",
       R"(SetAppAbiPreference { package_name: "com.example.racer", preference: ForceArm64V8a })",
       "ABI preference set to force-arm64-v8a"},
      {"set_abi_preference", "pure-java", R"(ClearAppAbiPreference { package_name: "com.example.racer" })",
       "ABI preference set to auto"},
      {"set_abi_preference", "", R"(ClearAppAbiPreference { package_name: "com.example.racer" })",
       "ABI preference set to auto"},
      {"set_abi_preference", "arm64", nullptr, nullptr},
      {"set_render_resolution", "native",
       R"(SetAppRenderResolution { package_name: "com.example.racer", policy: NativeWindow })",
       "Render resolution updated; restart the app to apply"},
      {"set_render_resolution", "Native", nullptr, nullptr},
      {"set_render_resolution", "inherit", R"(ClearAppRenderResolution { package_name: "com.example.racer" })",
       "Render resolution updated; restart the app to apply"},
  };
  std::vector<std::string> expected;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.callback) + " " + c.choice);
    // A known text makes both outcomes visible: a refused choice must leave it, and an accepted
    // one must replace it even when the case before gave the same message.
    launcher_set_status_message(*state_, "before");
    if (c.request) {
      change(c.callback, {QString::fromUtf8(c.choice)});
      expected.push_back(c.request);
      EXPECT_EQ(status(), c.status);
    } else {
      sheet_call(c.callback, {QString::fromUtf8(c.choice)});
      EXPECT_EQ(status(), "before");
    }
    // The whole history is compared each time, so a request that a refused choice sent late would
    // still break the comparison of a following case.
    EXPECT_EQ(sent(changes), expected);
  }
  // The reloads that follow the changes.
  EXPECT_EQ(only(admin_variants(), {"ListInstalledApps"}).size(), 4u);
}

TEST_F(AppSettings, ALaterLoadFailureReplacesAnEarlierStatus) {
  // Two loads of one opening fail in different ways, the first with an error and the last with an
  // answer of the wrong type. The policy is loaded last, so its message is the one left in the
  // status.
  daemon_->script(DaemonSocket::Admin, "GetPermissions", reply::Admin{p::response::Error{"no permissions"}});
  daemon_->script(DaemonSocket::Admin, "GetGraphicsPolicySettings", reply::Admin{p::response::Ack{}});
  open();
  EXPECT_EQ(status(), "Unexpected graphics policy response: Ack");
  EXPECT_TRUE(root().permission_rows_model().rows().empty());
  EXPECT_EQ(root().special_permission_rows_model().rows().size(), 2u);  // the app ops still loaded
  // The error dialog says it too, after the page.
  EXPECT_TRUE(spin_until([&] { return root().error_open(); }));
  EXPECT_EQ(root().error_message(), "Unexpected graphics policy response: Ack");
  EXPECT_EQ(root().error_title(), "Couldn't load the app's settings");
  // The policy load comes after the app ops, so this message can stay last only because the policy
  // reply scripted above was used up by the first opening.
  daemon_->script(DaemonSocket::Admin, "GetAppOps", reply::Admin{p::response::Error{"no ops"}});
  open();
  EXPECT_EQ(status(), "Load app ops failed: no ops");
  EXPECT_TRUE(spin_until([&] { return root().error_message() == "Load app ops failed: no ops"; }));
}

TEST_F(AppSettings, AFailedPermissionChangeStillReloadsThePage) {
  open();
  // Scripted after the opening, together with a change to the same permission in the daemon's
  // inventory. The page must then show Denied, which is neither the old Granted nor the state
  // asked for, so the value can come from the reload alone.
  daemon_->script(DaemonSocket::Admin, "SetPermission", reply::Admin{p::response::Error{"refused"}});
  auto inventory = settings_inventory();
  inventory.app_settings->permissions[3].state = p::PermissionState::Denied;  // changed meanwhile
  daemon_->set_inventory(inventory);
  const std::size_t from = daemon_->requests().size();
  // The wait for a new page is part of the check: a refused change that skipped the reload would
  // time out here.
  change("set_permission_ask", {3});
  EXPECT_EQ(status(), "Error: refused");
  EXPECT_TRUE(spin_until([&] { return root().error_open() && root().error_message() == "Error: refused"; }));
  EXPECT_EQ(root().error_title(), "Couldn't change the permission");
  EXPECT_EQ(daemon_->variants(DaemonSocket::Admin, from)[0], "SetPermission");
  EXPECT_EQ(daemon_->variants(DaemonSocket::Admin, from)[1], "GetPermissions");
  // Now denied, the row drops below WRITE_CALENDAR, the one still granted, and stays ahead of
  // READ_PHONE_STATE by name, hence position 1.
  EXPECT_EQ(names()[1], "ACCESS_FINE_LOCATION/Denied/3");  // the daemon's own state
}

TEST_F(AppSettings, AClickChangesTheRowShownEvenAfterTheListWasReordered) {
  open();
  // A reload has stored another order (and state) that the page does not show yet.
  std::vector<p::PermissionRecord> reordered = state_->app_permissions.read();
  std::ranges::reverse(reordered);
  // Changes the stored list without publishing it. Index 0 now means ACCESS_FINE_LOCATION in the
  // state but still WRITE_CONTACTS on the page, and the click must follow the page.
  state_->app_permissions.set(reordered);
  std::vector<p::AppOpRecord> ops = state_->app_ops.read();
  std::ranges::reverse(ops);
  state_->app_ops.set(ops);
  sheet_call("set_permission_granted", {0});  // the row WRITE_CONTACTS
  sheet_call("set_app_op_deny", {0});         // the first row shown: camera
  // The changes run in click order: the second one's status is the last.
  ASSERT_TRUE(spin_until([&] { return status() == "Updated app op android:camera"; })) << status();
  EXPECT_EQ(sent({"SetPermission", "SetAppOp"}),
            (std::vector<std::string>{
                R"(SetPermission { package_name: "com.example.racer", permission_name: "android.permission.WRITE_CONTACTS", state: Granted })",
                R"(SetAppOp { package_name: "com.example.racer", op_name: "android:camera", mode: Deny })"}));
  EXPECT_EQ(status(), "Updated app op android:camera");
}

TEST_F(AppSettings, AClickOnARowOfAnotherAppOrOnNoRowSendsNothing) {
  open();
  // Another app is opened; its page has not arrived, the racer's rows are still shown.
  daemon_->script(DaemonSocket::Admin, "GetPermissions", reply::Held{});
  const std::size_t from = daemon_->requests().size();
  root().open_app_permissions(notes);
  ASSERT_TRUE(wait_for_variant("GetPermissions", from));
  // Row 3 and op row 1 both exist on the page shown, so they can be refused only because they
  // belong to another app than the selected one.
  sheet_call("set_permission_denied", {3});
  sheet_call("set_app_op_ask", {1});
  const std::uint64_t before = pages();
  daemon_->release_held();
  ASSERT_TRUE(spin_until([&] { return pages() > before; }));
  // Rows that do not exist, on the page now shown.
  for (int row : {-1, 1, 7}) sheet_call("set_permission_granted", {row});
  for (int row : {-1, 2}) sheet_call("set_app_op_allow", {row});
  // Also works as a fence: changes run in click order, so anything the clicks before it had sent
  // would come ahead of this request in the list.
  change("set_permission_denied", {0});  // the notes' one row: the handlers are alive
  EXPECT_EQ(sent({"SetPermission", "SetAppOp"}),
            (std::vector<std::string>{
                R"(SetPermission { package_name: "org.example.notes", permission_name: "android.permission.CAMERA", state: Denied })"}));
}

TEST_F(AppSettings, QuickClicksReachTheDaemonOneAfterTheOtherInClickOrder) {
  open();
  // Holds the first change so that the other two clicks arrive while it is still unanswered.
  daemon_->script(DaemonSocket::Admin, "SetPermission", reply::Held{});
  const std::size_t from = daemon_->requests().size();
  sheet_call("set_permission_granted", {0});
  sheet_call("set_permission_denied", {0});
  sheet_call("set_app_op_deny", {1});
  ASSERT_TRUE(wait_for_variant("SetPermission", from));
  daemon_->release_held();
  // Three changes with a reload each make six requests, but the opening's late loads count too, so
  // the number alone does not prove the end; the shown Deny does. The size is checked before row 1
  // is read.
  ASSERT_TRUE(spin_until([&] {
    return daemon_->variants(DaemonSocket::Admin, from).size() >= 6 &&
           root().special_permission_rows_model().rows().size() > 1 &&
           root().special_permission_rows_model().rows()[1].mode == "Deny";
  }));
  // The other loads of the opening (graphics, identity) may still arrive among these.
  EXPECT_EQ(only(daemon_->variants(DaemonSocket::Admin, from), {"SetPermission", "GetPermissions", "SetAppOp", "GetAppOps"}),
            (std::vector<std::string>{"SetPermission", "GetPermissions", "SetPermission", "GetPermissions", "SetAppOp",
                                      "GetAppOps"}));
  // Both denied rows now sort by name, READ_PHONE_STATE before WRITE_CONTACTS, so the changed row
  // is still last.
  EXPECT_EQ(names().back(), "WRITE_CONTACTS/Denied/0");
  EXPECT_EQ(root().special_permission_rows_model().rows()[1].mode, "Deny");
  EXPECT_EQ(daemon_->inventory().app_settings->permissions[0].state, p::PermissionState::Denied);
}

// Two quick choices on the graphics sheet while the daemon is slow to answer the first: the
// second is sent only once the first and its reload are done, so the daemon and the page end on
// the choice made last.
TEST_F(AppSettings, GraphicsChoicesReachTheDaemonInClickOrder) {
  open();
  const std::string r = racer.toStdString();
  // The checks are functions because they must read the daemon and the window after the choices
  // have run, not when the table is built.
  struct Case {
    const char* callback;
    const char* first;
    const char* last;
    const char* request;
    const char* reload;
    std::function<bool()> stored_last;
    std::function<QString()> shown;
    QString shown_last;
  };
  const Case cases[] = {
      {"set_graphics_backend", "software-canvas", "swiftshader-vulkan", "SetAppGraphicsBackend",
       "GetAppGraphicsBackend",
       [&] { return daemon_->inventory().app_settings->graphics_backends.at(r) == p::GraphicsBackend::SwiftshaderVulkan; },
       [&] { return root().app_graphics_backend(); }, "swiftshader-vulkan"},
      {"set_render_resolution", "app", "native", "SetAppRenderResolution", "GetGraphicsPolicySettings",
       [&] {
         // A single override shows that the second choice replaced the first instead of adding to
         // it. Racer starts out with the native policy, so choosing "app" first makes the final
         // "native" a real change.
         const auto overrides = daemon_->inventory().app_settings->graphics_policy.app_render_resolution_overrides;
         return overrides.size() == 1 && overrides[0].policy == p::RenderResolutionPolicy::NativeWindow;
       },
       [&] { return root().app_render_resolution(); }, "native"},
      {"set_abi_preference", "arm64-v8a", "x86_64", "SetAppAbiPreference", "ListInstalledApps",
       [&] { return daemon_->inventory().installed_apps.at(0).abi_preference == p::AbiPreference::ForceX86_64; },
       [&] { return root().app_abi_preference(); }, "force-x86_64"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.callback);
    const std::size_t from = daemon_->requests().size();
    daemon_->script(DaemonSocket::Admin, c.request, reply::Held{});
    sheet_call(c.callback, {QString::fromLatin1(c.first)});
    sheet_call(c.callback, {QString::fromLatin1(c.last)});
    // The held request must have arrived before the release, or there would be nothing to let go
    // and the first change would stay unanswered.
    ASSERT_TRUE(wait_for_variant(c.request, from));
    daemon_->release_held();
    const auto seen = [&] { return only(daemon_->variants(DaemonSocket::Admin, from), {c.request, c.reload}); };
    // Two reloads mean both choices are through. The sequence must then alternate; a second change
    // sent early would put two change requests side by side.
    ASSERT_TRUE(spin_until([&] { return std::ranges::count(seen(), c.reload) == 2; }));
    EXPECT_EQ(seen(), (std::vector<std::string>{c.request, c.reload, c.request, c.reload}));
    EXPECT_TRUE(c.stored_last());
    // The request for a reload is seen before its answer is on the page, so the shown value needs
    // its own wait.
    EXPECT_TRUE(spin_until([&] { return c.shown() == c.shown_last; })) << c.shown().toStdString();
  }
}

// The opening's graphics loads are slow to answer; a change made meanwhile reloads the value,
// and the opening's older answer, landing last, is dropped.
TEST_F(AppSettings, AGraphicsReloadAskedLastIsTheOneKept) {
  struct Case {
    const char* load;
    std::function<void()> change;
    std::function<QString()> shown;
    QString changed;
  };
  const Case cases[] = {
      {"GetAppGraphicsBackend",
       [&] { worker_set_graphics_backend(state_, racer.toStdString(), p::GraphicsBackend::SoftwareCanvas, root_.weak); },
       [&] { return root().app_graphics_backend(); }, "software-canvas"},
      {"GetGraphicsPolicySettings",
       [&] {
         worker_set_render_resolution(state_, racer.toStdString(), p::RenderResolutionPolicy::AppControlled, root_.weak);
       },
       [&] { return root().app_render_resolution(); }, "app"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.load);
    const std::size_t from = daemon_->requests().size();
    // The held answer has to carry the value from before the change. With the newer value in it,
    // the late answer would look right even if it were kept.
    daemon_->script(DaemonSocket::Admin, c.load, reply::Held{.as_received = true});
    state_->selected_app.set(racer.toStdString());
    // The load runs on its own thread because it waits for the held answer, while this thread
    // makes the change in between.
    std::thread opening([&] { worker_load_app_settings(state_, racer.toStdString(), root_.weak); });
    // An ASSERT that fails below returns from the test, and destroying a thread that is still
    // joinable ends the program. The destructor releases the held answer before it joins, since
    // the thread could not finish otherwise. On the normal path the thread is already joined and
    // nothing is left to do.
    struct Joined {
      TestDaemon& daemon;
      std::thread& opening;
      ~Joined() {
        if (!opening.joinable()) return;
        daemon.release_held();
        opening.join();
      }
    } joined{*daemon_, opening};
    ASSERT_TRUE(wait_for_variant(c.load, from));
    // Its own reload is not held, so the newer value is stored before the release lets the older
    // answer through.
    c.change();
    daemon_->release_held();
    opening.join();
    // Behind the page the opening posted, the state's own.
    const std::uint64_t before = pages();
    publish_app_settings_page(state_, root_.weak);
    ASSERT_TRUE(spin_until([&] { return pages() > before; }));
    EXPECT_EQ(c.shown(), c.changed);
  }
}

TEST_F(AppSettings, TheSwitchersConfigureOpensTheControlsSheetAtOnce) {
  state_->switcher_entries.set({{{.package_name = "", .title = "All apps", .is_home = true},
                                 {.package_name = racer.toStdString(), .title = "Racer"}},
                                0});
  root().set_switcher_open(true);
  // Drops the write of switcher_open made just above, so that its closing is the write recorded
  // later.
  writes_.clear();
  root().switcher_configure();  // the home entry: nothing
  EXPECT_TRUE(writes_.empty());
  state_->switcher_entries.with([](SwitcherEntries& s) { s.selected_index = 1; });
  root().switcher_configure();
  // Checked with no wait in between: the sheet opens within the call, before the daemon's answers,
  // which is why no permission rows or graphics values are among the writes.
  EXPECT_EQ(written(), (std::vector<std::string>{"app_settings_open", "loaded_settings_package", "option_page",
                                                "settings_package", "switcher_open"}));
  EXPECT_EQ(root().option_page(), "controls");
  EXPECT_EQ(state_->selected_app.read(), racer.toStdString());
  EXPECT_TRUE(spin_until([&] { return !only(admin_variants(), {"ListInputProfiles"}).empty(); }));
  // As every other way into the options: the identity sheet works from this app's choice.
  EXPECT_TRUE(spin_until([&] { return !only(admin_variants(), {"GetDeviceIdentitySettings"}).empty(); }));
  // The app's page follows later and brings racer's stored backend with it.
  EXPECT_TRUE(spin_until([&] { return root().app_graphics_backend() == "host"; }));
}

}  // namespace
}  // namespace korvo::launcher
