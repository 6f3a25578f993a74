#include <gtest/gtest.h>

#include <signal.h>

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "desktop_setup.hpp"
#include "diagnostics.hpp"
#include "korvo/support/file.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "launcher_fixture.hpp"
#include "logs_panel_places.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
using testing::admin_payloads;
using testing::LauncherSession;
using testing::eventually;

// No apps: the keyboard stays on the rail's first entry.
korvo::testing::DaemonInventory settings_inventory() {
  korvo::testing::DaemonInventory inventory = korvo::testing::demo_inventory();
  inventory.installed_apps.clear();
  inventory.running_apps.clear();
  inventory.sessions.clear();
  inventory.answers["GetAudioDiagnosticsSettings"] = p::response::AudioDiagnosticsSettings{true, true};
  inventory.answers["SetAudioDiagnosticsSettings"] = p::response::AudioDiagnosticsSettings{false, true};
  inventory.answers["GetGraphicsDiagnosticsSettings"] = p::response::GraphicsDiagnosticsSettings{false, false};
  inventory.answers["SetGraphicsDiagnosticsSettings"] = p::response::GraphicsDiagnosticsSettings{true, false};
  inventory.answers["GetLogs"] = p::response::Logs{std::vector<p::LogRecord>{
      {.timestamp_ms = 3'723'004, .source = "system", .level = p::LogLevel::Warn, .message = "Start proc", .pid = 412,
       .tid = 7, .tag = "ActivityManager"}}};
  return inventory;
}

// The launcher with the diagnostic entries, the fake clipboard program (on X11, xclip) and
// xdg-open first on its search path, both recording into the case's directory.
struct SettingsCase : ::testing::Test {
  SettingsCase() : session(settings_inventory()) {}

  bool launch(testing::Env extra = {}) {
    testing::Env env = {{"PATH", std::string(KORVO_SOURCE_DIR) + "/tests/fakes:/usr/bin:/bin"},
                        {"KORVO_FAKE_CALLS", dir / "calls"},
                        {"KORVO_FAKE_CLIPBOARD", dir / "clipboard"},
                        {"KORVO_FAKE_WL_COPY_PID", dir / "wl-copy.pid"},
                        {"KORVO_DIAGNOSTICS_DIR", bundle}};
    for (auto& [name, value] : extra) env[name] = std::move(value);
    return session.launch({"--show-copy-bundle-path"}, env);
  }
  std::string file(const char* name) const { return read_file(dir / name).value_or(""); }
  // Where a case keeps a screenshot under the build folder, for a look at what the user saw.
  static std::string kept_screen(const std::string& name) {
    const std::string shots = std::string(KORVO_BINARY_DIR) + "/test-screens";
    std::filesystem::create_directories(shots);
    return shots + "/" + name;
  }
  // The key pressed, and then until one more of its calls is recorded. The launcher meets its
  // keys in order and starts each one's program as it meets it, so a program the keys before it
  // started has been recorded by then.
  // The daemon answers the archive request with this archive and warning count.
  void answer_archive_with(const std::string& path, std::uint32_t warnings = 0) {
    auto inventory = settings_inventory();
    inventory.answers["CreateDiagnosticArchive"] = p::response::DiagnosticArchiveCreated{path, warnings};
    session.daemon().set_inventory(std::move(inventory));
  }
  // "Create diagnostic archive" from the rail, until the daemon is asked.
  bool ask_for_archive() {
    keys("Down", 5);
    session.key("Return");
    return session.wait_for_request("CreateDiagnosticArchive");
  }
  bool barrier(const std::string& key, const std::string& call) {
    const auto count = [&] {
      const std::string calls = file("calls");
      std::size_t found = 0;
      for (std::size_t at = calls.find(call); at != std::string::npos; at = calls.find(call, at + call.size())) ++found;
      return found;
    };
    const std::size_t before = count();
    return session.key(key) && eventually([&] { return count() > before; });
  }
  void keys(const std::string& key, int times) {
    for (int i = 0; i < times; ++i) session.key(key);
  }
  // The launcher on the demo's daemon, and Return on the rail's entry `entry`: the demo has apps,
  // so the keys start in the grid, and Left from its first tile goes to the rail.
  bool open_in_the_demo(int entry) {
    session.daemon().set_inventory(korvo::testing::demo_program_inventory());
    if (!launch() || !session.wait_for_tile_focus(3)) return false;
    session.key("Left");
    keys("Down", entry);
    return session.key("Return");
  }
  // The header card's left edge, the rows' too, once the page is drawn: its top border (#242832),
  // 24 below the top, starts 18 px in from it, past its corner.
  std::optional<int> header_card_left() {
    std::optional<int> left;
    eventually([&] {
      const QImage shot = session.screen();
      for (int x = 288; x < shot.width() && !left; ++x)
        if ((shot.pixel(x, 24) & 0xFFFFFF) == 0x242832) left = x - 18;
      return left.has_value();
    });
    return left;
  }
  // Return toggles a switch once it is loaded with nothing in flight, when its row, focused, is
  // drawn at full strength: its 2 px border in the accent, #3EA6FF (less, under the row's 0.65
  // while it waits). The rows' left edge is the header card's, `left`; a spot on the row's edge.
  bool switch_row_ready(int left, int y) {
    return eventually([&] {
      for (int x : {left, left + 1}) {
        const int rgb = int(session.pixel(x, y).value_or(0));
        if (std::abs((rgb >> 16 & 0xff) - 0x3e) <= 8 && std::abs((rgb >> 8 & 0xff) - 0xa6) <= 8 && (rgb & 0xff) >= 0xf4)
          return true;
      }
      return false;
    });
  }

  korvo::testing::TempDir dir;
  LauncherSession session;
  const std::string bundle = "/var/tmp/korvo bundle/2026-12-27";
};

// The line under the archive's path, once the archive dialog shows its buttons (below).
std::optional<std::vector<std::uint32_t>> archive_detail_line(LauncherSession& session);

// Where the settings page's two switch rows have a spot on their left edges.
constexpr int audio_row_y = 500, graphics_row_y = 620;

