// The window's parts beside one another at the sizes the window allows: the logs panel open beside
// each page, and a window made small.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "desktop_setup.hpp"
#include "diagnostics.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "launcher_fixture.hpp"
#include "logs_panel_places.hpp"
#include "side_panels_table.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
using testing::eventually;
using testing::LauncherSession;

constexpr std::uint32_t logs_fill = 0x181B21;
// The window the launcher fits to the fixture's 1280 × 800 screen, from its top left corner.
const auto [window_width, window_height] = desktop_window_size(1280, 800, 1);
// The rail's entries ("Report a problem" above Quit at the rail's foot), and the logs panel's
// left edge: 480 px and its 1 px rule.
constexpr int rail_x = 125;
const int report_problem_y = int(window_height) - 98;
const int panel_left = int(window_width) - 481;

std::vector<p::LogRecord> log_lines() {
  return {{.timestamp_ms = 3'723'004, .source = "system", .level = p::LogLevel::Warn, .message = "Start proc",
           .pid = 412, .tid = 7, .tag = "ActivityManager"}};
}

korvo::testing::DaemonInventory five_apps() {
  auto inventory = korvo::testing::demo_inventory();
  inventory.installed_apps.clear();
  inventory.running_apps.clear();
  for (const char* name : {"Alpha", "Bravo", "Charlie", "Delta", "Echo"})
    inventory.installed_apps.push_back(
        p::AppSummary{.details = {{.package_name = std::string("org.example.") + name, .label = name}}});
  return inventory;
}

// The five apps, a store (installed or not) and an installed extension with an action, and one
// log line.
korvo::testing::DaemonInventory five_apps_a_store_an_extension_and_a_log(bool store_installed = false) {
  auto inventory = five_apps();
  inventory.modules = korvo::testing::ModuleStore{};
  inventory.modules->extensions = {p::ExtensionEntry{.id = "dev-bridge", .display_name = "Developer Bridge",
                                                     .version = "1.4.2", .installed = true,
                                                     .actions = {p::ExtensionAction{.id = "open", .label = "Open"}}}};
  inventory.modules->app_stores = {p::AppStoreEntry{.id = "aurora", .package_name = "com.aurora.store",
                                                    .display_name = "Aurora Store",
                                                    .short_description = "An open store", .installed = store_installed}};
  inventory.answers["GetLogs"] = p::response::Logs{log_lines()};
  return inventory;
}

// A generated tile's icon: the default accent, blue over red.
bool icon_at(LauncherSession& session, int x, int y) {
  const std::uint32_t rgb = session.pixel(x, y).value_or(0);
  return int(rgb & 0xFF) > int((rgb >> 16) & 0xFF) + 80;
}

