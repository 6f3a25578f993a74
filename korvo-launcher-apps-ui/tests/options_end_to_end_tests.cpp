// The per-app options view as the user meets it: the built launcher on an X server of the case's
// own against the tests' daemon, driven by keys and clicks, seen through the screen and the
// requests the daemon records.
#include <fmt/format.h>
#include <fmt/ranges.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPoint>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "controls_fixture.hpp"
#include "grid_places.hpp"
#include "desktop_setup.hpp"
#include "grid_places.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/file.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "launcher_fixture.hpp"
#include "side_panels_table.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
using testing::LauncherSession;
using testing::eventually;

constexpr std::uint32_t window_background = 0x14161B;
constexpr std::uint32_t edge_line = 0x2A2E37;

// The window the launcher fits to the fixture's 1280 × 800 screen, from its top left corner, and
// the options list's panel against its right edge.
const auto [window_width, window_height] = desktop_window_size(1280, 800, 1);
const int panel_x = int(window_width) - 440;
// A spot on each row's card, right of its texts and left of its chevron: below the 124-pixel
// header, rows 60 high and 4 apart after the caption (about 15 high), the "DATA" band before row 4.
constexpr int row_spot_x = 300;
int row_spot_y(int row) { return 125 + 15 + 32 + 30 + 64 * row + (row >= 4 ? 15 + 28 : 0); }

// Two spots where the Apps page shows the bare window background, away from the focused tile's
// glow: one beside the options list, which its scrim dims, and one under the list's last row.
constexpr int page_spot_x = 400, page_spot_y = 500;
int under_list_x() { return int(window_width) - 84; }
constexpr int under_list_y = 650;

// The highlighted card is tinted with the accent; the others and the sheets over them are grey.
bool tinted(std::uint32_t rgb) { return int(rgb & 0xFF) - int(rgb >> 16 & 0xFF) > 12; }
// A spot on the second binding row's "Remove" button of the controls sheet, which is reddish.
const int second_remove_x = int(window_width) - 80;
constexpr int second_remove_y = 554;
// A binding row's "Remove" button is reddish.
bool reddish(std::uint32_t rgb) { return int(rgb >> 16 & 0xFF) - int(rgb & 0xFF) > 2; }

// The first tile's app has a stored profile of its own with two bindings and two action sets,
// no controller assigned yet; one gamepad is connected.
p::InputProfile notes_profile() {
  p::InputProfile profile = valid_controls_profile();
  profile.package_name = "org.example.notes";
  profile.bindings.resize(2);
  profile.controller_assignments.clear();
  profile.touch_controller.reset();
  return profile;
}

korvo::testing::DaemonInventory settings_inventory() {
  korvo::testing::DaemonInventory inventory = korvo::testing::demo_inventory();
  korvo::testing::AppSettingsStore store;
  // Stored apart from the shown order: the sheet sorts CAMERA (denied) first, stored second.
  store.permissions = {{"org.example.notes", "android.permission.READ_CONTACTS", p::PermissionState::Undecided},
                       {"org.example.notes", "android.permission.CAMERA", p::PermissionState::Denied},
                       {"org.example.notes", "android.permission.RECORD_AUDIO", p::PermissionState::Undecided}};
  inventory.app_settings = store;
  // The ABI choice applies to Notes, whose arm64-v8a build alone can be forced.
  inventory.installed_apps[0].abi_setting_available = true;
  inventory.installed_apps[0].force_arm64_v8a_available = true;
  const p::InputProfile profile = notes_profile();
  inventory.input_profiles = korvo::testing::InputProfileStore{{profile}, {}};
  inventory.input_profiles->assignments.packages["org.example.notes"] = profile.id;
  p::HostGamepadDevice pad;
  pad.name = "Pad";
  pad.persistent_id = "pad-1";
  inventory.answers["GetHostGamepads"] = p::response::HostGamepads{{{pad}}};
  // A new profile from a starting point is the stored one again, so the editor stays on it.
  inventory.answers["CreateInputProfileFromTemplate"] = p::response::InputProfile{profile};
  return inventory;
}

class OptionsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.launch({}, launch_env())) << session_.output(); }
  // What a case's launcher has in its environment beyond the fixture's.
  virtual testing::Env launch_env() { return {}; }

  bool row_lit(int row) {
    auto rgb = session_.pixel(panel_x + row_spot_x, row_spot_y(row));
    return rgb && tinted(*rgb);
  }
  // Until exactly this row of the options list shows its highlight and the panel in front has
  // come to rest: its 1-pixel edge line at `edge` in its own colour, neither moving nor under a
  // scrim that still fades.
  bool wait_for_lit_row(int row, int edge = panel_x) {
    return eventually([&] {
      for (int k = 0; k < 5; ++k)
        if (row_lit(k) != (k == row)) return false;
      return session_.pixel(edge, 300) == edge_line;
    });
  }
  // Until the sheet opened from options row `row` covers that row's highlight (the sheet's own
  // choices may be lit anywhere else) and has come to rest with its edge line at `edge`.
  bool wait_for_sheet_over(int row, int edge = panel_x) {
    return eventually([&] { return !row_lit(row) && session_.pixel(edge, 300) == edge_line; });
  }
  // Space on the focused tile, once the grid's first publication has put the focus there.
  bool open_with_space() {
    // The window takes the keyboard where the pointer clicked: the hint bar gives it to the shell.
    if (!session_.click(int(window_width) - 10, int(window_height) - 10)) return false;
    return session_.wait_for_tile_focus() && session_.key("space") && session_.wait_for_request("GetPermissions");
  }
  // Until the controls sheet shows what the daemon answered: the app's stored profile, lit as
  // the assigned one under "No profile". The keys count rows that only come with it; the daemon
  // having been asked is not yet the sheet having the answer.
  bool wait_for_controls_loaded() { return eventually([&] { return controls_lit(); }); }
  // The lit profile row in its own colour, nothing over it.
  bool controls_lit() { return session_.pixel(int(window_width) - 880 + 286, 220) == 0x1B2736; }
  // The first tile's controls sheet by Space and Return, at rest and showing the daemon's answer.
  bool open_controls_sheet() {
    return open_with_space() && wait_for_lit_row(0) && session_.wait_for_request("GetHostGamepads", 1) &&
           session_.key("Return") && wait_for_sheet_over(0, int(window_width) - 880) && wait_for_controls_loaded();
  }
  // Return on the focused tile's options row `row` (Down first), until its sheet is at rest.
  bool open_sheet(int row) {
    if (!open_with_space() || !wait_for_lit_row(0)) return false;
    for (int k = 0; k < row; ++k)
      if (!session_.key("Down")) return false;
    return wait_for_lit_row(row) && session_.key("Return") && wait_for_sheet_over(row);
  }
  // The JSON editor opened by the keys at the foot of the controls sheet's editor column: Down to
  // "Show Advanced JSON" past the editor's rows, Return opens it, Down to "Validate & import"
  // brings it into view, the field above the two buttons. The column has scrolled there once the
  // button's focus ring sits on its spot, the gap above it the sheet's, and "Copy JSON" beside it:
  // the ring only reaches its spot at the end of the scroll, which comes from below.
  bool open_json_editor() {
    for (int k = 0; k < 15; ++k)
      if (!session_.key("Down")) return false;
    if (!session_.key("Return") || !session_.key("Down")) return false;
    return eventually([&] {
      return session_.pixel(import_json.x(), import_json.y() - 26) == 0x11131A &&
             session_.pixel(import_json.x(), import_json.y() - 20) == 0x7CC2FF &&
             session_.pixel(import_json.x(), import_json.y() - 19) == 0x7CC2FF &&
             session_.pixel(import_json.x(), import_json.y() - 17) == 0x1C3650 &&
             session_.pixel(copy_json.x(), import_json.y() - 17) == 0x22242A;
    });
  }
  // The foot of the JSON editor's buttons once the status line under them shows whole: the
  // lowest row of "Validate & import" (its fill, or its focus ring), then the line's light letters
  // in the column's left part, the capitals' height and more (not cut at the column's foot),
  // with the column's padding under them, clear of the hint bar (the column has scrolled on).
  std::optional<int> json_buttons_foot_over_whole_status_line() {
    const QImage shot = session_.screen();
    const int hint_bar_top = int(window_height) - 46, left = int(window_width) - 553;
    int foot = 0, first = 0, last = 0;
    for (int y = 100; y < hint_bar_top; ++y)
      if (const QRgb rgb = shot.pixel(import_json.x(), y) & 0xFFFFFF; rgb == 0x22242A || rgb == 0x1C3650 || rgb == 0x7CC2FF)
        foot = y;
    for (int y = foot + 2; foot > 0 && y < shot.height(); ++y)
      for (int x = left; x < left + 200; ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (std::min({c.red(), c.green(), c.blue()}) > 200) {
          if (first == 0) first = y;
          last = y;
        }
      }
    if (foot == 0 || first <= foot + 4 || last - first + 1 < 8 || last >= hint_bar_top - 8) return std::nullopt;
    return foot;
  }
  // The text forms of the admin requests of these variants the daemon received, in order.
  std::vector<std::string> sent(const std::vector<std::string>& variants) { return testing::sent(session_.daemon(), variants); }
  // The text forms of the settings loads the daemon received, in order.
  std::vector<std::string> settings_loads() {
    return sent({"GetPermissions", "GetAppOps", "GetAppGraphicsBackend", "GetGraphicsPolicySettings"});
  }
  std::string screenshot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(KORVO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    EXPECT_TRUE(session_.screenshot(path)) << path;
    return path;
  }
  // The error card's icon disc, #E0726D at 14 % over the card, on the screen.
  bool error_card_shown() {
    const QImage shot = session_.screen();
    int found = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        found += std::abs(c.red() - 0x35) <= 6 && std::abs(c.green() - 0x29) <= 6 && std::abs(c.blue() - 0x2e) <= 6;
      }
    return found > 1000;
  }

  LauncherSession session_{settings_inventory()};
  // The JSON editor's two buttons once it has come into view at the column's foot.
  const QPoint import_json{int(window_width) - 421, 638}, copy_json{int(window_width) - 149, 638};
};

TEST_F(OptionsEndToEnd, SpaceOpensTheViewAndTheKeysOpenAndCloseEachSheet) {
  ASSERT_TRUE(open_with_space());
  ASSERT_TRUE(eventually([&] { return settings_loads().size() == 4; }))
      << session_.output() << fmt::format("loads: {}", fmt::join(settings_loads(), "; "));
  EXPECT_EQ(settings_loads(), (std::vector<std::string>{R"(GetPermissions { package_name: "org.example.notes" })",
                                                        R"(GetAppOps { package_name: "org.example.notes" })",
                                                        R"(GetAppGraphicsBackend { package_name: "org.example.notes" })",
                                                        "GetGraphicsPolicySettings"}));
  ASSERT_TRUE(wait_for_lit_row(0));
  std::printf("options list: %s\n", screenshot("options-list.png").c_str());

  // Each of the five rows opens its sheet over the list; Escape, or for one of them the scrim,
  // brings the list back with the same row lit.
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(row);
    if (row > 0) {
      ASSERT_TRUE(session_.key("Down"));
    }
    ASSERT_TRUE(wait_for_lit_row(row));
    ASSERT_TRUE(session_.key("Return"));
    // The controls sheet is twice as wide on a desktop. The sheets show their own stored choices
    // lit, over other rows' spots.
    ASSERT_TRUE(wait_for_sheet_over(row, row == 0 ? int(window_width) - 880 : panel_x));
    if (row == 4) std::printf("storage page: %s\n", screenshot("storage-page.png").c_str());
    if (row == 2) {
      ASSERT_TRUE(session_.click(100, 400));
    } else {
      ASSERT_TRUE(session_.key("Escape"));
    }
    ASSERT_TRUE(wait_for_lit_row(row));
  }

  // Escape on the list closes the view: the page area shows through again.
  ASSERT_TRUE(session_.key("Escape"));
  EXPECT_TRUE(session_.wait_for_pixel(under_list_x(), under_list_y, window_background));
}

TEST_F(OptionsEndToEnd, TheScrimOfTheListClosesTheView) {
  ASSERT_TRUE(open_with_space());
  ASSERT_TRUE(wait_for_lit_row(0));
  const auto dimmed = session_.pixel(page_spot_x, page_spot_y);
  ASSERT_TRUE(dimmed);
  EXPECT_LT(*dimmed & 0xFF, window_background & 0xFF);  // the scrim darkens the page area
  ASSERT_TRUE(session_.click(400, 300));
  EXPECT_TRUE(session_.wait_for_pixel(page_spot_x, page_spot_y, window_background));
  EXPECT_TRUE(session_.wait_for_pixel(under_list_x(), under_list_y, window_background));
}

// Spots on the permissions and graphics sheets: the panel's header is about 85 high, the tabs
// 14 below it and the filter under them; the first list row 126 below the header, rows 66 high,
// the selector 216 from the panel's left edge with its "Denied" (or "Ask") segment at its right
// and "Allow" at its left.
int sheet_x(int from_panel_edge) { return panel_x + from_panel_edge; }
constexpr int special_tab_x = 322, tabs_y = 122, filter_x = 200, filter_y = 178;
constexpr int right_segment_x = 382, left_segment_x = 248;
int list_row_y(int row) { return 251 + 66 * row; }
constexpr std::uint32_t selector_frame = 0x2A2E36;