// Rail entries with the diagnostic actions: 3 Settings, 4 Copy bundle path, 5 Create diagnostic
// archive, 6 Report a problem.
TEST_F(SettingsCase, TheSwitchesLoadOnOpeningAndEachReturnAsksForTheOppositeOfTheStoredValue) {
  ASSERT_TRUE(launch()) << session.output();
  keys("Down", 3);
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("GetAudioDiagnosticsSettings"));
  ASSERT_TRUE(session.wait_for_request("GetGraphicsDiagnosticsSettings"));
  // The page as drawn: the header card, 24 below the top, is found by its top border (#242832,
  // straight between its 18 px corners). Its tint runs at 160 degrees, so its top edge fades from
  // left to right, and the logo's blue glow (the logo 22 in) falls off smoothly under the logo.
  // All of it is read from one screenshot, one frame: pixels read one by one can span the page's
  // first frames and find the card's edge where none of them has it.
  std::vector<std::uint32_t> screen;
  int screen_width = 0;
  const auto at = [&](int x, int y) { return screen[std::size_t(y) * std::size_t(screen_width) + std::size_t(x)]; };
  const auto blue = [&](int x, int y) { return int(at(x, y) & 0xff); };
  int left = 0, right = 0;
  const auto find_card = [&] {
    left = right = 0;
    int screen_height = 0;
    screen = session.display().x11().screenshot(screen_width, screen_height);
    if (screen.empty()) return false;
    for (int x = 288; x < screen_width; ++x)
      if (at(x, 24) == 0x242832) {
        if (left == 0) left = x - 18;
        right = x + 19;
      }
    return right - left > 400;
  };
  const auto glow = [&] {
    std::vector<int> values;
    for (int y = 24 + 22 + 64 + 1; y < 24 + 22 + 64 + 12; ++y) values.push_back(blue(left + 22 + 32, y));
    return values;
  };
  // Once the page is drawn whole: the card, its tint and the glow under the logo.
  ASSERT_TRUE(eventually([&] {
    if (!find_card()) return false;
    const std::vector<int> under_logo = glow();
    return blue(left + 30, 28) > blue(right - 30, 28) + 4 && under_logo.front() > under_logo.back() + 4;
  })) << left << ".." << right;
  const std::string shots = std::string(KORVO_BINARY_DIR) + "/test-screens";
  std::filesystem::create_directories(shots);
  session.screenshot(shots + "/settings-page.png");
  const std::vector<int> falloff = glow();
  for (std::size_t i = 1; i < falloff.size(); ++i) EXPECT_LE(falloff[i], falloff[i - 1]) << i;
  const auto ready = [&](int y) { return switch_row_ready(left, y); };
  session.key("Right");
  const auto audio_sets = [&] { return admin_payloads<p::request::SetAudioDiagnosticsSettings>(session.daemon()); };
  ASSERT_TRUE(ready(audio_row_y)) << session.output() << " " << shots << "/settings-audio-row.png: "
                                           << session.screenshot(shots + "/settings-audio-row.png");
  session.key("Return");
  ASSERT_TRUE(eventually([&] { return !audio_sets().empty(); }));
  EXPECT_FALSE(audio_sets()[0].enabled);
  session.key("Down");
  const auto graphics_sets = [&] {
    return admin_payloads<p::request::SetGraphicsDiagnosticsSettings>(session.daemon());
  };
  ASSERT_TRUE(ready(graphics_row_y)) << session.output() << " " << shots << "/settings-graphics-row.png: "
                                           << session.screenshot(shots + "/settings-graphics-row.png");
  session.key("Return");
  ASSERT_TRUE(eventually([&] { return !graphics_sets().empty(); }));
  EXPECT_TRUE(graphics_sets()[0].enabled);

  // Settings again closes the page; opening it reloads both.
  session.key("Left");
  session.key("Return");
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("GetAudioDiagnosticsSettings", 2));
  ASSERT_TRUE(session.wait_for_request("GetGraphicsDiagnosticsSettings", 2));
}

// The contrast of two colours as the web's accessibility rules measure it, from 1 to 21.
double contrast(std::uint32_t a, std::uint32_t b) {
  const auto luminance = [](std::uint32_t rgb) {
    const auto linear = [](std::uint32_t channel) {
      const double c = channel / 255.0;
      return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16 & 0xff) + 0.7152 * linear(rgb >> 8 & 0xff) + 0.0722 * linear(rgb & 0xff);
  };
  const double first = luminance(a), second = luminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

// SYSTEM DEFAULTS' second row, "Graphics mode" over "Auto", only shows the mode: it takes no
// click, and both its texts read against its fill as the first row's do.
TEST_F(SettingsCase, TheDisabledGraphicsModeRowIsReadable) {
  ASSERT_TRUE(launch()) << session.output();
  keys("Down", 3);
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("GetAudioDiagnosticsSettings"));
  const std::string kept = kept_screen("settings-graphics-mode-row.png");
  // The page's column from the header card's top border, 24 below the top; the rows are the
  // 74 px cards under it, found by their top and bottom borders (#242832) right of their texts.
  int left = 0, right = 0;
  std::vector<int> row_tops;
  std::vector<std::uint32_t> screen;
  int width = 0, height = 0;
  const auto at = [&](int x, int y) { return screen[std::size_t(y) * std::size_t(width) + std::size_t(x)]; };
  ASSERT_TRUE(eventually([&] {
    screen = session.display().x11().screenshot(width, height);
    left = right = 0;
    for (int x = 288; x < width; ++x)
      if (at(x, 24) == 0x242832) {
        if (left == 0) left = x - 18;
        right = x + 19;
      }
    if (right - left < 400) return false;
    row_tops.clear();
    for (int y = 30; y + 73 < height; ++y)
      if (at(left + 300, y) == 0x242832 && at(left + 300, y + 73) == 0x242832) row_tops.push_back(y);
    return row_tops.size() >= 2;
  })) << kept << ": " << session.screenshot(kept);
  session.screenshot(kept);
  const int top = row_tops[1];
  const std::uint32_t fill = at(left + 300, top + 37);
  // The strongest ink of a text's band against the fill: its glyphs' own colour.
  const auto ink = [&](int from, int to) {
    double best = 1;
    for (int y = top + from; y < top + to; ++y)
      for (int x = left + 76; x < left + 76 + 160; ++x) best = std::max(best, contrast(at(x, y), fill));
    return best;
  };
  EXPECT_GE(ink(14, 36), 4.5) << "the title, " << kept;
  EXPECT_GE(ink(38, 60), 3.0) << "the value, " << kept;
  // The first row's fill, resting: a disabled row is no paler.
  EXPECT_LT(contrast(fill, at(left + 300, row_tops[0] + 37)), 1.1) << kept;
}

TEST_F(SettingsCase, ReportAProblemLoadsTheLogsAndReloadsThemWhileOpenAndTheBundlePathIsCopied) {
  ASSERT_TRUE(launch()) << session.output();
  keys("Down", 6);
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("GetLogs"));
  const auto asked = admin_payloads<p::request::GetLogs>(session.daemon());
  EXPECT_EQ(asked[0].max_count, 500u);
  EXPECT_EQ(asked[0].source_filter, std::nullopt);
  // The refresh every 3 seconds asks again while the panel is open.
  EXPECT_TRUE(session.wait_for_request("GetLogs", 2, std::chrono::seconds(8)));

  keys("Up", 2);
  session.key("Return");
  ASSERT_TRUE(eventually([&] { return file("clipboard") == bundle; }))
      << file("clipboard");
  EXPECT_EQ(file("calls"), "xclip\t-selection\tclipboard\n");
}

// The log text starts at the list area's top-left corner, right of the panel's grip and under its
// divider, with no inset of its own.
TEST_F(SettingsCase, TheLogTextStartsAtTheListAreasTopLeftCorner) {
  ASSERT_TRUE(launch()) << session.output();
  keys("Down", 6);
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("GetLogs"));
  const std::string kept = kept_screen("logs-panel-lines.png");
  const auto window = session.window();
  const auto geometry = window ? session.display().x11().geometry(*window) : std::nullopt;
  ASSERT_TRUE(geometry);
  // The panel's body, right of its 6 px grip; the session line above the divider at 83, the list
  // area under it.
  const int body = int(geometry->x + geometry->width) - 480 + 6, divider = 83;
  std::vector<std::uint32_t> screen;
  int width = 0, height = 0;
  const auto at = [&](int x, int y) { return screen[std::size_t(y) * std::size_t(width) + std::size_t(x)]; };
  // The leftmost pixel of text in the rows [from, to) of the panel's left half, and the topmost.
  const auto ink = [&](int from, int to) {
    QPoint first(body + 240, to);
    for (int y = from; y < to; ++y)
      for (int x = body; x < body + 240; ++x)
        if (std::min({at(x, y) >> 16 & 0xff, at(x, y) >> 8 & 0xff, at(x, y) & 0xff}) > 0x50) {
          first.setX(std::min(first.x(), x));
          first.setY(std::min(first.y(), y));
        }
    return first;
  };
  QPoint line, session_line;
  ASSERT_TRUE(eventually([&] {
    screen = session.display().x11().screenshot(width, height);
    line = ink(divider + 1, divider + 60);
    session_line = ink(divider - 30, divider);
    return line.x() < body + 240 && session_line.x() < body + 240;
  })) << kept << ": " << session.screenshot(kept);
  session.screenshot(kept);
  EXPECT_GE(session_line.x(), body + 16) << kept;
  // The first glyph's own side bearing and the line's ascent above the digits, no more.
  EXPECT_GE(line.x(), body) << kept;
  EXPECT_LE(line.x(), body + 2) << kept;
  EXPECT_GE(line.y(), divider + 1) << kept;
  EXPECT_LE(line.y(), divider + 1 + 5) << kept;
}