// On a screen of 800 × 600 the window opens at 704 × 504, and the rail gives the logs panel the
// room it needs: the panel stands whole at the window's right end beside every page, its two
// buttons drawn and working, and nothing of a page is drawn over its list area as the pages
// change. Closed, it gives the rail its width back. The keys alone open it again from the rail
// and close it with Escape.
TEST(LayoutEndToEnd, OnAnEightHundredBySixHundredScreenTheLogsPanelStandsWholeBesideEveryPage) {
  LauncherSession session(five_apps_a_store_an_extension_and_a_log(), {"-screen", "0", "800x600x24"});
  ASSERT_TRUE(session.launch({"--show-copy-bundle-path"})) << session.output();
  const auto window = session.window();
  const auto geometry = window ? session.display().x11().geometry(*window) : std::nullopt;
  ASSERT_TRUE(geometry);
  ASSERT_EQ(std::pair(int(geometry->width), int(geometry->height)), std::pair(704, 504));
  const testing::LogsPanelPlaces panel{704};
  const std::string kept = std::string(KORVO_BINARY_DIR) + "/test-screens/logs-panel-704.png";
  std::filesystem::create_directories(std::string(KORVO_BINARY_DIR) + "/test-screens");
  ASSERT_TRUE(session.click(rail_x, 504 - 98));
  ASSERT_TRUE(session.wait_for_request("GetLogs"));
  // Each page once the rail marks it (its 3 px accent bar at the rail's left edge): both buttons,
  // and the list area bare under the log line, above and below the middle.
  struct Page {
    const char* name;
    int rail_y;
  };
  for (const Page page : {Page{"App Stores", 153}, Page{"Extensions", 205}, Page{"Settings", 257}, Page{"Apps", 101}}) {
    SCOPED_TRACE(page.name);
    ASSERT_TRUE(session.click(rail_x, page.rail_y));
    QImage shot;
    EXPECT_TRUE(eventually([&] {
      shot = session.screen();
      return !shot.isNull() && (shot.pixel(1, page.rail_y) & 0xFFFFFF) == 0x3EA6FF &&
             testing::glyph_drawn(shot, panel.close_button()) && testing::glyph_drawn(shot, panel.copy_button()) &&
             testing::only(shot, panel.list_band(120, 250), panel.list_fill) &&
             testing::only(shot, panel.list_band(300, 450), panel.list_fill);
    })) << kept << ": " << shot.save(QString::fromStdString(kept));
  }
  // The copy button puts the logs on the display's clipboard (through xclip), the close button
  // closes the panel.
  ASSERT_TRUE(session.click(panel.copy_button().center().x(), panel.copy_button().center().y()));
  const auto clipboard = [&] {
    return testing::run_capture("DISPLAY=" + session.display().name() + " xclip -o -selection clipboard 2>/dev/null");
  };
  EXPECT_TRUE(eventually([&] { return clipboard() == copied_logs_text(log_lines()); })) << clipboard();
  ASSERT_TRUE(session.click(panel.close_button().center().x(), panel.close_button().center().y()));
  // The rail's 1 px border at its full width again, the window's own colour where the panel was.
  EXPECT_TRUE(eventually([&] { return session.pixel(287, 300) == 0x21242Cu && session.pixel(700, 60) == 0x14161Bu; }))
      << kept << ": " << session.screenshot(kept);
  // The rail holds the keys since the Settings page opened: up to its first entry, down to
  // "Report a problem" (the seventh with the diagnostic entries), Return; then Escape.
  for (int i = 0; i < 7; ++i) ASSERT_TRUE(session.key("Up"));
  for (int i = 0; i < 6; ++i) ASSERT_TRUE(session.key("Down"));
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.wait_for_request("GetLogs", 2));
  ASSERT_TRUE(eventually([&] { return session.pixel(700, 60) == logs_fill; })) << kept << ": " << session.screenshot(kept);
  ASSERT_TRUE(session.key("Escape"));
  EXPECT_TRUE(eventually([&] { return session.pixel(287, 300) == 0x21242Cu && session.pixel(700, 60) == 0x14161Bu; }))
      << kept << ": " << session.screenshot(kept);
}

// The device identity page and the logs panel beside the Settings page at 600 to 1440 px, alone
// and together, each closed with the pointer and with the keys; their close buttons in windows
// down to 258 px; the logs panel's grip; Tab in the custom identity form (side_panels_table.hpp),
// a launcher run on X11 for each part.
class LayoutSidePanels : public ::testing::TestWithParam<testing::SidePanelsPart> {};

TEST_P(LayoutSidePanels, StandBesideTheSettingsPageAndCloseByPointerAndByKeysAtEveryWidth) {
  auto inventory = korvo::testing::demo_inventory();
  inventory.answers["GetLogs"] = p::response::Logs{log_lines()};
  LauncherSession session(inventory, {"-screen", "0", "1600x900x24"});
  ASSERT_TRUE(session.launch()) << session.output();
  const std::string kept = std::string(KORVO_BINARY_DIR) + "/test-screens/side-panels-x11-" +
                           testing::side_panels_part_name(GetParam()) + ".png";
  std::filesystem::create_directories(std::string(KORVO_BINARY_DIR) + "/test-screens");
  testing::PanelsDriver driver{
      // The window: up to the first column from the right and the first row from the bottom that
      // are not the black root.
      .screen =
          [&] {
            const QImage shot = session.screen();
            if (shot.isNull()) return shot;
            int width = shot.width(), height = shot.height();
            while (width > 1 && (shot.pixel(width - 1, 300) & 0xFFFFFF) == 0) --width;
            while (height > 1 && (shot.pixel(100, height - 1) & 0xFFFFFF) == 0) --height;
            return shot.copy(0, 0, width, height);
          },
      .click = [&](int x, int y) { return session.click(x, y); },
      .move_pointer = [&](int x, int y) { return session.move_pointer(x, y); },
      .key = [&](const std::string& name) { return session.key(name); },
      .type = [&](const std::string& text) { return session.type(text); },
      .drag = [&](int from_x, int from_y, int to_x, int to_y) { return session.drag(from_x, from_y, to_x, to_y); },
      .resize = [&](int width, int height) { return session.resize_window(width, height); },
      .daemon = &session.daemon(),
      .keep = [&](const QImage& shot) { return kept + (shot.save(QString::fromStdString(kept)) ? "" : " (not saved)"); },
  };
  std::size_t identity_opened = 0;
  testing::side_panels_beside_the_settings_page(driver, GetParam(), identity_opened);
  EXPECT_TRUE(session.wait_for_request("GetDeviceIdentitySettings", identity_opened));
}