TEST_F(OptionsEndToEnd, APermissionChoiceNamesTheClickedRowsOwnPermission) {
  ASSERT_TRUE(open_sheet(1));
  std::printf("permissions sheet: %s\n", screenshot("permissions-sheet.png").c_str());
  const std::vector<std::string> changes{"SetPermission", "GetPermissions", "SetAppOp", "GetAppOps"};
  const auto loads = sent(changes).size();

  // The first row shown is CAMERA (denied sorts before undecided), the second stored permission.
  ASSERT_TRUE(session_.click(sheet_x(right_segment_x), list_row_y(0)));
  ASSERT_TRUE(eventually([&] { return sent(changes).size() >= loads + 2; })) << session_.output();
  auto after = sent(changes);
  EXPECT_EQ(std::vector<std::string>(after.begin() + long(loads), after.end()),
            (std::vector<std::string>{
                R"(SetPermission { package_name: "org.example.notes", permission_name: "android.permission.CAMERA", state: Denied })",
                R"(GetPermissions { package_name: "org.example.notes" })"}));

  // The daemon keeps no app ops for Notes: the sheet offers Clipboard, and Allow asks for it.
  ASSERT_TRUE(session_.click(sheet_x(special_tab_x), tabs_y));
  ASSERT_TRUE(eventually([&] {
    const auto rgb = session_.pixel(sheet_x(special_tab_x - 60), tabs_y);
    return rgb && tinted(*rgb);
  }));
  std::printf("special tab: %s\n", screenshot("permissions-special.png").c_str());
  const auto before_op = sent(changes).size();
  ASSERT_TRUE(session_.click(sheet_x(left_segment_x), list_row_y(0)));
  ASSERT_TRUE(eventually([&] { return sent(changes).size() >= before_op + 2; })) << session_.output();
  after = sent(changes);
  EXPECT_EQ(std::vector<std::string>(after.begin() + long(before_op), after.end()),
            (std::vector<std::string>{
                R"(SetAppOp { package_name: "org.example.notes", op_name: "android:read_clipboard", mode: Allow })",
                R"(GetAppOps { package_name: "org.example.notes" })"}));
}

TEST_F(OptionsEndToEnd, TheFilterNarrowsTheRuntimeRows) {
  ASSERT_TRUE(open_sheet(1));
  ASSERT_TRUE(session_.click(sheet_x(filter_x), filter_y));
  for (const char* letter : {"r", "e", "c"}) ASSERT_TRUE(session_.key(letter));
  // Only RECORD_AUDIO is left: the second row's selector goes, the first row is RECORD_AUDIO's.
  const auto selector_edge = [&](int row) { return session_.pixel(sheet_x(216), list_row_y(row)) == selector_frame; };
  ASSERT_TRUE(eventually([&] { return selector_edge(0) && !selector_edge(1); })) << session_.output();
  std::printf("filtered: %s\n", screenshot("permissions-filtered.png").c_str());
  ASSERT_TRUE(session_.click(sheet_x(right_segment_x), list_row_y(0)));
  ASSERT_TRUE(session_.wait_for_request("SetPermission")) << session_.output();
  const auto set = testing::admin_payloads<p::request::SetPermission>(session_.daemon());
  ASSERT_EQ(set.size(), 1u);
  EXPECT_EQ(set.front().permission_name, "android.permission.RECORD_AUDIO");
  // The field holds the keyboard, yet Escape is still the shell's: back to the options list.
  ASSERT_TRUE(session_.key("Escape"));
  ASSERT_TRUE(wait_for_lit_row(1));
  // And the keyboard is the shell's again (the pointer, left over the list, may light its row too).
  ASSERT_TRUE(session_.key("Down"));
  EXPECT_TRUE(eventually([&] { return row_lit(2); }));
}

// The graphics sheet's rows: "Auto" first under the header, the other modes after their
// caption, the inherit row under RENDER RESOLUTION; scrolled to its end, the two forcing rows
// above the hint bar.
constexpr int graphics_row_x = 200;
constexpr int auto_mode_y = 157, swiftshader_y = 319, inherit_y = 516;
constexpr int force_x86_64_y = 533, force_arm64_y = 593;

TEST_F(OptionsEndToEnd, TheGraphicsRowsAskForTheirOwnChoice) {
  ASSERT_TRUE(open_sheet(3));
  std::printf("graphics sheet: %s\n", screenshot("graphics-sheet.png").c_str());
  const auto count = [&](const std::string& variant) { return session_.request_count(variant); };
  ASSERT_TRUE(session_.click(sheet_x(graphics_row_x), swiftshader_y));
  ASSERT_TRUE(session_.wait_for_request("SetAppGraphicsBackend")) << session_.output();
  ASSERT_TRUE(session_.click(sheet_x(graphics_row_x), auto_mode_y));
  ASSERT_TRUE(session_.wait_for_request("ClearAppGraphicsBackend")) << session_.output();
  ASSERT_TRUE(session_.click(sheet_x(graphics_row_x), inherit_y));
  ASSERT_TRUE(session_.wait_for_request("ClearAppRenderResolution")) << session_.output();
  const auto backend = testing::admin_payloads<p::request::SetAppGraphicsBackend>(session_.daemon());
  ASSERT_EQ(backend.size(), 1u);
  EXPECT_EQ(backend[0].package_name, "org.example.notes");
  EXPECT_EQ(backend[0].backend, p::GraphicsBackend::SwiftshaderVulkan);
  EXPECT_EQ(testing::admin_payloads<p::request::ClearAppRenderResolution>(session_.daemon())[0].package_name,
            "org.example.notes");

  // To the end of the sheet: the NATIVE ABI rows. Forcing x86_64 is not offered and sends nothing.
  for (int step = 0; step < 15; ++step) ASSERT_TRUE(session_.click(sheet_x(graphics_row_x), 400, 5));
  ASSERT_TRUE(eventually([&] {
    const auto a = session_.pixel(sheet_x(8), force_arm64_y), b = session_.pixel(sheet_x(8), force_arm64_y);
    return a && a == b;
  }));
  std::printf("graphics sheet, end: %s\n", screenshot("graphics-sheet-end.png").c_str());
  ASSERT_TRUE(session_.click(sheet_x(graphics_row_x), force_x86_64_y));
  ASSERT_TRUE(session_.click(sheet_x(graphics_row_x), force_arm64_y));
  ASSERT_TRUE(session_.wait_for_request("SetAppAbiPreference")) << session_.output();
  const auto abi = testing::admin_payloads<p::request::SetAppAbiPreference>(session_.daemon());
  ASSERT_EQ(abi.size(), 1u);
  EXPECT_EQ(abi[0].package_name, "org.example.notes");
  EXPECT_EQ(abi[0].preference, p::AbiPreference::ForceArm64V8a);
  EXPECT_EQ(count("ClearAppAbiPreference"), 0u);
}