// On X11 the copy goes through xclip, which owns the display's clipboard: another client reads the
// path from it (wl-copy has no Wayland display to copy to here).
TEST_F(SettingsCase, OnX11ACopyReachesTheDisplaysClipboard) {
  ASSERT_TRUE(launch({{"PATH", "/usr/bin:/bin"}})) << session.output();
  keys("Down", 4);
  session.key("Return");
  const auto clipboard = [&] {
    return testing::run_capture("DISPLAY=" + session.display().name() + " xclip -o -selection clipboard 2>/dev/null");
  };
  EXPECT_TRUE(eventually([&] { return clipboard() == bundle; })) << clipboard() << session.output();
}

TEST_F(SettingsCase, TheArchivesPathGoesToTheClipboardOnSpaceAndItsDirectoryToXdgOpenOnReturn) {
  const std::string reports = dir / "Korvo Reports";
  ASSERT_TRUE(make_directories(reports));
  const std::string archive = reports + "/diag.zip";
  answer_archive_with(archive, 2);
  ASSERT_TRUE(launch()) << session.output();
  ASSERT_TRUE(ask_for_archive());
  // Space and Return act once the archive is ready: its buttons are drawn.
  ASSERT_TRUE(eventually([&] { return bool(archive_detail_line(session)); }));
  session.key("space");
  ASSERT_TRUE(eventually([&] { return file("clipboard") == archive; })) << file("calls");
  const std::string shots = std::string(KORVO_BINARY_DIR) + "/test-screens";
  std::filesystem::create_directories(shots);
  session.screenshot(shots + "/archive-dialog.png");
  const std::string copy = "xclip\t-selection\tclipboard\n", open = "xdg-open\t" + reports + "\n";
  session.key("Return");
  ASSERT_TRUE(eventually([&] { return file("calls").find("xdg-open") != std::string::npos; })) << file("calls");
  // Space once more copies again: once its call is in, whatever Return started is too.
  ASSERT_TRUE(barrier("space", copy));
  EXPECT_EQ(file("calls"), copy + open + copy);
  EXPECT_EQ(session.request_count("CreateDiagnosticArchive"), 1u);

  // Held past the server's auto-repeat delay, each key acts once: its repeats start nothing. The
  // other key, pressed after the release, is the barrier.
  struct Held {
    const char* key;
    const std::string& call;
    const char* other;
    const std::string& other_call;
  };
  for (const Held held : {Held{"Return", open, "space", copy}, Held{"space", copy, "Return", open}}) {
    const std::string before = file("calls");
    testing::run_capture("DISPLAY=" + session.display().name() + " xdotool keydown " + held.key + " sleep 1.2 keyup " +
                         held.key);
    ASSERT_TRUE(barrier(held.other, held.other_call)) << held.key;
    EXPECT_EQ(file("calls"), before + held.call + held.other_call) << held.key;
  }
}

// A clipboard program that leaves without reading more than a pipe holds: the launcher lives on,
// says the write failed and reaps the child.
TEST_F(SettingsCase, AClipboardProgramThatStopsReadingIsReapedAndTheLauncherLivesOn) {
  const std::string long_path = "/var/tmp/" + std::string(100 * 1024, 'x');
  ASSERT_TRUE(launch({{"KORVO_FAKE_WL_COPY_READ", "0"}, {"KORVO_DIAGNOSTICS_DIR", long_path}})) << session.output();
  keys("Down", 4);
  session.key("Return");
  ASSERT_TRUE(eventually([&] { return !file("wl-copy.pid").empty(); }));
  const pid_t child = std::stoi(file("wl-copy.pid"));
  EXPECT_TRUE(eventually([&] { return ::kill(child, 0) == -1 && errno == ESRCH; }));
  // Still answering: Report a problem reaches the daemon.
  keys("Down", 2);
  session.key("Return");
  EXPECT_TRUE(session.wait_for_request("GetLogs"));
  EXPECT_EQ(::kill(session.launcher().pid(), 0), 0);
}