INSTANTIATE_TEST_SUITE_P(Parts, LayoutSidePanels,
                         ::testing::ValuesIn(testing::side_panels_parts),
                         [](const auto& info) { return testing::side_panels_part_name(info.param); });

// With the logs panel open the grid has the page's width left beside it: two columns of the five
// tiles, centred there, and no tile under the panel.
TEST(LayoutEndToEnd, TheGridCountsItsColumnsInTheWidthTheLogsPanelLeaves) {
  LauncherSession session(five_apps());
  ASSERT_TRUE(session.launch({"--show-copy-bundle-path"})) << session.output();
  // The first tile's icon (left of its letter), five columns without the panel.
  ASSERT_TRUE(eventually([&] { return icon_at(session, 288 + (int(window_width) - 288 - 828) / 2 + 22 + 12, 160); }));
  ASSERT_TRUE(session.click(rail_x, report_problem_y));
  ASSERT_TRUE(session.wait_for_request("GetLogs"));
  ASSERT_TRUE(session.wait_for_pixel(int(window_width) - 100, 50, logs_fill));
  // Two columns of 148 px tiles 22 px apart, centred in the page: the third tile starts the
  // second row, its icon 12 px down and 22 px in from the tile's edges (probed left of its letter).
  const int page = panel_left - 288;
  const int first_icon_x = 288 + (page - (2 * 148 + 22)) / 2 + 22;
  EXPECT_TRUE(eventually([&] { return icon_at(session, first_icon_x + 12, 84 + 24 + 210 + 52); }));
  EXPECT_TRUE(eventually([&] { return !icon_at(session, panel_left - 10, 160); }));
}

