// The per-app device identity sheet as the user meets it: the built launcher on an X server of the
// case's own against the tests' daemon, opened from a tile with the keyboard, a row clicked, and
// the host row following a property program on the search path.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_setup.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "launcher_fixture.hpp"

namespace korvo::launcher::testing {
namespace {

namespace p = protocol;

const auto [window_width, window_height] = desktop_window_size(1280, 800, 1);
const int panel_x = int(window_width) - 440;
// The page's rows start 18 px into the panel; a spot on the left of a row's title, and the
// radio mark's box at the row's right end.
const int row_x = panel_x + 18;
constexpr int row_width = 440 - 36;

class IdentityEndToEnd : public ::testing::Test {
 protected:
  // A "getprop" first on the search path: a model for the plain key; with `hang_on`, that key's
  // run sleeps past the probe's time limit.
  void launch_with_getprop(const std::string& hang_on = "") {
    std::string script = "#!/bin/sh\ncase \"$1\" in\n  ro.product.model) printf 'Pixel 7' ;;\n";
    if (!hang_on.empty()) script += "  " + hang_on + ") exec /bin/sleep 30 ;;\n";
    korvo::testing::write_script(dir / "bin/getprop", script + "esac\n");
    const char* path = ::getenv("PATH");
    ASSERT_TRUE(session.launch({}, {{"PATH", (dir / "bin") + ":" + (path ? path : "/usr/bin:/bin")}})) << session.output();
  }
  // Space on the first tile opens its options; the third row is the identity sheet.
  bool open_identity_sheet() {
    // The window takes the keyboard where the pointer clicked: the hint bar gives it to the shell.
    if (!session.click(int(window_width) - 10, int(window_height) - 10)) return false;
    if (!session.wait_for_tile_focus() || !session.key("space") || !session.wait_for_request("GetPermissions"))
      return false;
    // Each key once the list shows the row before it lit, so none lands before the list has the keys.
    for (int row = 1; row <= 2; ++row)
      if (!eventually([&] { return option_row_lit(row - 1); }) || !session.key("Down")) return false;
    if (!eventually([&] { return option_row_lit(2); }) || !session.key("Return")) return false;
    // The panel at rest: its 1-pixel edge line in place.
    return eventually([&] { return session.pixel(panel_x, 300) == 0x2A2E37; });
  }
  // The options list's row shows the accent's tint on its card, right of its texts.
  bool option_row_lit(int row) {
    const auto rgb = session.pixel(panel_x + 300, 125 + 15 + 32 + 30 + 64 * row);
    return rgb && int(*rgb & 0xFF) - int(*rgb >> 16 & 0xFF) > 12;
  }
  QImage screen() {
    const std::string path = dir / "screen.png";
    return session.screenshot(path) ? QImage(QString::fromStdString(path)) : QImage();
  }
  // The brightest pixel of a row's radio mark: the grey ring (#565C68) at full strength, less
  // than half of it on a dimmed row, the accent on the selected row.
  QColor mark_peak(const QImage& shot, int row_top) {
    QColor peak(0, 0, 0);
    for (int y = row_top + 14; y < row_top + 38; ++y)
      for (int x = row_x + row_width - 40; x < row_x + row_width - 10; ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (c.red() + c.green() + c.blue() > peak.red() + peak.green() + peak.blue()) peak = c;
      }
    return peak;
  }
  bool usable_mark(const QImage& shot, int row_top) { return mark_peak(shot, row_top).blue() > 85; }
  bool selected_mark(const QImage& shot, int row_top) { return mark_peak(shot, row_top).blue() > 200; }
  std::string save_screen(const std::string& name) {
    const std::filesystem::path shots = std::filesystem::path(KORVO_BINARY_DIR) / "test-screens";
    std::filesystem::create_directories(shots);
    const std::string path = (shots / name).string();
    EXPECT_TRUE(session.screenshot(path)) << path;
    return path;
  }

