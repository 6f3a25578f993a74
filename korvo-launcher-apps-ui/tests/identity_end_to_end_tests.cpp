// The per-app device identity sheet as the user meets it: the built launcher on an X server of the
// case's own against the tests' daemon, opened from a tile with the keyboard, a row clicked, and
// the host row following a property program on the search path.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QImage>
#include <QPoint>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "desktop_setup.hpp"
#include "grid_places.hpp"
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
// The rows' tops in the sheet: three under "DEFAULT", then "OTHER DEVICES".
constexpr int default_row_top = 243, host_row_top = 303, pixel6_row_top = 452;
// With the page turned to its end under "Custom…": a spot in the first field's box, the Apply
// button and the "(Korvo)" switch's row under it.
const int field_x = row_x + 200;
constexpr int model_y = 287, apply_y = 542, suffix_y = 604;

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
  // The options of the app of tile `tile` of the two by a right click, then the identity sheet by a click
  // on its row, until the sheet is at rest.
  bool open_identity_sheet_of(int tile) {
    const QPoint icon = GridPlaces::of(int(window_width), 2).icon_centre(tile);
    const std::size_t opened = session.request_count("GetPermissions");
    if (!session.click(icon.x(), icon.y(), 3) || !session.wait_for_request("GetPermissions", opened + 1)) return false;
    if (!eventually([&] { return session.pixel(panel_x, 300) == 0x2A2E37; })) return false;
    // The options list's third row, "Device identity", right of its texts; then the sheet over
    // the list's blue app icon, at rest.
    return session.click(panel_x + 300, 330) && eventually([&] {
             const auto header = session.pixel(panel_x + 64, 64);
             return header && (*header & 0xFF) < 0x60 && session.pixel(panel_x, 300) == 0x2A2E37;
           });
  }
  // The page turned by the wheel, a notch a look, down (5) or up (4), until a notch moves
  // nothing and the screen shows what is wanted. Each look is of a frame drawn after the notch:
  // a stalled launcher that has not met it yet moves nothing either.
  bool turned_to_the_end(int button, const std::function<bool()>& shows) {
    QImage before;
    return eventually([&] {
      if (!session.click(row_x + 100, 400, button) || !session.repainted()) return false;
      const QImage now = screen();
      const bool still = !now.isNull() && now == before;
      before = now;
      return still && shows();
    });
  }
  // "Custom…" chosen at the page's end and the form shown under it: the first field's box.
  bool choose_custom() {
    if (!turned_to_the_end(5, [&] { return usable_mark(screen(), 512); })) return false;
    return session.click(row_x + 100, 538) &&
           turned_to_the_end(5, [&] { return session.pixel(field_x, model_y) == 0x1B1E25u; });
  }
  // The four texts of each custom identity sent for an app, in order.
  std::vector<std::array<std::string, 4>> custom_identities(const std::string& package) {
    std::vector<std::array<std::string, 4>> found;
    for (const auto& sent : admin_payloads<p::request::SetAppDeviceIdentityProfile>(session.daemon()))
      if (const auto* custom = std::get_if<p::device_identity::Custom>(&sent.profile); custom && sent.package_name == package) {
        const auto& v = custom->value;
        found.push_back({v.model.value_or(""), v.manufacturer.value_or(""), v.brand.value_or(""), v.device.value_or("")});
      }
    return found;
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
  // The page turned to its end: "Custom…" 512 px down, above the suffix row; once chosen, the
  // form under it, the first field's box 267 to 307 px down.
  ASSERT_TRUE(choose_custom()) << save_screen("identity-sheet-form.png");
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


// One sheet serves every app: what was typed for one app's custom identity and never applied is
// not shown for the next one, nor applied to it. Its form starts from that app's stored values.
TEST_F(IdentityEndToEnd, AnAppsSheetStartsFromItsOwnCustomIdentityNotAnothersTyping) {
  p::DeviceIdentityOverride notes;
  notes.model = "NotesModel";
  notes.manufacturer = "NotesMaker";
  auto inventory = options_inventory();
  inventory.device_identity.app_overrides.push_back({"org.example.notes", p::device_identity::Custom{notes}, false});
  session.daemon().set_inventory(std::move(inventory));
  ASSERT_TRUE(session.launch({}, {{"PATH", "/usr/bin:/bin"}})) << session.output();
  ASSERT_TRUE(session.wait_for_tile_focus());
  // Racer: "Custom…" and two fields typed, then Escape twice, nothing applied.
  ASSERT_TRUE(open_identity_sheet_of(1)) << save_screen("identity-racer.png");
  ASSERT_TRUE(choose_custom()) << save_screen("identity-racer.png");
  ASSERT_TRUE(session.click(field_x, model_y));
  ASSERT_TRUE(session.type("typed"));
  ASSERT_TRUE(session.key("Tab"));
  ASSERT_TRUE(session.type("maker"));
  ASSERT_TRUE(session.key("Escape"));
  ASSERT_TRUE(eventually([&] { return option_row_lit(0); }));
  ASSERT_TRUE(session.key("Escape"));
  ASSERT_TRUE(eventually([&] { return session.pixel(panel_x, 300) != 0x2A2E37; }));
  // Notes: its own texts, which Apply sends as they are.
  ASSERT_TRUE(open_identity_sheet_of(0)) << save_screen("identity-notes.png");
  ASSERT_TRUE(turned_to_the_end(5, [&] { return session.pixel(field_x, model_y) == 0x1B1E25u; }))
      << save_screen("identity-notes.png");
  ASSERT_TRUE(session.click(field_x, apply_y));
  ASSERT_TRUE(session.wait_for_request("SetAppDeviceIdentityProfile")) << save_screen("identity-notes.png");
  EXPECT_EQ(custom_identities("org.example.notes"),
            (std::vector<std::array<std::string, 4>>{{"NotesModel", "NotesMaker", "", ""}}));
  EXPECT_TRUE(custom_identities("com.example.racer").empty());
}

// A click that takes the custom form away (a phone's row, the "(Korvo)" switch after a custom
// profile never applied) while one of its fields has the keys gives them back to the shell:
// Escape is the sheet's Back again.
TEST_F(IdentityEndToEnd, TheKeysComeBackWhenAClickTakesTheFormAwayFromUnderThem) {
  ASSERT_TRUE(session.launch({}, {{"PATH", "/usr/bin:/bin"}})) << session.output();
  ASSERT_TRUE(open_identity_sheet()) << session.output();
  ASSERT_TRUE(session.wait_for_request("GetDeviceIdentitySettings"));
  struct Case {
    const char* name;
    // Where the click that takes the form away lands, the page turned to its end (5) or its start (4).
    int button, x, y;
  };
  std::size_t sent = 0;
  for (const Case& c : {Case{"a phone's row", 4, row_x + 100, pixel6_row_top + 26},
                        Case{"the (Korvo) switch", 5, row_x + 100, suffix_y}}) {
    SCOPED_TRACE(c.name);
    if (sent > 0) {
      // The keys reopen the sheet from its row of the options list.
      ASSERT_TRUE(session.key("Return"));
      ASSERT_TRUE(eventually([&] { return !option_row_lit(2) && session.pixel(panel_x, 300) == 0x2A2E37; }));
    }
    ASSERT_TRUE(choose_custom()) << save_screen("identity-form-away.png");
    ASSERT_TRUE(session.click(field_x, model_y));
    ASSERT_TRUE(session.type("x"));
    ASSERT_TRUE(turned_to_the_end(c.button, [] { return true; }));
    ASSERT_TRUE(session.click(c.x, c.y));
    ASSERT_TRUE(session.wait_for_request("SetAppDeviceIdentityProfile", ++sent));
    // The stored choice comes back: the form goes, the phone's row selected.
    ASSERT_TRUE(turned_to_the_end(4, [&] { return selected_mark(screen(), pixel6_row_top); }))
        << save_screen("identity-form-away.png");
    ASSERT_TRUE(session.key("Escape"));
    EXPECT_TRUE(eventually([&] { return option_row_lit(2); })) << save_screen("identity-form-away.png");
  }
  EXPECT_TRUE(custom_identities("org.example.notes").empty());
}

}  // namespace
}  // namespace korvo::launcher::testing