// The toolbar at sizes down to a window of 360 px, with and without the logs panel: the search box
// from the page's padding and the Install button at the other (down to its icon where the two do
// not fit, then the padding down to 12 px where the box would keep less than 60 px of text area)
// stand side by side, 16 px apart, and the placeholder stays inside the box's text area, cut short
// where the area is short: it never runs on across the box's edge under the button. The page
// keeps its narrowest, 202 px: the rail gives way for it down to its least, and beside the logs
// panel (a page of 191 px at 960 px) the panel covers its right edge, short of the button.
TEST(LayoutEndToEnd, TheToolbarsPartsNeverOverlapAtAnySize) {
  LauncherSession session(five_apps());
  ASSERT_TRUE(session.launch({"--show-copy-bundle-path"})) << session.output();
  const auto window = session.window();
  ASSERT_TRUE(window);
  struct Size {
    bool logs;
    int width, height;
  };
  // Beside the logs panel first, opened at the window's first size; then without it.
  const Size sizes[] = {{true, int(window_width), int(window_height)}, {true, 1000, 500}, {true, 1000, 460},
                        {true, 960, 460}, {false, 960, 460}, {false, 1000, 800}, {false, 560, 460},
                        {false, 480, 460}, {false, 420, 460}, {false, 360, 460}};
  const std::string kept = std::string(KORVO_BINARY_DIR) + "/test-screens/apps-toolbar.png";
  std::filesystem::create_directories(std::string(KORVO_BINARY_DIR) + "/test-screens");
  // Along the toolbar's middle the button's fill; above the text, the box's straight sides.
  constexpr int middle = 24 + 22, above_text = 24 + 12, field_border = 0x2A2E36;
  const auto accent = [](std::uint32_t rgb) { return (rgb & 0xFF) > 200 && (rgb >> 16) < 120; };
  // Text and glyphs: light grey and white, where the fills and borders are all darker.
  const auto ink = [](std::uint32_t rgb) { return std::min({rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF}) > 0x48; };
  ASSERT_TRUE(session.click(rail_x, report_problem_y));
  ASSERT_TRUE(session.wait_for_request("GetLogs"));
  bool logs_open = true;
  int width = int(window_width);
  for (const Size size : sizes) {
    SCOPED_TRACE(fmt::format("{} x {}{}", size.width, size.height, size.logs ? " beside the logs panel" : ""));
    // The panel's close button, 12 px in from its top right corner, on the window as last drawn.
    if (!size.logs && logs_open) {
      ASSERT_TRUE(session.click(width - 12 - 17, 12 + 17));
      logs_open = false;
    }
    ASSERT_TRUE(session.resize_window(size.width, size.height));
    width = size.width;
    const int page_right = size.width - (size.logs ? 481 : 0);
    // The rail at its full 288 px while the page keeps its 202 px and the panel its 481, else
    // narrower, down to 216; the page's narrowest under the panel; the toolbar's padding.
    const int rail = std::clamp(size.width - std::max(202, size.logs ? 481 : 0), 216, 288);
    const int toolbar = std::max(page_right - rail, std::min(202, size.width - rail));
    const bool compact = toolbar < 2 * 32 + 58 + 60 + 16 + 132;
    const int padding = std::clamp((toolbar - 58 - 60 - 16 - (compact ? 44 : 132)) / 2, 12, 32);
    const int box_left = rail + padding;
    // Once the window is drawn at its new size: the button's fill ends at the page's padding.
    std::vector<std::uint32_t> screen;
    int screen_width = 0, screen_height = 0;
    const auto at = [&](int x, int y) { return screen[std::size_t(y) * std::size_t(screen_width) + std::size_t(x)]; };
    int install_left = 0, install_right = 0;
    const auto install_placed = [&] {
      screen = session.display().x11().screenshot(screen_width, screen_height);
      if (screen_width < page_right) return false;
      install_left = install_right = 0;
      for (int x = box_left; x < page_right; ++x)
        if (accent(at(x, middle))) {
          if (install_left == 0) install_left = x;
          install_right = x;
        }
      return install_right == rail + toolbar - padding - 1 &&
             std::abs(install_right - install_left + 1 - (compact ? 44 : 132)) <= 2;
    };
    ASSERT_TRUE(eventually(install_placed)) << kept << ": " << session.screenshot(kept) << " " << install_left << ".."
                                            << install_right;
    // The box's right side, 16 px before the button.
    int box_right = 0;
    for (int x = box_left; x < install_left; ++x)
      if (at(x, above_text) == field_border) box_right = x;
    EXPECT_EQ(at(box_left, above_text), std::uint32_t(field_border));
    EXPECT_EQ(box_right, install_left - 17);
    // No ink from the text area's end (14 px inside the box's side) to the button, and the
    // placeholder in the area where it has room for a few letters.
    int stray = 0, placeholder = 0;
    for (int y = 24 + 2; y < middle + 20; ++y) {
      for (int x = box_right - 12; x < install_left; ++x) stray += ink(at(x, y)) ? 1 : 0;
      for (int x = box_left + 44; x < box_right - 13; ++x) placeholder += ink(at(x, y)) ? 1 : 0;
    }
    EXPECT_EQ(stray, 0) << kept << ": " << session.screenshot(kept);
    if (box_right - 13 - (box_left + 44) >= 40) {
      EXPECT_GT(placeholder, 20) << kept << ": " << session.screenshot(kept);
    }
  }
}