// The controls sheet by keys only: a starting point, a tile, a binding's "Remove", a controller
// and "No profile", each reaching the daemon as the request it stands for.
TEST_F(OptionsEndToEnd, TheControlsSheetByKeys) {
  ASSERT_TRUE(open_controls_sheet()) << screenshot("controls-loaded.png") << session_.output();
  std::printf("controls sheet: %s\n", screenshot("controls-sheet.png").c_str());
  std::size_t loads = 1;
  // After each change the sheet reloads. Only the binding's removal changes the rows that the
  // next keys count; it is waited for on the screen.
  const auto reloaded = [&] { return session_.wait_for_request("GetHostGamepads", ++loads); };
  const auto keys = [&](const std::string& key, int times) {
    for (int i = 0; i < times; ++i)
      if (!session_.key(key)) return false;
    return true;
  };

  // "No profile", the profile, then "Native pad".
  ASSERT_TRUE(keys("Down", 2));
  ASSERT_TRUE(session_.key("Return"));
  ASSERT_TRUE(session_.wait_for_request("AssignInputProfile")) << session_.output();
  ASSERT_TRUE(reloaded());
  const auto made = testing::admin_payloads<p::request::CreateInputProfileFromTemplate>(session_.daemon());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].template_, p::InputProfileTemplate::NativeGamepad);
  EXPECT_EQ(made[0].name, "Controls for org.example.notes");
  const auto assigned = testing::admin_payloads<p::request::AssignInputProfile>(session_.daemon());
  ASSERT_EQ(assigned.size(), 1u);
  EXPECT_EQ(assigned[0].profile_id, notes_profile().id.value);

  // Down to "Keyboard", into the editor on the name, then the "Android gamepads" tile.
  ASSERT_TRUE(keys("Down", 3));
  ASSERT_TRUE(session_.key("Return"));
  ASSERT_TRUE(session_.wait_for_request("SaveInputProfile", 1)) << session_.output();
  ASSERT_TRUE(reloaded());
  auto saved = testing::admin_payloads<p::request::SaveInputProfile>(session_.daemon());
  EXPECT_EQ(saved[0].profile.gamepad_visibility, p::GamepadVisibility::Hidden);
  EXPECT_EQ(saved[0].profile.revision, notes_profile().revision + 1);

  // The first binding row, its "Remove"; a spot on the second row's "Remove", which moves away.
  const auto before = session_.pixel(second_remove_x, second_remove_y);
  ASSERT_TRUE(before && reddish(*before)) << std::hex << before.value_or(0);
  ASSERT_TRUE(keys("Down", 4));
  ASSERT_TRUE(session_.key("Right"));
  ASSERT_TRUE(session_.key("Return"));
  ASSERT_TRUE(session_.wait_for_request("SaveInputProfile", 2)) << session_.output();
  ASSERT_TRUE(reloaded());
  ASSERT_TRUE(eventually([&] {
    const auto now = session_.pixel(second_remove_x, second_remove_y);
    return now && *now != *before;
  }));
  saved = testing::admin_payloads<p::request::SaveInputProfile>(session_.daemon());
  ASSERT_EQ(saved[1].profile.bindings.size(), 1u);
  EXPECT_EQ(saved[1].profile.bindings[0].id, notes_profile().bindings[1].id);

  // Past the one binding and the two action sets to the controller.
  ASSERT_TRUE(keys("Down", 3));
  ASSERT_TRUE(session_.key("Return"));
  ASSERT_TRUE(session_.wait_for_request("SaveInputProfile", 3)) << session_.output();
  ASSERT_TRUE(reloaded());
  saved = testing::admin_payloads<p::request::SaveInputProfile>(session_.daemon());
  EXPECT_EQ(saved[2].profile.controller_assignments,
            (std::vector<p::ControllerAssignment>{{0, p::selector::Persistent{"pad-1"}}}));

  // All the way up to "No profile".
  ASSERT_TRUE(keys("Up", 16));
  ASSERT_TRUE(session_.key("Return"));
  ASSERT_TRUE(session_.wait_for_request("ClearAppInputProfile")) << session_.output();
}

// The error dialog over the controls sheet takes the arrows: a starting point whose profile the
// daemon fails to make brings the dialog over the sheet, Right (on "Native pad") or Left (on
// "Dual stick") while it is open moves the sheet's focus nowhere, and once Escape has closed it
// Return asks for the same starting point again.
TEST_F(OptionsEndToEnd, TheErrorDialogOverTheControlsSheetTakesItsArrows) {
  session_.daemon().script(korvo::testing::DaemonSocket::Admin, "CreateInputProfileFromTemplate",
                           korvo::testing::reply::Admin{p::response::Error{"no room for a profile"}}, 4);
  ASSERT_TRUE(open_controls_sheet()) << screenshot("controls-loaded.png") << session_.output();
  std::size_t asked = 0;
  // Return on the focused starting point, until the daemon is asked and its failure is shown: the
  // card's disc, and the sheet's lit profile row dimmed under the dialog. The sheet's own Remove
  // buttons are of the disc's colour.
  const auto refused = [&] {
    return session_.key("Return") && session_.wait_for_request("CreateInputProfileFromTemplate", ++asked) &&
           eventually([&] { return !controls_lit() && error_card_shown(); });
  };
  const auto closed = [&] { return session_.key("Escape") && wait_for_controls_loaded(); };
  // "No profile", the profile, then "Native pad".
  ASSERT_TRUE(session_.key("Down") && session_.key("Down"));
  ASSERT_TRUE(refused()) << session_.output();
  ASSERT_TRUE(session_.key("Right"));
  ASSERT_TRUE(closed());
  ASSERT_TRUE(refused());
  ASSERT_TRUE(closed());
  // Right with no dialog over the sheet: "Dual stick".
  ASSERT_TRUE(session_.key("Right"));
  ASSERT_TRUE(refused());
  ASSERT_TRUE(session_.key("Left"));
  ASSERT_TRUE(closed());
  ASSERT_TRUE(refused());
  std::vector<std::string> templates;
  for (const auto& made : testing::admin_payloads<p::request::CreateInputProfileFromTemplate>(session_.daemon()))
    templates.push_back(p::to_text_form(made.template_));
  EXPECT_EQ(templates, (std::vector<std::string>{"NativeGamepad", "NativeGamepad", "TouchDualStick", "TouchDualStick"}));
}

// The demo's daemon, whose apps have no profile yet: the starting points make them.
class OptionsInTheDemo : public OptionsEndToEnd {
 protected:
  void SetUp() override {
    session_.daemon().set_inventory(korvo::testing::demo_program_inventory());
    OptionsEndToEnd::SetUp();
  }
};

