#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "desktop_setup.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "launcher_fixture.hpp"
#include "search_box_table.hpp"

namespace korvo::launcher {
namespace {

using testing::eventually;
using testing::LauncherSession;

constexpr std::uint32_t window_background = 0x14161B;
constexpr std::uint32_t rail_fill = 0x181B21;
constexpr std::uint32_t rail_border = 0x21242C;
constexpr std::uint32_t accent = 0x3EA6FF;
constexpr std::uint32_t logs_fill = 0x181B21;

// The window the launcher fits to the fixture's 1280 × 800 screen, from its top left corner.
const auto [window_width, window_height] = desktop_window_size(1280, 800, 1);
const int bar_top = int(window_height) - 46;

// Channels apart by at most `tolerance` (the renderers may smooth a colour by a step).
bool near(std::uint32_t a, std::uint32_t b, int tolerance = 2) {
  for (int shift : {0, 8, 16})
    if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > tolerance) return false;
  return true;
}

struct Screen {
  std::vector<std::uint32_t> pixels;
  int width = 0, height = 0;
  std::uint32_t at(int x, int y) const { return pixels[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
};

Screen grab(LauncherSession& session) {
  Screen screen;
  screen.pixels = session.display().x11().screenshot(screen.width, screen.height);
  return screen;
}

// What the user sees of the shell at start: the rail in its own colour with its right border and
// the logo's bands, the Quit button's rest look, and the main hint bar's three desktop hints over
// its rule, without the hold hint.
TEST(ShellEndToEnd, TheRailAndTheMainHintBarOnTheScreen) {
  LauncherSession session;
  ASSERT_TRUE(session.launch()) << session.output();
  const int w = int(window_width), h = int(window_height);
  // The rail's flexible gap and the window's last corner, once the fitted frame is on the screen.
  ASSERT_TRUE(session.wait_for_pixel(150, 400, rail_fill));
  ASSERT_TRUE(session.wait_for_pixel(w - 1, h - 1, window_background));
  const Screen screen = grab(session);
  ASSERT_EQ(std::pair(screen.width, screen.height), std::pair(1280, 800));

  for (const auto& [x, y] : {std::pair{2, 400}, std::pair{150, 300}, std::pair{286, 500}})
    EXPECT_EQ(screen.at(x, y), rail_fill) << x << "," << y;
  for (int y : {0, 400, h - 1}) EXPECT_EQ(screen.at(287, y), rail_border) << y;
  // The page's corner, beyond the focused tile's glow.
  EXPECT_EQ(screen.at(w - 10, h - 60), window_background);

  // The logo, 34 px at (16, 22): its corners show the rail, its first and last bands inside.
  for (const auto& [x, y] : {std::pair{16, 22}, std::pair{49, 22}, std::pair{16, 55}, std::pair{49, 55}})
    EXPECT_TRUE(near(screen.at(x, y), rail_fill)) << x << "," << y << " " << std::hex << screen.at(x, y);
  EXPECT_TRUE(near(screen.at(33, 23), 0x37C2FD)) << std::hex << screen.at(33, 23);
  EXPECT_TRUE(near(screen.at(33, 54), 0x006EDD)) << std::hex << screen.at(33, 54);

  // "Quit", 46 px high above the rail's 22 px bottom padding: its fill and its 1 px border.
  EXPECT_EQ(screen.at(150, h - 45), 0x1F2228u);
  EXPECT_EQ(screen.at(16, h - 45), 0x2C313Au);

  // The bar's 1 px rule across the content column, 46 px above the window's bottom.
  for (int x : {288, 700, w - 1}) EXPECT_EQ(screen.at(x, bar_top), 0x20232Bu) << x;
  EXPECT_EQ(screen.at(700, bar_top - 1), window_background);
  EXPECT_EQ(screen.at(700, bar_top + 1), window_background);

  // Along the pills' middle line: the accent "L", the gold "R", the neutral "Esc", in this order,
  // each with its label's text after it.
  const int middle = bar_top + 23;
  struct Run {
    std::uint32_t colour;
    int first = -1, last = -1;
  };
  std::vector<Run> pills = {{accent}, {0xE0B24D}, {0x3D434E}};
  std::size_t next = 0;
  for (int x = 288; x < w && next < pills.size(); ++x) {
    if (screen.at(x, middle) == pills[next].colour) {
      if (pills[next].first < 0) pills[next].first = x;
      pills[next].last = x;
    } else if (pills[next].first >= 0 && x - pills[next].last > 24) {
      // Past the pill and its letters.
      ++next;
    }
  }
  ASSERT_EQ(next, pills.size());
  // The round pill's first column is smoothed.
  EXPECT_LE(std::abs(pills[0].first - (288 + 32)), 1) << pills[0].first;
  const auto text_pixels = [&](int from, int to) {
    int count = 0;
    for (int y = bar_top + 14; y < bar_top + 32; ++y)
      for (int x = from; x < to; ++x) count += screen.at(x, y) != window_background ? 1 : 0;
    return count;
  };
  EXPECT_GT(text_pixels(pills[0].last + 8, pills[1].first - 10), 20);
  EXPECT_GT(text_pixels(pills[1].last + 8, pills[2].first - 10), 20);
  EXPECT_GT(text_pixels(pills[2].last + 8, pills[2].last + 40), 20);
  // No hold hint: the bar's far end is empty.
  EXPECT_EQ(text_pixels(pills[2].last + 50, w), 0);
}

// Keys only: from the rail, Down five times reaches "Quit" (its border turns to the accent) and
// Return shuts the stack down; the daemon's answer ends the launcher cleanly.
TEST(ShellEndToEnd, DownToQuitAndReturnShutsTheStackDown) {
  // No apps: the focus stays on the rail.
  LauncherSession session(korvo::testing::DaemonInventory{});
  ASSERT_TRUE(session.launch()) << session.output();
  ASSERT_TRUE(session.wait_for_request("ListInstalledApps"));
  // The window takes the keyboard where the pointer clicked; the page area gives it to the shell.
  ASSERT_TRUE(session.click(700, 400));
  ASSERT_TRUE(session.wait_for_pixel(16, 101, accent));
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(session.key("Down"));
  ASSERT_TRUE(session.wait_for_pixel(16, int(window_height) - 45, accent));
  EXPECT_EQ(session.request_count("Shutdown"), 0u);
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.wait_for_request("Shutdown")) << session.output();
  const int status = session.launcher().wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status << "\n" << session.output();
}

// The window keeps the size it has through every page and panel: the one fitted to the screen,
// and then one the user gives it. A window too narrow for one column lets the tile block be
// scrolled sideways to its far edge.
TEST(ShellEndToEnd, TheWindowKeepsItsSizeAcrossPagesAndPanels) {
  LauncherSession session;
  ASSERT_TRUE(session.launch()) << session.output();
  const auto window = session.window();
  ASSERT_TRUE(window);
  const auto saved = [&](const std::string& name) {
    std::filesystem::create_directories(KORVO_BINARY_DIR "/test-screens");
    const std::string path = KORVO_BINARY_DIR "/test-screens/" + name;
    session.screenshot(path);
    return path;
  };
  const auto size = [&] {
    const auto geometry = session.display().x11().geometry(*window);
    return geometry ? std::pair(geometry->width, geometry->height) : std::pair(0, 0);
  };
  const std::pair<int, int> fitted{int(window_width), int(window_height)};
  ASSERT_TRUE(eventually([&] { return size() == fitted; })) << size().first << "x" << size().second;
  ASSERT_TRUE(session.wait_for_request("ListInstalledApps"));

  // A rail entry is lit (its own fill) once its page is shown; the others take the rail's fill.
  constexpr int rail_x = 150;
  const int apps = 101, stores = 153, extensions = 205, settings = 257;
  ASSERT_TRUE(session.wait_for_pixel(rail_x, settings, rail_fill));
  const auto lit = session.pixel(rail_x, apps);
  ASSERT_TRUE(lit && *lit != rail_fill) << saved("rail.png");
  const auto show = [&](int entry) {
    EXPECT_TRUE(session.click(rail_x, entry));
    for (int other : {apps, stores, extensions, settings}) {
      if (other == entry) EXPECT_TRUE(session.wait_for_pixel(rail_x, entry, *lit)) << entry;
      else EXPECT_TRUE(session.wait_for_pixel(rail_x, other, rail_fill)) << other;
    }
  };
  // Every page, the logs panel ("Report a problem") over one, and back to the Apps page.
  const auto tour = [&](std::pair<int, int> kept) {
    for (int entry : {stores, extensions, settings, apps}) {
      show(entry);
      EXPECT_EQ(size(), kept) << entry;
    }
    const std::size_t logs = session.request_count("GetLogs");
    const int h = kept.second;
    ASSERT_TRUE(session.click(rail_x, h - 97));
    ASSERT_TRUE(session.wait_for_request("GetLogs", logs + 1));
    show(stores);
    EXPECT_EQ(size(), kept);
    show(apps);
    EXPECT_EQ(size(), kept);
    // Its header at the window's right, closed by its own button 12 px in from the corner.
    const int w = kept.first;
    ASSERT_TRUE(session.wait_for_pixel(w - 100, 50, logs_fill));
    ASSERT_TRUE(session.click(w - 29, 29));
    ASSERT_TRUE(eventually([&] { return session.pixel(w - 100, 50) != logs_fill; }));
    EXPECT_EQ(size(), kept);
  };
  tour(fitted);
  ASSERT_TRUE(session.resize_window(1000, 650));
  ASSERT_TRUE(eventually([&] { return size() == std::pair(1000, 650); }));
  tour({1000, 650});

  // Too narrow for one column, even with the rail at its least: the block starts at the page's
  // left edge, its tile's left margin (22 px before the icon) in view, and scrolling sideways
  // brings the icon's right end to the page's right edge, its right margin with it.
  const int narrow = 340;
  ASSERT_TRUE(session.resize_window(narrow, 650));
  ASSERT_TRUE(eventually([&] { return size() == std::pair(narrow, 650); }));
  // Once drawn at that size: the rail at its least, the frame before had it at its full width.
  int page_left = 0;
  ASSERT_TRUE(eventually([&] {
    for (page_left = 1; page_left < narrow; ++page_left)
      if (session.pixel(page_left - 1, 400) == rail_border) return page_left == 216;
    return false;
  })) << page_left << " " << saved("narrow-rail.png");
  ASSERT_LT(narrow - page_left, 148) << page_left;
  ASSERT_GT(narrow - page_left, 60) << page_left;
  const int icon_y = 160;
  const auto icon_at = [&](int x) {
    const std::uint32_t rgb = session.pixel(x, icon_y).value_or(0);
    return int(rgb & 0xFF) > int((rgb >> 16) & 0xFF) + 120;
  };
  ASSERT_TRUE(eventually([&] { return icon_at(page_left + 30); })) << saved("narrow.png");
  EXPECT_FALSE(icon_at(page_left + 8)) << saved("narrow.png");
  for (int step = 0; step < 12; ++step) ASSERT_TRUE(session.click(page_left + 30, 400, 7));
  EXPECT_TRUE(eventually([&] { return icon_at(narrow - 30) && !icon_at(narrow - 8); })) << saved("narrow-scrolled.png");
  for (int step = 0; step < 12; ++step) ASSERT_TRUE(session.click(page_left + 30, 400, 6));
  EXPECT_TRUE(eventually([&] { return icon_at(page_left + 30) && !icon_at(page_left + 8); }))
      << saved("narrow-back.png");
}

// Down after a click in the search box, or typing there, goes to the results and Return opens
// the one result, in windows down to 360 px too; no rail entry runs (search_box_table.hpp): with
// the demo's diagnostic entries on the rail and without them, the fake clipboard program (xclip)
// first on the search path.
class SearchBoxEndToEnd : public ::testing::TestWithParam<bool> {};

TEST_P(SearchBoxEndToEnd, DownAfterTheSearchOpensTheResultAndRunsNoRailEntry) {
  const bool diagnostics = GetParam();
  korvo::testing::TempDir dir;
  LauncherSession session;
  const testing::Env env = {{"PATH", std::string(KORVO_SOURCE_DIR) + "/tests/fakes:/usr/bin:/bin"},
                            {"KORVO_FAKE_CLIPBOARD", dir / "clipboard"},
                            {"KORVO_DIAGNOSTICS_DIR", dir / "bundle"}};
  ASSERT_TRUE(session.launch(diagnostics ? std::vector<std::string>{"--show-copy-bundle-path"} : std::vector<std::string>{},
                             env))
      << session.output();
  const std::string kept = std::string(KORVO_BINARY_DIR) + "/test-screens/search-x11" +
                           (diagnostics ? "-diagnostics" : "") + ".png";
  std::filesystem::create_directories(std::string(KORVO_BINARY_DIR) + "/test-screens");
  testing::SearchDriver driver{
      .width = int(window_width),
      // The window: up to the first column from the right that is not the black root.
      .screen =
          [&] {
            const QImage shot = session.screen();
            int width = shot.width();
            while (width > 1 && (shot.pixel(width - 1, 300) & 0xFFFFFF) == 0) --width;
            return shot.isNull() ? shot : shot.copy(0, 0, width, shot.height());
          },
      .click = [&](int x, int y) { return session.click(x, y); },
      .resize = [&](int width) { return session.resize_window(width, int(window_height)); },
      .key = [&](const std::string& name) { return session.key(name); },
      .type = [&](const std::string& text) { return session.type(text); },
      .copied = [&] { return std::filesystem::exists(dir / "clipboard"); },
      .daemon = &session.daemon(),
      .keep = [&](const QImage& shot) { return kept + (shot.save(QString::fromStdString(kept)) ? "" : " (not saved)"); },
  };
  testing::down_from_the_search_box_opens_the_result(driver);
}

INSTANTIATE_TEST_SUITE_P(Rail, SearchBoxEndToEnd, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithTheDiagnosticEntries" : "WithoutThem"; });

}  // namespace
}  // namespace korvo::launcher