// At 1000 px the logs panel leaves the App Stores page less than its narrowest: the page keeps
// that width and the panel covers its right part, so the store's Install button stands clear of
// its name, which keeps at least its least (56 px) and the 16 px before the button, and the panel
// is whole with its buttons. Squeezed into the 231 px left, the button covered the name.
TEST(LayoutEndToEnd, AtAThousandPixelsTheLogsPanelCoversTheStoresPageRatherThanSqueezeIt) {
  LauncherSession session(five_apps_a_store_an_extension_and_a_log());
  ASSERT_TRUE(session.launch({"--show-copy-bundle-path"})) << session.output();
  ASSERT_TRUE(session.resize_window(1000, int(window_height)));
  ASSERT_TRUE(session.click(rail_x, report_problem_y));
  ASSERT_TRUE(session.wait_for_request("GetLogs"));
  ASSERT_TRUE(session.click(rail_x, 153));
  ASSERT_TRUE(session.wait_for_request("ListAppStores"));
  const testing::LogsPanelPlaces panel{1000};
  const std::string kept = std::string(KORVO_BINARY_DIR) + "/test-screens/stores-1000-beside-logs.png";
  std::filesystem::create_directories(std::string(KORVO_BINARY_DIR) + "/test-screens");
  // Along the card's middle: the name's first letter after the 58 px icon, the Install button's
  // fill right of it.
  const int name_left = 288 + 32 + 16 + 58 + 16, middle = 128, name_y = 118;
  const auto accent = [](QRgb rgb) { return qBlue(rgb) > 200 && qRed(rgb) < 120; };
  const auto light = [](QRgb rgb) { return std::min({qRed(rgb), qGreen(rgb), qBlue(rgb)}) > 200; };
  QImage shot;
  int install_left = 0, name_right = 0;
  EXPECT_TRUE(eventually([&] {
    shot = session.screen();
    if (shot.isNull() || !testing::glyph_drawn(shot, panel.close_button()) ||
        !testing::glyph_drawn(shot, panel.copy_button()))
      return false;
    install_left = name_right = 0;
    for (int x = name_left; x < 1000 - 481 && install_left == 0; ++x)
      if (accent(shot.pixel(x, middle))) install_left = x;
    for (int x = name_left; x < (install_left == 0 ? 1000 - 481 : install_left); ++x)
      if (light(shot.pixel(x, name_y))) name_right = x;
    return install_left != 0 && name_right != 0;
  })) << kept << ": " << shot.save(QString::fromStdString(kept));
  shot.save(QString::fromStdString(kept));
  EXPECT_GE(install_left, name_left + 56 + 16) << kept;
  EXPECT_GE(name_right - name_left, 30) << kept;
}

// Beside the logs panel a store's and an extension's cards are 351 px wide: the controls take
// what they need, the store's name is whole, and the extension's delete button stays inside its
// card, the name elided before it.
TEST(LayoutEndToEnd, StoreAndExtensionRowsKeepTheirNamesAndButtonsBesideTheLogsPanel) {
  LauncherSession session(five_apps_a_store_an_extension_and_a_log(true));
  ASSERT_TRUE(session.launch({"--show-copy-bundle-path"})) << session.output();
  ASSERT_TRUE(session.click(rail_x, report_problem_y));
  ASSERT_TRUE(session.wait_for_request("GetLogs"));
  ASSERT_TRUE(session.wait_for_pixel(int(window_width) - 100, 50, logs_fill));
  // The page's column: 32 px in from the page's edges; the first card from 84 to 172.
  const int card_left = 288 + 32, card_right = panel_left - 32, row_y = 128, name_y = 118;
  // The ink of one line across the card: the leftmost and rightmost pixel the test takes.
  const auto span = [&](int y, auto&& ink) {
    int left = 0, right = 0;
    for (int x = card_left; x < panel_left; ++x)
      if (ink(session.pixel(x, y).value_or(0))) {
        if (left == 0) left = x;
        right = x;
      }
    return std::pair(left, right);
  };
  const auto light = [](std::uint32_t rgb) { return std::min({rgb >> 16 & 0xff, rgb >> 8 & 0xff, rgb & 0xff}) > 200; };
  const auto danger = [](std::uint32_t rgb) { return (rgb >> 16 & 0xff) > 170 && (rgb >> 8 & 0xff) < 140; };

  ASSERT_TRUE(session.click(rail_x, 153));
  ASSERT_TRUE(session.wait_for_request("ListAppStores"));
  // "Aurora Store" after its 58 px icon: about 100 px of ink, where a reserved 190 px control
  // column left it 39 and an ellipsis.
  EXPECT_TRUE(eventually([&] {
    const auto [left, right] = span(name_y, light);
    return left > card_left + 16 + 58 && right - left > 90;
  }));
  ASSERT_TRUE(session.click(rail_x, 205));
  ASSERT_TRUE(session.wait_for_request("ListExtensions"));
  // The delete glyph, red, left of the card's right padding, wherever the card stands under the
  // header (its subtitle wraps beside the Install button here).
  EXPECT_TRUE(eventually([&] {
    bool seen = false;
    for (int y = row_y - 20; y < row_y + 60; y += 2) {
      const auto [left, right] = span(y, danger);
      if (left != 0 && right >= card_right - 16) return false;
      seen = seen || left != 0;
    }
    return seen;
  }));
}