// The archive dialog as the screen shows it: the window's horizontal centre and the top of the
// dialog's buttons, found by the "Open directory" fill left of the centre inside the window; no
// buttons while none is drawn there.
struct ArchiveDialogShot {
  std::vector<std::uint32_t> screen;
  int width = 0;
  int centre = 0;
  std::optional<int> buttons_top;
  std::uint32_t at(int x, int y) const { return screen[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  // Rows [from, to) across the card's content.
  std::vector<std::uint32_t> band(int from, int to) const {
    std::vector<std::uint32_t> pixels;
    for (int row = from; row < to; ++row)
      for (int x = centre - 238; x < centre + 238; ++x) pixels.push_back(at(x, row));
    return pixels;
  }
};

std::optional<ArchiveDialogShot> archive_dialog_shot(LauncherSession& session) {
  const auto window = session.window();
  const auto geometry = window ? session.display().x11().geometry(*window) : std::nullopt;
  if (!geometry) return std::nullopt;
  ArchiveDialogShot shot;
  int height = 0;
  shot.screen = session.display().x11().screenshot(shot.width, height);
  if (shot.screen.empty()) return std::nullopt;
  shot.centre = geometry->x + geometry->width / 2;
  const auto accent = [](std::uint32_t rgb) { return (rgb & 0xff) > 200 && (rgb >> 16) < 120; };
  // "Open directory" is filled with the accent from 200 to 90 left of the centre; a glyph's
  // coloured fringe in the path above can pass for the accent at one point, never along the run.
  const auto filled = [&](int y) {
    for (int x = shot.centre - 200; x <= shot.centre - 90; x += 5)
      if (!accent(shot.at(x, y))) return false;
    return true;
  };
  for (int y = std::max(geometry->y, 40); y < std::min(height, geometry->y + geometry->height); ++y)
    if (filled(y)) {
      shot.buttons_top = y;
      break;
    }
  return shot;
}

// The line under the archive's path: the band above the dialog's buttons.
std::optional<std::vector<std::uint32_t>> archive_detail_line(LauncherSession& session) {
  const auto shot = archive_dialog_shot(session);
  if (!shot || !shot->buttons_top) return std::nullopt;
  return shot->band(*shot->buttons_top - 30, *shot->buttons_top - 8);
}

bool holds_text(const std::vector<std::uint32_t>& band) {
  return std::ranges::any_of(band, [](std::uint32_t rgb) {
    return std::min({rgb >> 16 & 0xff, rgb >> 8 & 0xff, rgb & 0xff}) > 150;
  });
}

// The ready dialog once its path is laid out: the path's box ends 16 above the buttons, and its
// text reaches the box's foot. Wrapping a path of 70,000 characters is the slow part of a case.
std::optional<ArchiveDialogShot> archive_path_laid_out(LauncherSession& session) {
  std::optional<ArchiveDialogShot> shot;
  const bool laid_out = eventually(
      [&] {
        shot = archive_dialog_shot(session);
        return shot && shot->buttons_top && holds_text(shot->band(*shot->buttons_top - 32, *shot->buttons_top - 26));
      },
      std::chrono::seconds(30));
  return laid_out ? shot : std::nullopt;
}

// On the software renderer a text that a worker's answer changes reaches the screen with its own
// frame, though nothing else is drawn after it: the line under the archive's path reads each
// key's result as it comes, not the one before.
TEST_F(SettingsCase, OnTheSoftwareRendererTheArchiveDialogShowsEachResultAsItComes) {
  const std::string reports = dir / "Korvo Reports";
  ASSERT_TRUE(make_directories(reports));
  answer_archive_with(reports + "/diag.zip");
  ASSERT_TRUE(launch({{"QT_XCB_GL_INTEGRATION", "none"}})) << session.output();
  ASSERT_TRUE(ask_for_archive());
  const auto line = [&] { return archive_detail_line(session); };
  // Ready: its buttons are drawn (the band above them is the path's box then).
  std::optional<std::vector<std::uint32_t>> ready;
  ASSERT_TRUE(eventually([&] { return bool(ready = line()); }));
  ASSERT_TRUE(barrier("Return", "xdg-open"));
  std::vector<std::uint32_t> opened;
  ASSERT_TRUE(eventually([&] {
    const auto shown = line();
    if (shown && holds_text(*shown) && shown != ready) opened = *shown;
    return !opened.empty();
  }));
  ASSERT_TRUE(barrier("space", "xclip"));
  EXPECT_TRUE(eventually([&] {
    const auto shown = line();
    return shown && holds_text(*shown) && *shown != opened;
  }));
  ASSERT_TRUE(barrier("Return", "xdg-open"));
  EXPECT_TRUE(eventually([&] { return line() == opened; }));
}

// "Share", between the other two buttons, offers the archive file itself: its URL goes to the
// clipboard as a text/uri-list.
TEST_F(SettingsCase, ShareOffersTheArchiveFileOnTheClipboard) {
  const std::string reports = dir / "Korvo Reports";
  ASSERT_TRUE(make_directories(reports));
  ASSERT_TRUE(write_file(reports + "/diag.zip", "zip"));
  answer_archive_with(reports + "/diag.zip");
  ASSERT_TRUE(launch()) << session.output();
  ASSERT_TRUE(ask_for_archive());
  std::optional<ArchiveDialogShot> shot;
  ASSERT_TRUE(eventually([&] { return (shot = archive_dialog_shot(session)) && shot->buttons_top; }));
  // "Open directory" ends about 70 left of the centre, "Share" about 40 right of it.
  ASSERT_TRUE(session.click(shot->centre - 10, *shot->buttons_top + 20));
  EXPECT_TRUE(eventually([&] { return !file("clipboard").empty(); })) << file("calls");
  EXPECT_EQ(file("clipboard"), "file://" + dir.str() + "/Korvo%20Reports/diag.zip\r\n");
  EXPECT_EQ(file("calls"), "xclip\t-selection\tclipboard\t-t\ttext/uri-list\n");
}

// The demo's daemon names an archive it has made: "Create diagnostic archive" from the rail, then
// Share, offers that file on the clipboard.
TEST_F(SettingsCase, InTheDemoShareOffersTheArchiveTheDaemonMade) {
  session.daemon().set_inventory(korvo::testing::demo_program_inventory());
  ASSERT_TRUE(launch()) << session.output();
  // The demo has apps, so the keys start in the grid: Left from its first tile goes to the rail.
  ASSERT_TRUE(session.wait_for_tile_focus(3));
  session.key("Left");
  ASSERT_TRUE(ask_for_archive());
  std::optional<ArchiveDialogShot> shot;
  ASSERT_TRUE(eventually([&] { return (shot = archive_dialog_shot(session)) && shot->buttons_top; }));
  ASSERT_TRUE(session.click(shot->centre - 10, *shot->buttons_top + 20));
  EXPECT_TRUE(eventually([&] { return !file("clipboard").empty(); })) << file("calls");
  const std::string url = file("clipboard");
  ASSERT_TRUE(url.starts_with("file:///") && url.ends_with("/korvo-diagnostics.tar\r\n")) << url;
  EXPECT_TRUE(std::filesystem::is_regular_file(url.substr(7, url.size() - 9))) << url;
}

// The status line under the audio switch as drawn: its pixels in the amber of "Restart Korvo to
// apply the saved setting." and in the red of a failure.
struct StatusInk {
  int amber = 0;
  int red = 0;
};
StatusInk audio_status_ink(LauncherSession& session) {
  const QImage shot = session.screen();
  StatusInk ink;
  for (int y = audio_row_y; y < std::min(audio_row_y + 25, shot.height()); ++y)
    for (int x = 288; x < shot.width(); ++x) {
      const QColor c = shot.pixelColor(x, y);
      // Amber has far less blue than green, the red about as much; the amber's dim brown edges
      // are no red.
      if (c.red() > 120 && c.green() - c.blue() > 40) ++ink.amber;
      else if (c.red() > 190 && c.red() - c.green() > 80 && std::abs(c.green() - c.blue()) < 25) ++ink.red;
    }
  return ink;
}

// The demo's daemon keeps a switch as it is set: Return on the audio switch saves it, and its line
// says the saved setting waits for a restart, not that the save failed; Return again turns it off.
TEST_F(SettingsCase, InTheDemoASwitchKeepsWhatItIsSetTo) {
  ASSERT_TRUE(open_in_the_demo(3)) << session.output();
  ASSERT_TRUE(session.wait_for_request("GetAudioDiagnosticsSettings"));
  const std::optional<int> left = header_card_left();
  ASSERT_TRUE(left) << session.output();
  session.key("Right");
  const std::string kept = kept_screen("demo-audio-switch.png");
  ASSERT_TRUE(switch_row_ready(*left, audio_row_y)) << kept << ": " << session.screenshot(kept);
  const auto sets = [&] { return admin_payloads<p::request::SetAudioDiagnosticsSettings>(session.daemon()); };
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("SetAudioDiagnosticsSettings"));
  EXPECT_TRUE(sets()[0].enabled);
  StatusInk ink;
  EXPECT_TRUE(eventually([&] {
    ink = audio_status_ink(session);
    return ink.amber > 40 && ink.red == 0;
  })) << ink.amber << " amber, " << ink.red << " red: " << kept << ": " << session.screenshot(kept);
  EXPECT_TRUE(session.daemon().inventory().diagnostics->audio.enabled);

  ASSERT_TRUE(switch_row_ready(*left, audio_row_y)) << kept << ": " << session.screenshot(kept);
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("SetAudioDiagnosticsSettings", 2));
  EXPECT_FALSE(sets()[1].enabled);
  EXPECT_TRUE(eventually([&] {
    ink = audio_status_ink(session);
    return ink.amber == 0 && ink.red == 0;
  })) << ink.amber << " amber, " << ink.red << " red: " << kept << ": " << session.screenshot(kept);
  EXPECT_FALSE(session.daemon().inventory().diagnostics->audio.enabled);
}

