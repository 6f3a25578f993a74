// The per-app options view as the user meets it: the built launcher on an X server of the case's
// own against the tests' daemon, driven by keys and clicks, seen through the screen and the
// requests the daemon records.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_setup.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "launcher_fixture.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
using testing::LauncherSession;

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

bool eventually(const std::function<bool()>& done, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + bound;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

korvo::testing::DaemonInventory settings_inventory() {
  korvo::testing::DaemonInventory inventory = korvo::testing::demo_inventory();
  korvo::testing::AppSettingsStore store;
  store.permissions = {{"org.example.notes", "android.permission.CAMERA", p::PermissionState::Granted}};
  inventory.app_settings = store;
  return inventory;
}

class OptionsEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(session_.launch()) << session_.output(); }

  bool row_lit(int row) {
    auto rgb = session_.pixel(panel_x + row_spot_x, row_spot_y(row));
    return rgb && tinted(*rgb);
  }
  // Until exactly this row of the options list shows its highlight (-1: none, a sheet covers it)
  // and the panel in front has come to rest: its 1-pixel edge line at `edge` in its own colour,
  // neither moving nor under a scrim that still fades.
  bool wait_for_lit_row(int row, int edge = panel_x) {
    return eventually([&] {
      for (int k = 0; k < 5; ++k)
        if (row_lit(k) != (k == row)) return false;
      return session_.pixel(edge, 300) == edge_line;
    });
  }
  // Space on the focused tile, once the grid's first publication has put the focus there.
  bool open_with_space() {
    if (!session_.wait_for_request("ListSessions")) return false;
    // The window takes the keyboard where the pointer clicked: the hint bar gives it to the shell.
    if (!session_.click(int(window_width) - 10, int(window_height) - 10)) return false;
    for (int attempt = 0; attempt < 20; ++attempt) {
      if (!session_.key("space")) return false;
      if (session_.wait_for_request("GetPermissions", 1, std::chrono::milliseconds(500))) return true;
    }
    return false;
  }
  // The text forms of the settings loads the daemon received, in order.
  std::vector<std::string> settings_loads() {
    std::vector<std::string> out;
    for (const auto& r : session_.daemon().requests()) {
      if (r.variant != "GetPermissions" && r.variant != "GetAppOps" && r.variant != "GetAppGraphicsBackend" &&
          r.variant != "GetGraphicsPolicySettings")
        continue;
      out.push_back(p::to_text_form(std::get<p::message::AdminRequest>(*r.message).value.payload));
    }
    return out;
  }
  std::string screenshot(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(KORVO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / name).string();
    EXPECT_TRUE(session_.screenshot(path)) << path;
    return path;
  }

  LauncherSession session_{settings_inventory()};
};

TEST_F(OptionsEndToEnd, SpaceOpensTheViewAndTheKeysOpenAndCloseEachSheet) {
  ASSERT_TRUE(open_with_space());
  ASSERT_TRUE(eventually([&] { return settings_loads().size() == 4; })) << session_.output();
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
    // The controls sheet is twice as wide on a desktop. The identity sheet shows its own stored
    // choice, "Use global profile", lit over the first row's spot.
    ASSERT_TRUE(wait_for_lit_row(row == 2 ? 0 : -1, row == 0 ? int(window_width) - 880 : panel_x));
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

}  // namespace
}  // namespace korvo::launcher