// Beside the logs panel the Extensions page's header has 352 px: the subtitle, "System modules
// that add features to your device", goes on under the title in as many lines as it needs, all
// of it left of the Install button with the header's 16 px between them; drawn on one line it ran
// on under the button.
TEST(LayoutEndToEnd, TheExtensionsSubtitleStaysClearOfItsInstallButtonBesideTheLogsPanel) {
  auto inventory = five_apps();
  inventory.modules = korvo::testing::ModuleStore{};
  LauncherSession session(inventory);
  ASSERT_TRUE(session.launch({"--show-copy-bundle-path"})) << session.output();
  ASSERT_TRUE(session.click(rail_x, report_problem_y));
  ASSERT_TRUE(session.wait_for_request("GetLogs"));
  ASSERT_TRUE(session.wait_for_pixel(int(window_width) - 100, 50, logs_fill));
  ASSERT_TRUE(session.click(rail_x, 205));
  ASSERT_TRUE(session.wait_for_request("ListExtensions"));
  const int header_left = 288 + 32, header_right = panel_left - 32;
  korvo::testing::TempDir dir;
  const std::string path = dir.str() + "/screen.png";
  const std::string kept = std::string(KORVO_BINARY_DIR) + "/test-screens/extensions-header-beside-logs.png";
  std::filesystem::create_directories(std::string(KORVO_BINARY_DIR) + "/test-screens");
  // The Install button: the run of its fill left of the header's right edge, on the title's row,
  // once the page is the Extensions page: its title's white glyphs where the Apps page has its
  // search box, whose placeholder is grey, beside an Install button of its own.
  QImage shot;
  int button_left = 0;
  const auto page = [](QColor c) { return std::abs(c.red() - 0x14) <= 3 && std::abs(c.green() - 0x16) <= 3 && std::abs(c.blue() - 0x1b) <= 3; };
  const auto titled = [&] {
    for (int y = 28; y < 50; ++y)
      for (int x = header_left; x < header_left + 120; ++x)
        if (qGray(shot.pixel(x, y)) > 200) return true;
    return false;
  };
  ASSERT_TRUE(eventually([&] {
    if (!session.screenshot(path)) return false;
    shot = QImage(QString::fromStdString(path));
    if (shot.isNull() || !titled()) return false;
    button_left = header_right;
    while (button_left > header_left && !page(shot.pixelColor(button_left - 1, 47))) --button_left;
    return button_left < header_right - 60;
  })) << kept;
  shot.save(QString::fromStdString(kept));
  // The subtitle's glyphs: grey ink on the page below the title, 24 + 30 px down to the first card.
  int last_line = 0, rightmost = 0;
  for (int y = 24 + 30; y < 24 + 90; ++y)
    for (int x = header_left; x < button_left; ++x)
      if (qGray(shot.pixel(x, y)) > 70 && !page(shot.pixelColor(x, y))) {
        last_line = y;
        rightmost = std::max(rightmost, x);
      }
  EXPECT_LT(rightmost, button_left - 12) << kept;
  // More than one line of it: the whole text, wrapped.
  EXPECT_GT(last_line, 24 + 30 + 20) << kept;
}

}  // namespace
}  // namespace korvo::launcher