// The demo's daemon has log lines: Report a problem opens the logs panel on them, not on its empty
// state. Its list area, under the divider at 83, has text at its top and none where the empty
// state's line would stand, in its middle.
TEST_F(SettingsCase, InTheDemoTheLogsPanelShowsTheDaemonsLines) {
  ASSERT_TRUE(open_in_the_demo(6)) << session.output();
  ASSERT_TRUE(session.wait_for_request("GetLogs"));
  const auto window = session.window();
  const auto geometry = window ? session.display().x11().geometry(*window) : std::nullopt;
  ASSERT_TRUE(geometry);
  const int body = int(geometry->x + geometry->width) - 480 + 6, divider = 83;
  const int middle = divider + (int(geometry->y + geometry->height) - 46 - divider) / 2;
  // The light pixels, text, in the rows [from, to) of the panel's body: how many, and the leftmost.
  struct Ink {
    int count = 0;
    int left = 1 << 20;
  };
  const auto ink = [&](const QImage& shot, int from, int to) {
    Ink found;
    for (int y = from; y < to; ++y)
      for (int x = body; x < std::min(body + 460, shot.width()); ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (std::min({c.red(), c.green(), c.blue()}) <= 0x50) continue;
        ++found.count;
        found.left = std::min(found.left, x);
      }
    return found;
  };
  const std::string kept = kept_screen("demo-logs-panel.png");
  // The panel in place: its title "Logs" at its top, and the lines at its list area's left edge,
  // where no label of the grid beside it stands.
  EXPECT_TRUE(eventually([&] {
    const QImage shot = session.screen();
    const Ink title = ink(shot, 18, 42), lines = ink(shot, divider + 1, divider + 100);
    return title.count > 20 && title.left < body + 30 && lines.count > 200 && std::abs(lines.left - body) <= 6 &&
           ink(shot, middle - 20, middle + 20).count == 0;
  })) << kept << ": " << session.screenshot(kept);
}