// "Native pad" on the first tile's controls sheet makes a profile that the app is given and the
// editor shows: the daemon is asked for it and for the app's assignment to the profile it made,
// and the sheet shows that profile lit, with its bindings' Remove buttons: no error dialog dims it.
TEST_F(OptionsInTheDemo, AStartingPointMakesTheProfileTheEditorShows) {
  ASSERT_TRUE(open_with_space());
  ASSERT_TRUE(wait_for_lit_row(0));
  ASSERT_TRUE(session_.wait_for_request("GetHostGamepads", 1));
  ASSERT_TRUE(session_.key("Return"));
  ASSERT_TRUE(wait_for_sheet_over(0, int(window_width) - 880));
  // "Native pad", the first starting point, under "No profile".
  ASSERT_TRUE(session_.click(int(window_width) - 880 + 83, 268));
  ASSERT_TRUE(session_.wait_for_request("AssignInputProfile"))
      << screenshot("demo-native-pad.png") << session_.output();
  const auto made = testing::admin_payloads<p::request::CreateInputProfileFromTemplate>(session_.daemon());
  ASSERT_EQ(made.size(), 1u);
  EXPECT_EQ(made[0].template_, p::InputProfileTemplate::NativeGamepad);
  const std::vector<p::InputProfile> stored = session_.daemon().inventory().input_profiles->profiles;
  ASSERT_EQ(stored.size(), 1u);
  EXPECT_EQ(stored[0].name, made[0].name);
  const auto assigned = testing::admin_payloads<p::request::AssignInputProfile>(session_.daemon());
  EXPECT_EQ(assigned, (std::vector<p::request::AssignInputProfile>{{"org.example.notes", stored[0].id.value}}));
  ASSERT_TRUE(session_.wait_for_request("GetHostGamepads", 2));
  EXPECT_TRUE(eventually([&] {
    const auto remove = session_.pixel(second_remove_x, second_remove_y);
    return controls_lit() && remove && reddish(*remove);
  })) << screenshot("demo-native-pad.png");
}

// The controls sheet's profile name field, right of its text.
int name_field_x() { return int(window_width) - 300; }
constexpr int name_field_y = 145;

// Typed into the profile's name field, Escape is still the sheet's Back; Return leaves the
// field, and Down leaves it moving down the sheet, so that Escape is the sheet's Back again.
TEST_F(OptionsEndToEnd, TheKeysLeaveTheProfileNameField) {
  ASSERT_TRUE(open_with_space());
  ASSERT_TRUE(wait_for_lit_row(0));
  const std::vector<std::vector<std::string>> cases = {{"Escape"}, {"Return", "Escape"}, {"Down", "Escape"}};
  for (const auto& keys : cases) {
    SCOPED_TRACE(keys.front());
    ASSERT_TRUE(session_.key("Return"));
    ASSERT_TRUE(wait_for_sheet_over(0, int(window_width) - 880));
    ASSERT_TRUE(wait_for_controls_loaded()) << screenshot("controls-loaded.png");
    ASSERT_TRUE(session_.click(name_field_x(), name_field_y));
    ASSERT_TRUE(session_.type("x"));
    for (const std::string& key : keys) ASSERT_TRUE(session_.key(key));
    ASSERT_TRUE(wait_for_lit_row(0)) << screenshot("name-field-keys.png");
  }
}

// The copy programs on the search path keep what they were given and fail, so a Copy JSON
// shows the error dialog.
class OptionsWithFailingCopy : public OptionsEndToEnd {
 protected:
  testing::Env launch_env() override {
    for (const char* program : {"wl-copy", "xclip"})
      korvo::testing::write_script(dir / "bin/" + program, "#!/bin/sh\ncat >\"" + (dir / "clipboard") +
                                                             "\"\necho copy >>\"" + (dir / "calls") + "\"\nexit 1\n");
    return {{"PATH", (dir / "bin") + ":/usr/bin:/bin"}};
  }
  std::string file(const char* name) const { return read_file(dir / name).value_or(""); }

  korvo::testing::TempDir dir;
};

// The error dialog over a field takes the keys: what is typed while it is open reaches no field
// behind it, and Escape closes it. The field is the JSON editor's, the dialog a failed Copy
// JSON's, and the import after it sends the field's text.
TEST_F(OptionsWithFailingCopy, TheErrorDialogOverTheJsonFieldTakesTheKeys) {
  ASSERT_TRUE(open_controls_sheet()) << screenshot("controls-loaded.png") << session_.output();
  ASSERT_TRUE(open_json_editor()) << screenshot("json-field-scroll.png");
  // Inside the profile's name on the field's fifth line.
  const QPoint in_name(int(window_width) - 456, 432);
  ASSERT_TRUE(session_.click(in_name.x(), in_name.y()));
  ASSERT_TRUE(session_.type("x"));
  ASSERT_TRUE(session_.click(copy_json.x(), copy_json.y()));
  ASSERT_TRUE(eventually([&] { return file("calls") == "copy\n"; }));
  ASSERT_TRUE(eventually([&] { return error_card_shown(); })) << session_.output();
  ASSERT_TRUE(session_.type("y"));
  ASSERT_TRUE(session_.key("Escape"));
  ASSERT_TRUE(eventually([&] { return !error_card_shown(); }));
  // The failure's line under the buttons has moved them up with the column.
  std::optional<int> foot;
  ASSERT_TRUE(eventually([&] { return bool(foot = json_buttons_foot_over_whole_status_line()); }));
  ASSERT_TRUE(session_.click(import_json.x(), *foot - 19));
  ASSERT_TRUE(session_.wait_for_request("ImportInputProfile")) << screenshot("json-field.png");
  const std::string name = testing::admin_payloads<p::request::ImportInputProfile>(session_.daemon())[0].profile.name;
  EXPECT_NE(name.find('x'), std::string::npos) << name;
  EXPECT_EQ(name.find('y'), std::string::npos) << name;
}

// The copy programs on the search path are the tests' fakes, which keep what they were given.
class OptionsWithCopy : public OptionsEndToEnd {
 protected:
  testing::Env launch_env() override {
    return {{"PATH", std::string(KORVO_SOURCE_DIR) + "/tests/fakes:/usr/bin:/bin"},
            {"KORVO_FAKE_CALLS", dir / "calls"},
            {"KORVO_FAKE_CLIPBOARD", dir / "clipboard"}};
  }
  std::string file(const char* name) const { return read_file(dir / name).value_or(""); }

  korvo::testing::TempDir dir;
};

// "Copy JSON" from the keys, the JSON editor open at the foot of the editor's column: the line
// "Profile JSON copied" under the buttons comes into view, whole, above the sheet's hint bar.
// Scrolled away with the wheel, it comes into view again with a second copy, though the message
// is the same.
TEST_F(OptionsWithCopy, TheCopiedLineComesIntoViewWholeAboveTheSheetsFootAtEachCopy) {
  ASSERT_TRUE(open_controls_sheet()) << screenshot("controls-loaded.png") << session_.output();
  ASSERT_TRUE(open_json_editor()) << screenshot("json-field-scroll.png");
  ASSERT_TRUE(session_.key("Right"));
  ASSERT_TRUE(eventually([&] { return session_.pixel(copy_json.x(), copy_json.y() - 20) == 0x7CC2FF; }))
      << screenshot("copy-json.png");
  ASSERT_TRUE(session_.key("Return"));
  ASSERT_TRUE(eventually([&] { return !file("clipboard").empty(); })) << file("calls");
  ASSERT_TRUE(eventually([&] { return bool(json_buttons_foot_over_whole_status_line()); }))
      << screenshot("profile-json-copied.png");
  // Five steps of the wheel up, over the buttons: the column scrolls back, the line leaves the view.
  for (int step = 0; step < 5; ++step) ASSERT_TRUE(session_.click(copy_json.x(), copy_json.y(), 4));
  ASSERT_TRUE(eventually([&] { return !json_buttons_foot_over_whole_status_line(); }))
      << screenshot("profile-json-scrolled-away.png");
  // The keys' focus is still on "Copy JSON".
  const auto copies = [&] { return std::ranges::count(file("calls"), '\n'); };
  ASSERT_EQ(copies(), 1) << file("calls");
  ASSERT_TRUE(session_.key("Return"));
  ASSERT_TRUE(eventually([&] { return copies() == 2; })) << file("calls");
  EXPECT_TRUE(eventually([&] { return bool(json_buttons_foot_over_whole_status_line()); }))
      << screenshot("profile-json-copied-again.png");
}