  korvo::testing::TempDir dir;
  LauncherSession session{options_inventory()};
};

// The rows' tops in the sheet: three under "DEFAULT", then "OTHER DEVICES".
constexpr int default_row_top = 243, host_row_top = 303, pixel6_row_top = 452;

TEST_F(IdentityEndToEnd, ClickingAPhoneSetsItForTheAppWithTheStoredSuffix) {
  ASSERT_TRUE(session.launch({}, {{"PATH", "/usr/bin:/bin"}})) << session.output();
  ASSERT_TRUE(open_identity_sheet()) << session.output();
  ASSERT_TRUE(session.wait_for_request("GetDeviceIdentitySettings"));
  // No identity on this host: the host row stays dimmed beside the built-in one.
  ASSERT_TRUE(eventually([&] {
    const QImage shot = screen();
    return usable_mark(shot, default_row_top) && !usable_mark(shot, host_row_top);
  }));
  EXPECT_FALSE(selected_mark(screen(), pixel6_row_top));
  ASSERT_TRUE(session.click(row_x + 100, pixel6_row_top + 26));
  ASSERT_TRUE(session.wait_for_request("SetAppDeviceIdentityProfile"));
  const auto sent = admin_payloads<p::request::SetAppDeviceIdentityProfile>(session.daemon());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].package_name, "org.example.notes");
  EXPECT_EQ(sent[0].profile, p::DeviceIdentityProfile(p::device_identity::Predefined{{p::PredefinedDeviceIdentity::GooglePixel6}}));
  EXPECT_FALSE(sent[0].append_korvo_suffix);
  // The reply moves the selection to the phone's row.
  EXPECT_TRUE(eventually([&] { return selected_mark(screen(), pixel6_row_top); }));
  std::printf("identity sheet: %s\n", save_screen("identity-sheet.png").c_str());
}

TEST_F(IdentityEndToEnd, TheHostRowIsUsableWithAPropertyProgramEvenWhenOneKeyHangs) {
  launch_with_getprop("ro.product.vendor.brand");
  ASSERT_TRUE(open_identity_sheet()) << session.output();
  // The publication waits out the hung key's time limit, then shows the host row usable; without
  // the limit the hung key would hold it for 30 s, past this bound.
  EXPECT_TRUE(eventually([&] { return usable_mark(screen(), host_row_top); }));
}

// The sheet's custom form by the keys once a click put them in its first field: Tab goes through
// the four fields and on to the Apply button, Return there applies what was typed into each, and
// Shift+Tab goes back from the button to the last field.
TEST_F(IdentityEndToEnd, TabGoesThroughTheCustomFormOfTheSheetInTheOrderShown) {
  ASSERT_TRUE(session.launch({}, {{"PATH", "/usr/bin:/bin"}})) << session.output();
  ASSERT_TRUE(open_identity_sheet()) << session.output();
  ASSERT_TRUE(session.wait_for_request("GetDeviceIdentitySettings"));
  // The page turned to its end by the wheel, a notch a look, until a notch moves nothing:
  // "Custom…" 512 px down, above the suffix row; once chosen, the form under it, the first
  // field's box 267 to 307 px down.
  const auto at_the_end = [&](const std::function<bool()>& shows) {
    QImage before;
    return eventually([&] {
      if (!session.click(row_x + 100, 400, 5)) return false;
      const QImage now = screen();
      const bool still = !now.isNull() && now == before;
      before = now;
      return still && shows();
    });
  };
  ASSERT_TRUE(at_the_end([&] { return usable_mark(screen(), 512); })) << save_screen("identity-sheet-form.png");
  ASSERT_TRUE(session.click(row_x + 100, 538));
  const int field_x = row_x + 200, model_y = 287;
  ASSERT_TRUE(at_the_end([&] { return session.pixel(field_x, model_y) == 0x1B1E25u; }))
      << save_screen("identity-sheet-form.png");
  ASSERT_TRUE(session.click(field_x, model_y));
  for (const char* text : {"phone", "acme", "brandy", "dev"}) {
    ASSERT_TRUE(session.type(text));
    ASSERT_TRUE(session.key("Tab"));
  }
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.wait_for_request("SetAppDeviceIdentityProfile")) << save_screen("identity-sheet-form.png");
  ASSERT_TRUE(session.key("shift+Tab"));
  ASSERT_TRUE(session.type("x"));
  ASSERT_TRUE(session.key("Tab"));
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.wait_for_request("SetAppDeviceIdentityProfile", 2)) << save_screen("identity-sheet-form.png");
  const auto sent = admin_payloads<p::request::SetAppDeviceIdentityProfile>(session.daemon());
  ASSERT_EQ(sent.size(), 2u);
  const auto custom = [&](std::size_t at) {
    const auto* profile = std::get_if<p::device_identity::Custom>(&sent[at].profile);
    return profile ? std::vector<std::optional<std::string>>{profile->value.model, profile->value.manufacturer,
                                                             profile->value.brand, profile->value.device}
                   : std::vector<std::optional<std::string>>{};
  };
  using Texts = std::vector<std::optional<std::string>>;
  EXPECT_EQ(sent[0].package_name, "org.example.notes");
  EXPECT_EQ(custom(0), (Texts{"phone", "acme", "brandy", "dev"}));
  EXPECT_EQ(custom(1), (Texts{"phone", "acme", "brandy", "devx"}));
}

}  // namespace
}  // namespace korvo::launcher::testing