// A path of 70,000 characters: its box stays a few lines tall and scrolls, and the buttons under
// it are in the window, within the pointer's reach.
TEST_F(SettingsCase, AVeryLongArchivePathScrollsInItsBoxAndLeavesTheButtonsInReach) {
  const std::string reports = dir / "Korvo Reports";
  ASSERT_TRUE(make_directories(reports));
  answer_archive_with(reports + "/" + std::string(70'000, 'd'));
  ASSERT_TRUE(launch()) << session.output();
  ASSERT_TRUE(ask_for_archive());
  const auto shot = archive_path_laid_out(session);
  ASSERT_TRUE(shot);
  const int top = *shot->buttons_top;
  // A turn of the wheel over the box shows more of the path.
  const std::vector<std::uint32_t> before = shot->band(top - 100, top - 26);
  session.move_pointer(shot->centre, top - 60);
  session.click(shot->centre, top - 60, 5);
  EXPECT_TRUE(eventually([&] {
    const auto now = archive_dialog_shot(session);
    return now && now->buttons_top == top && now->band(top - 100, top - 26) != before;
  }));
  const std::size_t opened = file("calls").size();
  session.click(shot->centre - 130, top + 20);
  EXPECT_TRUE(eventually([&] { return file("calls").size() > opened; })) << file("calls");
  EXPECT_NE(file("calls").find("xdg-open\t" + reports + "\n"), std::string::npos) << file("calls");
}

// A Share that fails on a path of 70,000 characters says so in a line that quotes the path: the
// line keeps to the card, a few lines tall (it scrolls), and every button stays in the window. The
// path is one name longer than a line, or a deep one that wraps at each of its slashes.
struct LongPathShare : SettingsCase, ::testing::WithParamInterface<bool> {};

TEST_P(LongPathShare, FailsInAFewLinesAndLeavesTheButtonsInReach) {
  const std::string reports = dir / "Korvo Reports";
  ASSERT_TRUE(make_directories(reports));
  std::string deep;
  while (deep.size() < 70'000) deep += "/dddddddd";
  answer_archive_with(GetParam() ? reports + deep : reports + "/" + std::string(70'000, 'd'));
  ASSERT_TRUE(launch()) << session.output();
  ASSERT_TRUE(ask_for_archive());
  auto shot = archive_path_laid_out(session);
  ASSERT_TRUE(shot);
  const int top = *shot->buttons_top;
  // "Share", right of the centre: no file of that name, so the clipboard is never asked.
  ASSERT_TRUE(session.click(shot->centre - 10, top + 20));
  const std::string kept = kept_screen("archive-share-failed.png");
  // The failure line comes in above the buttons and pushes them down by its own height and 16.
  ASSERT_TRUE(eventually(
      [&] {
        shot = archive_dialog_shot(session);
        return shot && shot->buttons_top && *shot->buttons_top > top + 16 &&
               holds_text(shot->band(*shot->buttons_top - 30, *shot->buttons_top - 16));
      },
      std::chrono::seconds(30)))
      << kept << ": " << session.screenshot(kept);
  session.screenshot(kept);
  const int lower = *shot->buttons_top;
  EXPECT_LE(lower - top, 16 + 4 * 18) << kept;
  // Nothing of it outside the 540 px card: the scrim there dims all, white text included.
  const auto bright = [](std::uint32_t rgb) { return std::min({rgb >> 16 & 0xff, rgb >> 8 & 0xff, rgb & 0xff}) > 150; };
  int outside = 0, height = int(shot->screen.size()) / shot->width;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < shot->width; ++x)
      if ((x < shot->centre - 272 || x > shot->centre + 272) && bright(shot->at(x, y))) ++outside;
  EXPECT_EQ(outside, 0) << kept;
  // The compact Close under the row, its accent label whole inside the window.
  const auto accent = [](std::uint32_t rgb) { return (rgb & 0xff) > 200 && (rgb >> 16) < 120; };
  int close_label = 0;
  for (int y = lower + 40 + 16; y < std::min(height, lower + 40 + 16 + 32); ++y)
    for (int x = shot->centre - 40; x < shot->centre + 40; ++x) close_label += accent(shot->at(x, y)) ? 1 : 0;
  EXPECT_GT(close_label, 40) << kept;
  const auto window = session.window();
  const auto geometry = window ? session.display().x11().geometry(*window) : std::nullopt;
  ASSERT_TRUE(geometry);
  EXPECT_LT(lower + 40 + 16 + 32, geometry->y + geometry->height) << kept;
  // A turn of the wheel over the line shows more of it; the buttons stay.
  const std::vector<std::uint32_t> before = shot->band(lower - 30, lower - 16);
  session.move_pointer(shot->centre, lower - 24);
  session.click(shot->centre, lower - 24, 5);
  EXPECT_TRUE(eventually([&] {
    const auto now = archive_dialog_shot(session);
    return now && now->buttons_top == lower && now->band(lower - 30, lower - 16) != before;
  })) << kept;
  EXPECT_EQ(file("calls").find("xclip"), std::string::npos) << file("calls");
}

INSTANTIATE_TEST_SUITE_P(SettingsCase, LongPathShare, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Deep" : "OneLongName"; });

// A failed archive whose error runs on for many lines: the line shows as many as fit, four at most,
// with a bar at its right edge that says more follows (the card's 32 px padding beside it), and
// Retry and Close stay in the window, in a short window too, where the line gives up lines.
TEST_F(SettingsCase, ALongArchiveFailureShowsItScrollsAndKeepsItsButtonsInTheWindow) {
  std::string error = "archive request failed:";
  for (int i = 0; i < 60; ++i) error += " the collector could not read /var/log/korvo/session-" + std::to_string(i);
  session.daemon().script(korvo::testing::DaemonSocket::Admin, "CreateDiagnosticArchive",
                          korvo::testing::reply::Admin{p::response::Error{error}});
  ASSERT_TRUE(launch()) << session.output();
  ASSERT_TRUE(ask_for_archive());
  for (const int height : {704, 300}) {
    SCOPED_TRACE(height);
    const std::string kept = kept_screen("archive-long-failure-" + std::to_string(height) + ".png");
    ASSERT_TRUE(session.resize_window(1184, height));
    const auto window = session.window();
    const auto geometry = window ? session.display().x11().geometry(*window) : std::nullopt;
    ASSERT_TRUE(geometry);
    // Retry's fill where "Open directory" has its own, Close beside it: the row whole above the
    // window's foot; the bar in the column right of the line's text, 4 px wide, in the grey of
    // secondary texts, 10 rows at least.
    std::optional<ArchiveDialogShot> shot;
    int bar = 0;
    EXPECT_TRUE(eventually([&] {
      shot = archive_dialog_shot(session);
      if (!shot || !shot->buttons_top || int(geometry->height) != height) return false;
      bar = 0;
      for (int y = 0; y < *shot->buttons_top; ++y) bar += shot->at(shot->centre + 236, y) == 0x7E8492u ? 1 : 0;
      return bar >= 10 && *shot->buttons_top + 40 <= int(geometry->y + geometry->height) &&
             shot->at(shot->centre + 120, *shot->buttons_top + 20) != shot->at(shot->centre + 120, *shot->buttons_top - 20);
    })) << kept << ": " << session.screenshot(kept) << " bar " << bar;
    // The bar beside the text, never over it: the column left of it holds none of the line's red.
    const auto red = [](std::uint32_t rgb) { return (rgb >> 16 & 0xff) > 170 && (rgb >> 8 & 0xff) < 140; };
    int over = 0;
    for (int y = 0; shot && shot->buttons_top && y < *shot->buttons_top; ++y)
      for (int x = shot->centre + 234; x < shot->centre + 238; ++x) over += red(shot->at(x, y)) ? 1 : 0;
    EXPECT_EQ(over, 0) << kept;
    session.screenshot(kept);
  }
}

// The window the launcher fits to the fixture's 1280 × 800 screen (1184 × 704), and the foot of
// its pages: the hint bar's top, 46 px above the window's foot.
const auto [window_width, window_height] = desktop_window_size(1280, 800, 1);
constexpr int hint_bar_height = 46, rail_width = 288;

// The settings page's blocks in a window `width` wide: the column, at most 760 wide, centred
// right of the rail, and the blocks 32 inside it.
std::pair<int, int> settings_blocks(int width) {
  const int page = width - rail_width, column = std::min(page, 760);
  const int left = rail_width + (page - column) / 2 + 32;
  return {left, left + column - 64};
}

// The focused switch row as the screen shows it above the hint bar: its top and bottom borders
// (the focus draws them 2 px wide in the accent), found down a column right of its texts; whether
// its switch is on (its track, 52 × 30 at the row's top right, 12 down and 16 in, filled with the
// accent) and whether its result line (an error, in the danger red, #E0726D) shows between them.
// Nothing (top -1) while the row is not whole above the hint bar.
struct FocusedRow {
  int top = -1, bottom = -1;
  bool switch_on = false;
  bool result_line = false;
};

FocusedRow focused_row_above_hint_bar(LauncherSession& session, int window_w, int window_h) {
  int width = 0, height = 0;
  const std::vector<std::uint32_t> screen = session.display().x11().screenshot(width, height);
  FocusedRow row;
  if (screen.empty()) return row;
  const auto at = [&](int x, int y) { return screen[std::size_t(y) * std::size_t(width) + std::size_t(x)]; };
  const auto near = [](std::uint32_t rgb, std::uint32_t want, int within) {
    for (int shift : {16, 8, 0})
      if (std::abs(int(rgb >> shift & 0xff) - int(want >> shift & 0xff)) > within) return false;
    return true;
  };
  const auto [left, right] = settings_blocks(window_w);
  // Left of the switch, which ends the row's top line 16 in.
  const int spot = right - 100, foot = window_h - hint_bar_height;
  for (int y = 0; y < foot; ++y)
    if (near(at(spot, y), 0x3EA6FF, 8)) {
      if (row.top < 0) row.top = y;
      row.bottom = y;
    }
  // One border only, or none.
  if (row.bottom - row.top < 40) return {};
  for (int x = right - 16 - 40; x < right - 16 - 12 && !row.switch_on; ++x)
    row.switch_on = near(at(x, row.top + 27), 0x3EA6FF, 8);
  for (int y = row.top + 2; y < row.bottom - 1 && !row.result_line; ++y)
    for (int x = left + 16; x < right - 16 && !row.result_line; ++x) row.result_line = near(at(x, y), 0xE0726D, 12);
  return row;
}

// At the window's default size the graphics switch row lies partly below the settings page's
// foot, under the hint bar. Focused by the keys, it is scrolled into view whole, and so is the
// result line Return brings under it (a failed save's error, which makes the row taller); in a
// smaller window too.
TEST_F(SettingsCase, TheSwitchRowTheKeysFocusAndItsResultLineAreScrolledAboveTheHintBar) {
  session.daemon().script(korvo::testing::DaemonSocket::Admin, "SetGraphicsDiagnosticsSettings",
                          korvo::testing::reply::Admin{p::response::Error{"boom"}});
  ASSERT_TRUE(launch()) << session.output();
  keys("Down", 3);
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("GetGraphicsDiagnosticsSettings"));
  const std::string shots = std::string(KORVO_BINARY_DIR) + "/test-screens";
  std::filesystem::create_directories(shots);
  const auto shot = [&](const std::string& name) {
    return shots + "/" + name + (session.screenshot(shots + "/" + name) ? "" : " (not written)");
  };
  // To the audio row, whole (its switch on), then Down to the graphics row under it (its switch
  // off, where the failed save leaves it), which the page scrolls no further than to bring its
  // foot to the page's.
  int w = int(window_width), h = int(window_height);
  FocusedRow row;
  const auto focus_both = [&](const char* first_key, bool with_result_line) {
    session.key(first_key);
    if (!eventually([&] { return (row = focused_row_above_hint_bar(session, w, h)).top >= 0 && row.switch_on; }))
      return false;
    session.key("Down");
    return eventually([&] {
      row = focused_row_above_hint_bar(session, w, h);
      return row.top >= 0 && !row.switch_on && row.result_line == with_result_line &&
             row.bottom >= h - hint_bar_height - 3;
    });
  };
  ASSERT_TRUE(focus_both("Right", false)) << shot("settings-focused-row.png");
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("SetGraphicsDiagnosticsSettings"));
  EXPECT_TRUE(eventually([&] {
    row = focused_row_above_hint_bar(session, w, h);
    return row.result_line && !row.switch_on && row.bottom >= h - hint_bar_height - 3;
  })) << shot("settings-result-line.png");
  session.screenshot(shots + "/settings-result-line.png");

  const auto window = session.window();
  ASSERT_TRUE(window);
  w = 1000, h = 520;
  ASSERT_TRUE(session.resize_window(w, h));
  ASSERT_TRUE(eventually([&] {
    const auto geometry = session.display().x11().geometry(*window);
    return geometry && geometry->width == w && geometry->height == h;
  }));
  EXPECT_TRUE(focus_both("Up", true)) << shot("settings-small-window.png");
}

// At 600 px the switch rows' texts wrap to more lines than the rows' fixed heights hold, and the
// rows grow to hold them. In a window 600 × 1300, where the page shows down past its STORAGE
// heading, the graphics switch turned on by the keys: its line "Restart Korvo to apply the saved
// setting.", in amber, stands inside its row, the focused one, and none of it is drawn below the
// row, over the heading.
TEST(SettingsEndToEnd, AtSixHundredPixelsASwitchRowHoldsItsWrappedTexts) {
  LauncherSession session(settings_inventory(), {"-screen", "0", "1280x1400x24"});
  ASSERT_TRUE(session.launch()) << session.output();
  const int w = 600, h = 1300;
  const auto window = session.window();
  ASSERT_TRUE(window);
  ASSERT_TRUE(session.resize_window(w, h));
  ASSERT_TRUE(eventually([&] {
    const auto geometry = session.display().x11().geometry(*window);
    return geometry && int(geometry->width) == w && int(geometry->height) == h;
  }));
  // Inside the window, on the rail's brand, which has no hover: the server gives the keyboard
  // to the window under the pointer.
  ASSERT_TRUE(session.move_pointer(100, 40));
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(session.key("Down"));
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.wait_for_request("GetGraphicsDiagnosticsSettings"));
  const std::string shots = std::string(KORVO_BINARY_DIR) + "/test-screens";
  std::filesystem::create_directories(shots);
  const std::string kept = shots + "/settings-600-rows.png";
  FocusedRow row;
  const auto focused = [&](bool on) {
    return eventually([&] { return (row = focused_row_above_hint_bar(session, w, h)).top >= 0 && row.switch_on == on; });
  };
  // The audio row (on), then the graphics row (off) under it, which Return turns on.
  ASSERT_TRUE(session.key("Right"));
  ASSERT_TRUE(focused(true)) << kept << ": " << session.screenshot(kept);
  ASSERT_TRUE(session.key("Down"));
  ASSERT_TRUE(focused(false)) << kept << ": " << session.screenshot(kept);
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.wait_for_request("SetGraphicsDiagnosticsSettings"));
  // The amber of the line across the page (the rail, a little narrower here, has none): inside
  // the focused row, and in the 45 px under it, down to the storage card (whose legend has a
  // gold of its own), where the STORAGE heading stands.
  int inside = 0, below = 0;
  EXPECT_TRUE(eventually([&] {
    row = focused_row_above_hint_bar(session, w, h);
    const QImage shot = session.screen();
    if (row.top < 0 || !row.switch_on || shot.isNull()) return false;
    inside = below = 0;
    for (int y = row.top; y < row.bottom + 45; ++y)
      for (int x = 200; x < w; ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (c.red() > 120 && c.green() - c.blue() > 40) ++(y < row.bottom ? inside : below);
      }
    return inside > 40 && below == 0;
  })) << inside << " inside, " << below << " below the row " << row.top << ".." << row.bottom << ": " << kept
      << ": " << session.screenshot(kept);
}

// The launcher-wide identity column right of the settings page, 420 wide: the rows' middle, and
// once the column is scrolled to its end, the custom form's four fields and its button. The rows
// of "Platform default" and "Google Pixel 9" at the column's top, as the page opens.
const int identity_x = int(window_width) - 210;
constexpr int custom_row_y = 640, apply_y = 540;
constexpr int field_ys[] = {285, 354, 423, 492};
constexpr int platform_default_row_y = 131, pixel9_row_y = 340;

// Whether the identity column's row, its middle `row_y` down, shows its selected mark: the check
// in the accent at the row's right end.
bool identity_row_checked(LauncherSession& session, int row_y) {
  const int check_x = int(window_width) - 42;
  int width = 0, height = 0;
  const std::vector<std::uint32_t> screen = session.display().x11().screenshot(width, height);
  for (int y = row_y - 10; y < row_y + 10 && !screen.empty(); ++y)
    for (int x = check_x - 14; x < check_x + 14; ++x)
      if (screen[std::size_t(y) * std::size_t(width) + std::size_t(x)] == 0x3EA6FF) return true;
  return false;
}

// The daemon's stored global identity: the settings cases' inventory with that profile (the
// platform default for none).
void store_global_identity(LauncherSession& session, std::optional<p::DeviceIdentityProfile> profile) {
  auto inventory = settings_inventory();
  inventory.device_identity.global_profile = std::move(profile);
  session.daemon().set_inventory(std::move(inventory));
}
const p::DeviceIdentityProfile pixel9 = p::device_identity::Predefined{{p::PredefinedDeviceIdentity::GooglePixel9}};

// Return and keypad Enter in the custom identity's fields do nothing: the field keeps the
// keyboard and its text, and the key reaches nothing behind it (the graphics switch, focused on
// the settings page beside, would ask to be saved). Escape still leaves the field.
TEST_F(SettingsCase, ReturnInACustomIdentityFieldLeavesTheFieldItsTextAndTheDaemonAlone) {
  store_global_identity(session, pixel9);
  ASSERT_TRUE(launch()) << session.output();
  keys("Down", 3);
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("GetGraphicsDiagnosticsSettings"));
  // The page's Device identity row, then the keys to the graphics switch beside the column.
  ASSERT_TRUE(session.click(settings_blocks(int(window_width)).first + 300, 220));
  ASSERT_TRUE(session.wait_for_request("GetDeviceIdentitySettings"));
  session.key("Right");
  session.key("Down");
  const std::string shots = std::string(KORVO_BINARY_DIR) + "/test-screens";
  std::filesystem::create_directories(shots);
  // "Custom…" once the page shows the stored Pixel 9: the load's answer, come after the click,
  // would take back the choice it never stored. Selected, it shows its check and the form under
  // it; the wheel turned past the column's end brings up the form's button, which ends there with
  // its top edge at 520.
  ASSERT_TRUE(eventually([&] { return identity_row_checked(session, pixel9_row_y); }))
      << session.screenshot(shots + "/identity-custom-row.png");
  ASSERT_TRUE(session.click(identity_x, custom_row_y));
  ASSERT_TRUE(eventually([&] { return identity_row_checked(session, custom_row_y); }))
      << session.screenshot(shots + "/identity-custom-row.png");
  for (int turn = 0; turn < 15; ++turn) ASSERT_TRUE(session.click(identity_x, 300, 5));
  ASSERT_TRUE(eventually([&] { return session.pixel(identity_x, apply_y - 18) == 0x3EA6FFu; }))
      << session.screenshot(shots + "/identity-form.png");

  const char* const enter_keys[] = {"Return", "KP_Enter", "Return", "KP_Enter"};
  for (int field = 0; field < 4; ++field) {
    const std::string n = std::to_string(field + 1);
    ASSERT_TRUE(session.click(identity_x, field_ys[field]));
    ASSERT_TRUE(session.type("a" + n));
    ASSERT_TRUE(session.key(enter_keys[field]));
    ASSERT_TRUE(session.type("b" + n));
  }
  ASSERT_TRUE(session.click(identity_x, apply_y));
  ASSERT_TRUE(session.wait_for_request("SetGlobalDeviceIdentityProfile"));
  const auto custom = [&](std::size_t at) {
    const auto sent = admin_payloads<p::request::SetGlobalDeviceIdentityProfile>(session.daemon());
    const auto* profile =
        sent.size() > at && sent[at].profile ? std::get_if<p::device_identity::Custom>(&*sent[at].profile) : nullptr;
    return profile ? std::optional(profile->value) : std::nullopt;
  };
  const auto first = custom(0);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->model, "a1b1");
  EXPECT_EQ(first->manufacturer, "a2b2");
  EXPECT_EQ(first->brand, "a3b3");
  EXPECT_EQ(first->device, "a4b4");
  EXPECT_EQ(session.request_count("SetGraphicsDiagnosticsSettings"), 0u);
  EXPECT_EQ(session.request_count("SetAudioDiagnosticsSettings"), 0u);

  // Escape leaves the field: what is typed after it is not the field's.
  ASSERT_TRUE(session.click(identity_x, field_ys[0]));
  ASSERT_TRUE(session.type("c"));
  ASSERT_TRUE(session.key("Escape"));
  ASSERT_TRUE(session.type("z"));
  ASSERT_TRUE(session.click(identity_x, apply_y));
  ASSERT_TRUE(session.wait_for_request("SetGlobalDeviceIdentityProfile", 2));
  const auto second = custom(1);
  ASSERT_TRUE(second);
  EXPECT_EQ(second->model, "a1b1c");
}