// The daemon has no controller inventory to give: the controls' load fails, and what the user
// meets is the controls sheet's status line, not a dialog over the options they opened.
class OptionsWithoutGamepads : public OptionsEndToEnd {
 protected:
  void SetUp() override {
    korvo::testing::DaemonInventory inventory = settings_inventory();
    inventory.answers.erase("GetHostGamepads");
    session_.daemon().set_inventory(std::move(inventory));
    OptionsEndToEnd::SetUp();
  }
};

TEST_F(OptionsWithoutGamepads, AFailedLoadIsTheControlsSheetsStatusLineAndNoDialog) {
  ASSERT_TRUE(open_with_space());
  ASSERT_TRUE(session_.wait_for_request("GetHostGamepads", 1)) << session_.output();
  ASSERT_TRUE(wait_for_lit_row(0));
  ASSERT_TRUE(session_.key("Return"));
  ASSERT_TRUE(wait_for_sheet_over(0, int(window_width) - 880));
  // The status line under the editor's placeholder, in the label colour, near white.
  const auto status_line_shown = [&] {
    const QImage shot = session_.screen();
    int lit = 0;
    for (int y = 146; y < 166; ++y)
      for (int x = int(window_width) - 553; x < int(window_width) - 76; ++x) {
        const QColor c = shot.pixelColor(x, y);
        lit += std::min({c.red(), c.green(), c.blue()}) > 200;
      }
    return lit > 200;
  };
  ASSERT_TRUE(eventually(status_line_shown));
  // Escape is the sheet's Back: no dialog over it takes the key first.
  ASSERT_TRUE(session_.key("Escape"));
  EXPECT_TRUE(wait_for_lit_row(0)) << screenshot("controls-load-failed-back.png");
}

// The controls sheet's editor column turned to its end by the wheel: the JSON switch at its foot,
// or, with the JSON editor open, "Hide Advanced JSON" above the field and the two buttons.
const int column_x = int(window_width) - 284;
constexpr int column_wheel_y = 120, end_button_y = 622, end_hide_json_y = 292, end_json_field_y = 470;
// The gap between "Validate & import" and "Copy JSON" at the end, which the switch fills while
// the editor is closed; the Rename button's fill beside the profile's name.
const QPoint end_json_buttons_gap{int(window_width) - 285, 608};
const QPoint rename{int(window_width) - 84, 136};
constexpr std::uint32_t rename_fill = 0x16293C;

class ControlsSheetFields : public OptionsEndToEnd {
 protected:
  // The column's last row, the JSON switch or the editor's two buttons, 40 px high, sits just
  // above the column's foot: its left end is the buttons' fill (#22242B) with the bare column
  // (#111319) right above and below it, which no card (#1A1C22) matches.
  bool last_row_at_the_foot() {
    const auto green = [&](int y) { return int(session_.pixel(column_x - 250, y).value_or(0x808080) >> 8 & 0xFF); };
    return green(596) <= 0x15 && green(606) >= 0x20 && green(638) >= 0x20 && green(646) <= 0x15;
  }
  // The editor column turned to its end, a notch a look, until a notch moves nothing and the
  // last row is at the column's foot. A wheel notch starts a flick the launcher may not have
  // moved by yet, however many frames it drew, so a still screen alone is no end, and a click
  // during the flick only stops it.
  bool column_at_its_end() {
    QImage before;
    return eventually([&] {
      if (!session_.click(column_x, column_wheel_y, 5) || !session_.repainted()) return false;
      const QImage now = session_.screen();
      const bool still = !now.isNull() && now == before;
      before = now;
      return still && last_row_at_the_foot();
    });
  }
  bool json_editor_open_at_the_end() {
    const auto rgb = session_.pixel(end_json_buttons_gap.x(), end_json_buttons_gap.y());
    return rgb && (*rgb >> 8 & 0xFF) < 0x18;
  }
  // The JSON editor opened by its switch at the column's end, and the column at its end again.
  bool open_json_at_the_end() {
    return column_at_its_end() && !json_editor_open_at_the_end() && session_.click(column_x, end_button_y) &&
           eventually([&] { return column_at_its_end() && json_editor_open_at_the_end(); });
  }
};

// A click that takes away the field that has the keys (the profile's name, with "No profile";
// the JSON text, with "Hide Advanced JSON") gives them back to the shell: Escape is the sheet's
// Back again.
TEST_F(ControlsSheetFields, TheKeysComeBackWhenAClickTakesTheirFieldAway) {
  ASSERT_TRUE(open_controls_sheet()) << screenshot("controls-loaded.png") << session_.output();
  // The JSON field at the column's end, then "Hide Advanced JSON" above it.
  ASSERT_TRUE(open_json_at_the_end()) << screenshot("controls-json-end.png");
  ASSERT_TRUE(session_.click(column_x, end_json_field_y));
  ASSERT_TRUE(session_.type("x"));
  ASSERT_TRUE(session_.click(column_x, end_hide_json_y));
  ASSERT_TRUE(eventually([&] { return column_at_its_end() && !json_editor_open_at_the_end(); }))
      << screenshot("controls-json-hidden.png");
  ASSERT_TRUE(session_.key("Escape"));
  ASSERT_TRUE(wait_for_lit_row(0)) << screenshot("controls-json-hidden.png");

  // The profile's name, then "No profile", whose answer takes the editor away.
  ASSERT_TRUE(session_.key("Return"));
  ASSERT_TRUE(wait_for_sheet_over(0, int(window_width) - 880));
  ASSERT_TRUE(wait_for_controls_loaded());
  ASSERT_TRUE(session_.click(name_field_x(), name_field_y));
  ASSERT_TRUE(session_.type("x"));
  ASSERT_TRUE(session_.click(int(window_width) - 880 + 154, 165));
  ASSERT_TRUE(session_.wait_for_request("ClearAppInputProfile"));
  ASSERT_TRUE(eventually([&] { return session_.pixel(rename.x(), rename.y()) != rename_fill; }))
      << screenshot("controls-no-profile.png");
  ASSERT_TRUE(session_.key("Escape"));
  EXPECT_TRUE(wait_for_lit_row(0)) << screenshot("controls-no-profile.png");
}