// Whatever a click closes or takes away while a part of it has the keys (the log text, a field
// of the custom identity), the keys go back to the shell: each time the rail's arrows and Return,
// and Escape, act again at once. The log text loses them with the panel's close button; a field
// of the launcher-wide identity page with the "(Korvo)" switch after a custom profile never
// applied, and with the Settings page's row that closes the page.
TEST_F(SettingsCase, TheKeysComeBackWhenAClickClosesWhatHeldThem) {
  ASSERT_TRUE(launch()) << session.output();
  const std::string kept = kept_screen("keys-after-a-click.png");
  // "Report a problem": the logs panel, a click in its first line, then its close button.
  keys("Down", 6);
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("GetLogs"));
  const testing::LogsPanelPlaces panel{int(window_width)};
  const QRect list = panel.list_band(84, 98);
  ASSERT_TRUE(eventually([&] { return !testing::only(session.screen(), list, testing::LogsPanelPlaces::list_fill); }))
      << kept << ": " << session.screenshot(kept);
  ASSERT_TRUE(session.click(list.left() + 40, list.top() + 6));
  const QPoint close = panel.close_button().center();
  ASSERT_TRUE(session.click(close.x(), close.y()));
  ASSERT_TRUE(eventually([&] { return !testing::glyph_drawn(session.screen(), panel.close_button()); }))
      << kept << ": " << session.screenshot(kept);
  // Up to "Settings", and Return.
  keys("Up", 3);
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("GetGraphicsDiagnosticsSettings")) << kept << ": " << session.screenshot(kept);

  // The identity page, "Custom…" never applied and its form turned into view, a field typed in.
  // "Custom…" is clicked once the page shows the identity the daemon stores, checked on its row
  // `stored_row_y`, which the page did not show before: the load's answer, come after the click,
  // would take back the choice, which is stored nowhere.
  const auto custom_field_typed_in = [&](int stored_row_y) {
    const std::size_t loads = session.request_count("GetDeviceIdentitySettings");
    if (!session.click(settings_blocks(int(window_width)).first + 300, 220) ||
        !session.wait_for_request("GetDeviceIdentitySettings", loads + 1) ||
        !eventually([&] { return identity_row_checked(session, stored_row_y); }) ||
        !session.click(identity_x, custom_row_y))
      return false;
    for (int turn = 0; turn < 15; ++turn)
      if (!session.click(identity_x, 300, 5)) return false;
    return eventually([&] { return session.pixel(identity_x, apply_y - 18) == 0x3EA6FFu; }) &&
           session.click(identity_x, field_ys[0]) && session.type("x");
  };
  store_global_identity(session, pixel9);
  ASSERT_TRUE(custom_field_typed_in(pixel9_row_y)) << kept << ": " << session.screenshot(kept);
  // The "(Korvo)" switch under the form: the stored identity comes back, and the form goes.
  ASSERT_TRUE(session.click(identity_x, apply_y + 64));
  ASSERT_TRUE(session.wait_for_request("SetGlobalDeviceIdentityProfile"));
  ASSERT_TRUE(eventually([&] { return session.pixel(identity_x, apply_y - 18) != 0x3EA6FFu; }))
      << kept << ": " << session.screenshot(kept);
  // Escape closes the page; Down and Return copy the bundle's path.
  session.key("Escape");
  session.key("Down");
  ASSERT_TRUE(barrier("Return", "xclip")) << kept << ": " << session.screenshot(kept);

  // Typed in again, the daemon storing the platform default by then, the page closed by the
  // Settings page's row beside it, at its first word.
  store_global_identity(session, std::nullopt);
  ASSERT_TRUE(custom_field_typed_in(platform_default_row_y)) << kept << ": " << session.screenshot(kept);
  ASSERT_TRUE(session.click(rail_width + 32 + 16 + 44 + 16 + 20, 220));
  // Down and Return: "Create diagnostic archive".
  session.key("Down");
  session.key("Return");
  EXPECT_TRUE(session.wait_for_request("CreateDiagnosticArchive")) << kept << ": " << session.screenshot(kept);
  const auto sent = admin_payloads<p::request::SetGlobalDeviceIdentityProfile>(session.daemon());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].profile, pixel9);
  EXPECT_TRUE(sent[0].append_korvo_suffix);
}

// Lines selected in the logs panel reach X11's primary selection (what a middle click pastes) as
// the view was given them, and so does their copy with Ctrl+C on the clipboard: a line of
// right-to-left letters (a tag here) is drawn with no isolate or other character added to it.
TEST_F(SettingsCase, ASelectionOfTheLogsOffersTheLinesWithNoCharacterAddedToShowThem) {
  const std::vector<p::LogRecord> records = {
      {.timestamp_ms = 3'723'004, .source = "system", .level = p::LogLevel::Info, .message = "Start proc 412",
       .pid = 412, .tid = 7, .tag = "ActivityManager"},
      {.timestamp_ms = 3'723'010, .source = "app", .level = p::LogLevel::Warn, .message = "Displayed in 120 ms",
       .pid = 412, .tid = 9, .tag = "\u05DE\u05E0\u05D4\u05DC"},
      {.timestamp_ms = 3'723'020, .source = "app", .level = p::LogLevel::Error, .message = "done", .pid = 412,
       .tid = 9, .tag = "Notes"}};
  auto inventory = settings_inventory();
  inventory.answers["GetLogs"] = p::response::Logs{records};
  session.daemon().set_inventory(std::move(inventory));
  ASSERT_TRUE(launch()) << session.output();
  keys("Down", 6);
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("GetLogs"));
  // The list area: right of the panel's 6 px grip, under its header, session line and rule.
  const int list_left = int(window_width) - 474, list_top = 84;
  const auto first_line_drawn = [&] {
    int width = 0, height = 0;
    const std::vector<std::uint32_t> screen = session.display().x11().screenshot(width, height);
    for (int y = list_top; y < list_top + 14 && !screen.empty(); ++y)
      for (int x = list_left; x < list_left + 200; ++x)
        if (qGray(screen[std::size_t(y) * std::size_t(width) + std::size_t(x)]) > 150) return true;
    return false;
  };
  ASSERT_TRUE(eventually(first_line_drawn));
  // From the first line's start to below the last: every line.
  ASSERT_TRUE(session.drag(list_left + 1, list_top + 6, int(window_width) - 10, 400));
  const auto selection = [&](const char* which) {
    return testing::run_capture("DISPLAY=" + session.display().name() + " xclip -o -selection " + which +
                                " 2>/dev/null");
  };
  const std::string given = logs_view_text(records);
  EXPECT_TRUE(eventually([&] { return selection("primary") == given; })) << selection("primary");
  ASSERT_TRUE(session.key("ctrl+c"));
  EXPECT_TRUE(eventually([&] { return selection("clipboard") == given; })) << selection("clipboard");
}

}  // namespace
}  // namespace korvo::launcher