// Notes and Racer share one profile: what was typed into its name and its JSON on Racer's sheet
// and never applied is gone on Notes' sheet, which starts from the stored texts with the JSON
// editor closed. Rename there renames to the stored name, and the import sends the stored profile.
class ControlsOfTwoApps : public ControlsSheetFields {
 protected:
  void SetUp() override {
    auto inventory = settings_inventory();
    inventory.input_profiles->assignments.packages["com.example.racer"] = notes_profile().id;
    session_.daemon().set_inventory(std::move(inventory));
    OptionsEndToEnd::SetUp();
  }
  // The controls sheet of tile `tile` by a right click and its options' first row, until the
  // sheet is at rest with the profile's editor.
  bool open_controls_of(int tile) {
    const QPoint icon = testing::GridPlaces::of(int(window_width), 2).icon_centre(tile);
    const std::size_t loads = session_.request_count("GetHostGamepads");
    if (!session_.click(icon.x(), icon.y(), 3) || !session_.wait_for_request("GetHostGamepads", loads + 1) ||
        !wait_for_lit_row(0))
      return false;
    return session_.click(panel_x + row_spot_x, row_spot_y(0)) && wait_for_sheet_over(0, int(window_width) - 880) &&
           eventually([&] { return session_.pixel(rename.x(), rename.y()) == rename_fill; });
  }
};

TEST_F(ControlsOfTwoApps, AnAppsSheetStartsFromTheStoredTextsNotAnothersTyping) {
  ASSERT_TRUE(session_.wait_for_tile_focus());
  ASSERT_TRUE(open_controls_of(1)) << screenshot("controls-racer.png");
  ASSERT_TRUE(session_.click(name_field_x(), name_field_y));
  ASSERT_TRUE(session_.key("End"));
  ASSERT_TRUE(session_.type("UNSAVED"));
  ASSERT_TRUE(open_json_at_the_end()) << screenshot("controls-racer.png");
  ASSERT_TRUE(session_.click(column_x, end_json_field_y));
  ASSERT_TRUE(session_.key("ctrl+End"));
  ASSERT_TRUE(session_.type("UNSAVED"));
  // The sheet's scrim, then the options list's.
  ASSERT_TRUE(session_.click(150, 400));
  ASSERT_TRUE(wait_for_lit_row(0));
  ASSERT_TRUE(session_.click(150, 400));
  ASSERT_TRUE(eventually([&] { return session_.pixel(panel_x, 300) != edge_line; }));

  ASSERT_TRUE(open_controls_of(0)) << screenshot("controls-notes.png");
  ASSERT_TRUE(session_.click(rename.x(), rename.y() + 9));
  ASSERT_TRUE(session_.wait_for_request("SaveInputProfile")) << screenshot("controls-notes.png");
  const auto saved = testing::admin_payloads<p::request::SaveInputProfile>(session_.daemon());
  EXPECT_EQ(saved[0].profile.name, notes_profile().name);
  ASSERT_TRUE(column_at_its_end());
  EXPECT_FALSE(json_editor_open_at_the_end()) << screenshot("controls-notes.png");
  ASSERT_TRUE(open_json_at_the_end()) << screenshot("controls-notes.png");
  ASSERT_TRUE(session_.click(int(window_width) - 422, end_button_y));
  ASSERT_TRUE(session_.wait_for_request("ImportInputProfile")) << screenshot("controls-notes.png");
  const auto imported = testing::admin_payloads<p::request::ImportInputProfile>(session_.daemon());
  EXPECT_EQ(imported[0].profile.name, notes_profile().name);
  EXPECT_EQ(imported[0].profile.id, notes_profile().id);
}

// The options view on an 800 × 600 screen, where the window opens at 704 × 504, and in that
// window made narrower: a right click on a tile opens it, the keys open its sheets; the screen
// says which is on top: the options list's header (its app icon) in view at its panel's place,
// or covered by a sheet's panel resting against the right edge.
class OptionsOnASmallScreen : public ::testing::Test {
 protected:
  LauncherSession session_{settings_inventory(), {"-screen", "0", "800x600x24"}};
  int width_ = 704;
  static constexpr int height = 504;
  QImage shot_;
  // The rail beside the tiles, where the sheets' strip lies, as it is before the view opens.
  QRgb bare_rail_ = 0;

  std::string keep(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(KORVO_BINARY_DIR) / "test-screens";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    return path + (shot_.save(QString::fromStdString(path)) ? "" : " (not saved)");
  }
  std::string keep_image(const QImage& image, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(KORVO_BINARY_DIR) / "test-screens";
    const std::string path = (dir / name).string();
    return path + (image.save(QString::fromStdString(path)) ? "" : " (not saved)");
  }
  // Until the screen, as shot_, shows what `done` looks for.
  bool until(const std::function<bool()>& done) {
    return eventually([&] {
      shot_ = session_.screen();
      return !shot_.isNull() && done();
    });
  }
  // A panel's 1 px edge line at x, in its own colour: the panel at rest there, nothing over it.
  bool edge_at(int x) const { return (shot_.pixel(x, 300) & 0xFFFFFF) == edge_line; }
  // The options list's panel and the option sheets' (the controls sheet's on a desktop).
  int list_x() const { return width_ - std::min(440, width_ - 48); }
  int sheet_x(int row) const { return width_ - std::min(row == 0 ? 880 : 440, width_ - 48); }
  // The options list at rest with nothing over it: its edge line, and its app icon's bright
  // accent left of the icon's letter, which a sheet's panel covers and its scrim dims.
  bool list_on_top() const {
    const QRgb icon = shot_.pixel(list_x() + 40, 64);
    return edge_at(list_x()) && qBlue(icon) > 200 && qRed(icon) < 120;
  }
  // Until the screen shows the same band twice running, with `done`: the band at rest.
  std::optional<QImage> band_at_rest(QRect band, const std::function<bool()>& done) {
    QImage last;
    std::optional<QImage> found;
    until([&] {
      QImage now = shot_.copy(band);
      if (done() && now == last) found = now;
      last = std::move(now);
      return found.has_value();
    });
    return found;
  }

  // A right click on tile `index`'s icon, once it is drawn (its accent left of its letter),
  // opens its app's options view.
  bool right_click_tile(int index) {
    const QPoint icon = testing::GridPlaces::of(704, 3).icon_centre(index);
    return until([&] {
             const QRgb rgb = shot_.pixel(icon.x() - 30, icon.y());
             return qBlue(rgb) > qRed(rgb) + 80;
           }) &&
           session_.click(icon.x(), icon.y(), 3);
  }

  // The launcher at 704 × 504, the first tile's options view opened by a right click, then the
  // window made `width` wide; the view at rest there.
  void open_the_view(int width) {
    ASSERT_TRUE(session_.launch()) << session_.output();
    const auto window = session_.window();
    ASSERT_TRUE(window);
    const auto geometry = session_.display().x11().geometry(*window);
    ASSERT_TRUE(geometry && geometry->width == 704 && geometry->height == height);
    ASSERT_TRUE(right_click_tile(0));
    // The screen the click met.
    bare_rail_ = shot_.pixel(24, 300);
    ASSERT_TRUE(session_.wait_for_request("GetPermissions"));
    width_ = width;
    if (width != 704) {
      ASSERT_TRUE(session_.resize_window(width, height));
    }
    ASSERT_TRUE(until([&] { return list_on_top(); })) << keep("small-screen-list.png");
  }
};

// At 704 px (the window an 800 × 600 screen opens) and at 420 px, each of the six sheets, the
// options list and its five option sheets, leaves a strip of its scrim at the window's left edge
// (the controls sheet, 880 wide on a desktop, no longer covers the whole window), and a click there
// closes it as the scrim does: an option sheet gives the options list back, the list closes the
// view.
class OptionsSheetsStrip : public OptionsOnASmallScreen, public ::testing::WithParamInterface<int> {};

TEST_P(OptionsSheetsStrip, EverySheetClosesByAClickOnTheStripItLeaves) {
  ASSERT_NO_FATAL_FAILURE(open_the_view(GetParam()));
  const std::string name = fmt::format("strip-{}.png", GetParam());
  for (int row = 0; row < 5; ++row) {
    SCOPED_TRACE(fmt::format("options row {}", row));
    if (row > 0) {
      ASSERT_TRUE(session_.key("Down"));
    }
    ASSERT_TRUE(session_.key("Return"));
    ASSERT_TRUE(until([&] { return edge_at(sheet_x(row)) && !list_on_top(); })) << keep(name);
    ASSERT_TRUE(session_.click(24, 300));
    ASSERT_TRUE(until([&] { return list_on_top(); })) << keep(name);
  }
  // The strip beside the options list closes the view: the rail shows bare again.
  ASSERT_TRUE(session_.click(24, 300));
  EXPECT_TRUE(until([&] { return shot_.pixel(24, 300) == bare_rail_ && !list_on_top(); })) << keep(name);
}

INSTANTIATE_TEST_SUITE_P(Widths, OptionsSheetsStrip, ::testing::Values(704, 420),
                         [](const auto& info) { return std::to_string(info.param) + "px"; });

// The Graphics and the Device identity sheets open at their top for each app: scrolled down for
// Notes, then opened for Racer, each shows its first rows where it first showed them.
TEST_F(OptionsOnASmallScreen, TheGraphicsAndIdentitySheetsOpenAtTheirTopForTheNextApp) {
  ASSERT_NO_FATAL_FAILURE(open_the_view(704));
  const int x = list_x();
  struct Sheet {
    const char* name;
    int row;
    QImage top;
  };
  std::array sheets{Sheet{"graphics", 3, {}}, Sheet{"identity", 2, {}}};
  // The band under the sheet's header: its first heading ("DEFAULT", "Device identity"), which no
  // answer of the daemon changes. The rows under it show their choices once the app's values
  // arrive, which a loaded machine can bring after the band first looks at rest.
  const QRect band(x + 1, 100, 438, 24);
  // Compared row by row, each row's mean lightness within two levels: the panel's last frames of
  // sliding in leave the heading's text a fraction of a pixel across, drawn a little otherwise but
  // on the same rows, and a launcher short of time can show one such frame long enough to look at
  // rest; a sheet scrolled by a pixel or more has its lit rows elsewhere.
  const auto rows_lit = [](const QImage& image) {
    std::vector<int> rows;
    for (int y = 0; y < image.height(); ++y) {
      int sum = 0;
      for (int x = 0; x < image.width(); ++x) sum += qGray(image.pixel(x, y));
      rows.push_back(sum / std::max(1, image.width()));
    }
    return rows;
  };
  const auto at_top = [&](const Sheet& sheet) {
    if (!edge_at(x) || list_on_top()) return false;
    const std::vector<int> now = rows_lit(shot_.copy(band)), top = rows_lit(sheet.top);
    return std::equal(now.begin(), now.end(), top.begin(), top.end(), [](int a, int b) { return std::abs(a - b) <= 2; });
  };
  int focused_row = 0;
  const auto open = [&](const Sheet& sheet) {
    for (; focused_row < sheet.row; ++focused_row)
      if (!session_.key("Down")) return false;
    for (; focused_row > sheet.row; --focused_row)
      if (!session_.key("Up")) return false;
    return session_.key("Return");
  };
  for (Sheet& sheet : sheets) {
    SCOPED_TRACE(sheet.name);
    ASSERT_TRUE(open(sheet));
    // Once at rest, with the app's settings loaded: taken, then wheeled down out of view.
    ASSERT_TRUE(session_.wait_for_request("GetAppGraphicsBackend"));
    ASSERT_TRUE(session_.move_pointer(10, 10));
    const auto top = band_at_rest(band, [&] { return edge_at(x) && !list_on_top(); });
    ASSERT_TRUE(top) << keep("top-notes.png");
    sheet.top = *top;
    ASSERT_TRUE(session_.wheel(x + 200, 300, 5));
    ASSERT_TRUE(session_.move_pointer(10, 10));
    ASSERT_TRUE(until([&] { return edge_at(x) && !at_top(sheet); })) << keep("top-notes-scrolled.png");
    ASSERT_TRUE(session_.key("Escape"));
    ASSERT_TRUE(until([&] { return list_on_top(); })) << keep("top-notes.png");
  }
  // The view closed, Racer's tile, its options, its sheets.
  ASSERT_TRUE(session_.key("Escape"));
  ASSERT_TRUE(until([&] { return !list_on_top(); }));
  ASSERT_TRUE(right_click_tile(1));
  ASSERT_TRUE(session_.wait_for_request("GetPermissions", 2));
  ASSERT_TRUE(until([&] { return list_on_top(); })) << keep("top-racer.png");
  const auto racer = testing::sent(session_.daemon(), {"GetPermissions"});
  EXPECT_EQ(racer.back(), R"(GetPermissions { package_name: "com.example.racer" })");
  focused_row = 0;
  for (const Sheet& sheet : {sheets[1], sheets[0]}) {
    SCOPED_TRACE(sheet.name);
    ASSERT_TRUE(open(sheet));
    EXPECT_TRUE(until([&] { return at_top(sheet); })) << keep("top-racer.png") << " "
                                                      << keep_image(sheet.top, fmt::format("top-{}-band.png", sheet.name));
    ASSERT_TRUE(session_.key("Escape"));
    ASSERT_TRUE(until([&] { return list_on_top(); })) << keep("top-racer.png");
  }
}

}  // namespace
}  // namespace korvo::launcher
