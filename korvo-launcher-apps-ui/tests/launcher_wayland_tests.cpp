#include <gtest/gtest.h>
#include <signal.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "korvo/support/file.hpp"
#include "korvo/testing/test_compositor.hpp"
#include "grid_places.hpp"
#include "launcher_fixture.hpp"
#include "logs_panel_places.hpp"
#include "search_box_table.hpp"
#include "side_panels_table.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;

// The headless weston the test command starts; skipped without it.
std::optional<std::string> test_variable(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

// The test command's headless weston and the tests' daemon in a scratch directory, and the
// launcher's environment for them; `shared` is false without the weston.
struct WestonSession {
  const std::optional<std::string> display = test_variable("KORVO_TEST_WAYLAND_DISPLAY");
  const std::optional<std::string> runtime = test_variable("KORVO_TEST_WAYLAND_RUNTIME_DIR");
  const bool shared = display && runtime;
  korvo::testing::TempDir scratch;
  std::unique_ptr<korvo::testing::TestDaemon> daemon;
  testing::Env env = testing::launcher_base_env();

  WestonSession() {
    auto started = korvo::testing::TestDaemon::start(scratch / "run", korvo::testing::demo_inventory());
    if (!started) throw std::runtime_error("the tests' daemon does not start: " + started.error().text);
    daemon = std::move(*started);
    env["KORVO_LAUNCHER_RUNTIME_DIR"] = daemon->runtime_dir();
    env["WAYLAND_DISPLAY"] = display;
    env["XDG_RUNTIME_DIR"] = runtime;
  }
};
constexpr const char* no_weston = "KORVO_TEST_WAYLAND_DISPLAY is not set (tests/run-all starts weston)";

TEST(LauncherWayland, OpensItsWindowUnderWaylandAndFollowsTheDaemon) {
  WestonSession session;
  if (!session.shared) GTEST_SKIP() << no_weston;
  auto& daemon = session.daemon;
  testing::Env& env = session.env;
  // Either renderer; the software one shows the presenter's first statistics line.
  for (const bool software : {false, true}) {
    env["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = software ? std::optional<std::string>("korvo-absent") : std::nullopt;
    env["KORVO_RASTERPANE_TRACE"] = software ? std::optional<std::string>("") : std::nullopt;
    testing::Child child(KORVO_LAUNCHER_BIN, {}, env);
    ASSERT_TRUE(child.wait_for_line("first frame presented", testing::first_frame_bound)) << child.output();
    EXPECT_NE(child.output().find("korvo-launcher-apps-ui: selected Qt "), std::string::npos) << child.output();
    // weston 10 has no xdg_activation_v1.
    EXPECT_TRUE(child.wait_for_line("korvo-launcher-apps-ui: launcher activation unavailable: compositor does not "
                                    "advertise xdg_activation_v1: the requested global was not found in the registry"))
        << child.output();
    if (software) {
      EXPECT_NE(
          child.output().find("rasterpane-korvo: calls=1 fresh=0 reuse_newest=0 reuse_other=0 restored=0 retired=0\n"),
          std::string::npos)
          << child.output();
    }
    ASSERT_TRUE(daemon->wait_for_subscribers(1));
    daemon->push(p::notification::RaiseLauncherWithToken{"token-1"});
    EXPECT_TRUE(child.wait_for_line("launcher raise skipped: no Wayland activator")) << child.output();
    child.kill_now();
    child.wait_exit();
  }
}

// weston's clients get OpenGL from Mesa's software rasteriser: the launcher draws with the software
// renderer, through its shared-memory pool (whose first statistics line the trace shows). weston
// takes no buffer a GPU drew, so Mesa is asked in a probe process: the launcher never has Mesa's
// driver or LLVM loaded, and nothing makes Mesa's shader cache in the user's cache folder.
TEST(LauncherWayland, DrawsInSoftwareOnWestonsSoftwareOpenGL) {
  WestonSession session;
  if (!session.shared) GTEST_SKIP() << no_weston;
  testing::Env& env = session.env;
  env["KORVO_RASTERPANE_TRACE"] = "";
  env[std::string(testing::software_opengl_variable)] = std::nullopt;
  env["XDG_CACHE_HOME"] = session.scratch / "cache";
  testing::Child child(KORVO_LAUNCHER_BIN, {}, env);
  ASSERT_TRUE(child.wait_for_line("first frame presented", testing::first_frame_bound)) << child.output();
  EXPECT_TRUE(testing::renderer_lines_match(child.output(), testing::software_over_llvmpipe)) << child.output();
  EXPECT_NE(child.output().find("rasterpane-korvo: calls=1 fresh=0 reuse_newest=0 reuse_other=0 restored=0 retired=0\n"),
            std::string::npos)
      << child.output();
  EXPECT_FALSE(testing::has_mesa_driver(child.pid()));
  EXPECT_FALSE(std::filesystem::exists(session.scratch / "cache/mesa_shader_cache"));
}

// The tests' own compositor and the tests' daemon in a scratch directory, and the launcher's
// environment for them.
struct CompositorSession {
  korvo::testing::TempDir scratch;
  std::unique_ptr<korvo::testing::TestCompositor> compositor;
  std::unique_ptr<korvo::testing::TestDaemon> daemon;
  testing::Env env = testing::launcher_base_env();

  explicit CompositorSession(const korvo::testing::CompositorOptions& options = {},
                             korvo::testing::DaemonInventory inventory = korvo::testing::demo_inventory()) {
    auto started = korvo::testing::TestCompositor::start(scratch.str(), options);
    if (!started) throw std::runtime_error("the tests' compositor does not start: " + started.error().text);
    compositor = std::move(*started);
    auto daemon_started = korvo::testing::TestDaemon::start(scratch / "run", std::move(inventory));
    if (!daemon_started) throw std::runtime_error("the tests' daemon does not start: " + daemon_started.error().text);
    daemon = std::move(*daemon_started);
    env["KORVO_LAUNCHER_RUNTIME_DIR"] = daemon->runtime_dir();
    env["WAYLAND_DISPLAY"] = std::string(korvo::testing::TestCompositor::socket_name);
    env["XDG_RUNTIME_DIR"] = scratch.str();
  }

  // Until the daemon has received `count` admin requests of the variant.
  bool wait_for_request(const std::string& variant, std::size_t count = 1) const {
    return testing::eventually([&] {
      const auto sent = daemon->variants(korvo::testing::DaemonSocket::Admin);
      return std::size_t(std::ranges::count(sent, variant)) >= count;
    });
  }

  // Until the toplevel shows the first tile (Notes, a generated tile in the default blue) with
  // the focus, as it has once it is shown: the state a key meant for the tile needs.
  bool wait_for_first_tile() { return wait_for_first_tile_in(1184); }
  bool wait_for_first_tile_in(int window_width) {
    const QPoint icon = testing::GridPlaces::of(window_width, 2).icon_centre(0) - QPoint(40, 0);
    return testing::eventually([&] {
      const std::uint32_t rgb = compositor->pixel(icon.x(), icon.y()).value_or(0);
      return (rgb & 0xFF) > ((rgb >> 16) & 0xFF) + 80;
    });
  }
};

// Without EGL the launcher draws in software and presents through its shared-memory pool: the
// tests' compositor reads back the window's colours, and the pool's first statistics line is all
// zeros.
TEST(LauncherWayland, ShowsSoftwareFramesOnTheTestsCompositor) {
  CompositorSession session;
  auto& compositor = session.compositor;
  auto& daemon = session.daemon;
  testing::Env& env = session.env;
  env["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = "korvo-absent";
  env["KORVO_RASTERPANE_TRACE"] = "";
  testing::Child child(KORVO_LAUNCHER_BIN, {}, env);
  ASSERT_TRUE(child.wait_for_line("first frame presented", testing::first_frame_bound)) << child.output();
  EXPECT_NE(child.output().find("korvo-launcher-apps-ui: selected Qt software renderer\n"), std::string::npos);
  EXPECT_NE(child.output().find("rasterpane-korvo: calls=1 fresh=0 reuse_newest=0 reuse_other=0 restored=0 retired=0\n"),
            std::string::npos)
      << child.output();
  auto toplevel = compositor->wait_for_toplevel();
  ASSERT_TRUE(toplevel);
  EXPECT_EQ((*toplevel)["app_id"], "io.ostrane.korvo.launcher");
  // Fitted to the 1280 × 800 output.
  testing::eventually([&] { return (toplevel = compositor->toplevel()) && (*toplevel)["width"] == "1184"; });
  ASSERT_TRUE(toplevel);
  EXPECT_EQ((*toplevel)["width"], "1184");
  EXPECT_EQ((*toplevel)["height"], "704");
  // Beside the rail, the page area in the window's own colour (clear of the focused tile's glow).
  for (const auto& [x, y] : {std::pair{1183, 0}, std::pair{1150, 600}, std::pair{1183, 703}})
    EXPECT_EQ(compositor->pixel(x, y), 0x14161Bu) << x << "," << y;

  // The daemon's raise: the compositor is asked to activate the launcher's surface with its token.
  ASSERT_TRUE(daemon->wait_for_subscribers(1));
  daemon->push(p::notification::RaiseLauncherWithToken{"daemon-token-1"});
  const bool activated = testing::eventually([&] {
    const std::string recorded = compositor->command("activations").value_or("");
    return (" " + recorded + " ").find(" daemon-token-1@main ") != std::string::npos;
  });
  EXPECT_TRUE(activated) << compositor->command("activations").value_or("") << child.output();
  EXPECT_EQ(child.output().find("launcher activation unavailable"), std::string::npos) << child.output();
}

// A package dragged from a file manager onto the window is installed: the list's CRLF lines, its
// comment and its percent-encoding are the file manager's, the path the daemon gets is the file's.
TEST(LauncherWayland, APackageDroppedOnTheWindowIsInstalled) {
  CompositorSession session;
  auto& compositor = session.compositor;
  auto& daemon = session.daemon;
  testing::Env& env = session.env;
  testing::Child child(KORVO_LAUNCHER_BIN, {}, env);
  ASSERT_TRUE(child.wait_for_line("first frame presented", testing::first_frame_bound)) << child.output();
  ASSERT_TRUE(compositor->wait_for_toplevel());
  const std::string list = "# dragged from Files\r\nfile:///home/u/My%20App.apk\r\n\r\n";
  // The drop set-up runs once the window exists: until then Qt declines the drag (accepts no type).
  const bool taken = testing::eventually([&] {
    if (!compositor->command("drag-enter TEXT/URI-LIST,text/plain " + korvo::testing::TestCompositor::hex(list) +
                             " 200 200"))
      return false;
    std::string log;
    testing::eventually(
        [&] { return (log = compositor->command("drag-log").value_or("")).find("accept:") != std::string::npos; },
        std::chrono::seconds(2));
    if (log.find("accept:") != std::string::npos && log.find(":TEXT/URI-LIST") != std::string::npos) return true;
    compositor->command("drag-leave");
    return false;
  }, std::chrono::seconds(20));
  ASSERT_TRUE(taken) << compositor->command("drag-log").value_or("");
  ASSERT_TRUE(compositor->command("drag-drop"));
  std::optional<std::string> installed;
  testing::eventually([&] {
    if (const auto installs = testing::admin_payloads<p::request::InstallApp>(*daemon); !installs.empty())
      installed = installs.back().apk_path;
    return installed.has_value();
  });
  EXPECT_EQ(installed, "/home/u/My App.apk") << child.output();
  const std::string log = compositor->command("drag-log").value_or("");
  EXPECT_NE(log.find("receive:TEXT/URI-LIST"), std::string::npos) << log;
}

// Return on the focused tile: the launch carries a token the compositor minted for that key's
// serial on the launcher's surface, so the app's window may take the focus.
TEST(LauncherWayland, ReturnOnATileLaunchesWithTheCompositorsToken) {
  CompositorSession session;
  auto& compositor = session.compositor;
  auto& daemon = session.daemon;
  session.env["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = "korvo-absent";
  testing::Child child(KORVO_LAUNCHER_BIN, {}, session.env);
  ASSERT_TRUE(child.wait_for_line("first frame presented", testing::first_frame_bound)) << child.output();
  ASSERT_TRUE(compositor->wait_for_toplevel());
  ASSERT_TRUE(session.wait_for_first_tile()) << child.output();
  ASSERT_TRUE(compositor->command("key 28"));
  std::vector<p::request::LaunchApp> launches;
  testing::eventually([&] { return !(launches = testing::admin_payloads<p::request::LaunchApp>(*daemon)).empty(); });
  ASSERT_EQ(launches.size(), 1u) << child.output();
  EXPECT_EQ(launches[0].package_name, "org.example.notes");
  ASSERT_TRUE(launches[0].activation_token) << child.output();
  const std::string minted = " " + compositor->command("tokens").value_or("") + " ";
  EXPECT_NE(minted.find(" " + *launches[0].activation_token + ":serial=input:surface=main "), std::string::npos) << minted;
}

// With EGL, whose OpenGL is Mesa's software rasteriser on this compositor, the launcher takes the
// software renderer by itself; its frames reach the compositor and the keys move and launch.
TEST(LauncherWayland, OnTheDefaultRendererTheFramesShowAndTheKeysLaunch) {
  CompositorSession session;
  auto& compositor = session.compositor;
  session.env[std::string(testing::software_opengl_variable)] = std::nullopt;
  testing::Child child(KORVO_LAUNCHER_BIN, {}, session.env);
  ASSERT_TRUE(child.wait_for_line("first frame presented", testing::first_frame_bound)) << child.output();
  EXPECT_TRUE(testing::renderer_lines_match(child.output(), testing::software_over_llvmpipe)) << child.output();
  ASSERT_TRUE(compositor->wait_for_toplevel());
  ASSERT_TRUE(session.wait_for_first_tile()) << child.output();
  const std::string shot = session.scratch / "shot.ppm";
  ASSERT_TRUE(compositor->command("snapshot " + shot));
  EXPECT_EQ(QImage(QString::fromStdString(shot)).pixel(1150, 600) & 0xFFFFFF, 0x14161Bu);
  // Right, then Return.
  ASSERT_TRUE(compositor->command("key 106"));
  ASSERT_TRUE(compositor->command("key 28"));
  std::vector<p::request::LaunchApp> launches;
  testing::eventually(
      [&] { return !(launches = testing::admin_payloads<p::request::LaunchApp>(*session.daemon)).empty(); });
  ASSERT_EQ(launches.size(), 1u) << child.output();
  EXPECT_EQ(launches[0].package_name, "com.example.racer");
}

// A click on the default renderer lands where the frame shows its target: the rail's Extensions
// entry opens its page. (Qt's decorations, which only OpenGL's frames would have drawn, would
// have shifted it onto App Stores.)
TEST(LauncherWayland, OnTheDefaultRendererAClickLandsWhereTheFrameShowsItsTarget) {
  CompositorSession session;
  session.env[std::string(testing::software_opengl_variable)] = std::nullopt;
  testing::Child child(KORVO_LAUNCHER_BIN, {}, session.env);
  ASSERT_TRUE(child.wait_for_line("first frame presented", testing::first_frame_bound)) << child.output();
  ASSERT_TRUE(session.compositor->wait_for_toplevel());
  ASSERT_TRUE(session.wait_for_first_tile()) << child.output();
  ASSERT_TRUE(session.compositor->command("click 100 205"));
  EXPECT_TRUE(session.wait_for_request("ListExtensions")) << child.output();
}

// Where the frame shows the page area's top left corner, beside the rail (Qt's decorations, where
// the window has them, move it), once the frame shows it.
std::optional<QPoint> page_corner(korvo::testing::TestCompositor& compositor, const std::string& shot) {
  constexpr std::uint32_t page = 0x14161B;
  std::optional<QPoint> corner;
  testing::eventually([&] {
    if (!compositor.command("snapshot " + shot)) return false;
    const QImage image(QString::fromStdString(shot));
    // Below the rail's entries and above its foot.
    const int row = 600;
    int x = 0;
    while (x + 20 < image.width() && row < image.height() && (image.pixel(x, row) & 0xFFFFFF) != page) ++x;
    int y = 0;
    while (x + 20 < image.width() && y < row && (image.pixel(x + 20, y) & 0xFFFFFF) != page) ++y;
    if (x + 20 < image.width() && y < row) corner = QPoint(x, y);
    return corner.has_value();
  });
  return corner;
}

// Where EGL cannot say what draws OpenGL (here Mesa has no OpenGL ES 2 context to give, and Qt
// draws with desktop OpenGL), Qt's own context decides, as under X11: a tests' build keeps OpenGL
// on it, and a user's build takes the software renderer over its llvmpipe. Qt's context has given
// the window Qt's decorations by then, which the frame shows on either renderer: a click on the
// rail's Extensions entry where the frame shows it opens its page, as it does without them.
TEST(LauncherWayland, WhereEglCannotSayWhatDrawsQtsOwnContextDecides) {
  const std::string variable(testing::software_opengl_variable);
  struct Case {
    testing::Env env;
    std::vector<std::string> lines;
  };
  std::vector<Case> cases = {
      {{{variable, std::nullopt}}, testing::software_over_llvmpipe},
      {{{variable, std::nullopt}, {"MESA_GLES_VERSION_OVERRIDE", "1.0"}}, testing::software_over_llvmpipe},
  };
  if (testing::software_opengl_override_built)
    cases.push_back({{{variable, "1"}, {"MESA_GLES_VERSION_OVERRIDE", "1.0"}}, {"korvo-launcher-apps-ui: selected Qt opengl renderer"}});
  // The first case's corner, without decorations.
  std::optional<QPoint> plain;
  for (const Case& c : cases) {
    CompositorSession session;
    for (const auto& [name, value] : c.env) session.env[name] = value;
    testing::Child child(KORVO_LAUNCHER_BIN, {}, session.env);
    ASSERT_TRUE(child.wait_for_line("first frame presented", testing::first_frame_bound)) << child.output();
    EXPECT_TRUE(testing::renderer_lines_match(child.output(), c.lines)) << child.output();
    ASSERT_TRUE(session.compositor->wait_for_toplevel());
    const auto corner = page_corner(*session.compositor, session.scratch / "shot.ppm");
    ASSERT_TRUE(corner) << child.output();
    if (!plain) plain = corner;
    const QPoint click = QPoint(100, 205) + *corner - *plain;
    ASSERT_TRUE(session.compositor->command(fmt::format("click {} {}", click.x(), click.y())));
    EXPECT_TRUE(session.wait_for_request("ListExtensions")) << child.output();
  }
}

// The file picker on the compositor: Up, Right and Return open it from the focused tile, in the
// launcher's dark colours (its list's sunken grey at the window's middle, its current row the
// accent's deep blue), and Return chooses the one package of the home folder.
TEST(LauncherWayland, TheKeysOpenTheDarkFilePickerAndChooseAPackage) {
  CompositorSession session;
  auto& compositor = session.compositor;
  auto& daemon = session.daemon;
  korvo::testing::write_text(session.scratch / "home/Racer.apk", "PK");
  session.env["HOME"] = session.scratch / "home";
  session.env["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = "korvo-absent";
  testing::Child child(KORVO_LAUNCHER_BIN, {}, session.env);
  ASSERT_TRUE(child.wait_for_line("first frame presented", testing::first_frame_bound)) << child.output();
  ASSERT_TRUE(compositor->wait_for_toplevel());
  const auto rgb = [&](int x, int y) { return compositor->pixel(x, y).value_or(0); };
  ASSERT_TRUE(session.wait_for_first_tile()) << child.output();
  // Up to the toolbar's search box, Right to Install, Return opens the picker.
  ASSERT_TRUE(compositor->command("key 103"));
  ASSERT_TRUE(compositor->command("key 106"));
  ASSERT_TRUE(compositor->command("key 28"));
  // In the 1184 × 704 window the picker's card is 900 × 600, its list's first row 160 down.
  ASSERT_TRUE(testing::eventually([&] { return rgb(592, 300) == 0x16181Eu; })) << child.output();
  ASSERT_TRUE(testing::eventually([&] {
    const std::uint32_t row = rgb(996, 160);
    return (row & 0xFF) > ((row >> 16) & 0xFF) + 40 && (row & 0xFF) < 0x80;
  })) << std::hex << rgb(996, 160);
  ASSERT_TRUE(compositor->command("key 28"));
  std::vector<p::request::InstallApp> installs;
  ASSERT_TRUE(
      testing::eventually([&] { return !(installs = testing::admin_payloads<p::request::InstallApp>(*daemon)).empty(); }))
      << child.output();
  EXPECT_EQ(installs[0].apk_path, session.scratch / "home/Racer.apk");
}

// On an output of 800 × 600 the window opens at 704 × 504, and the rail gives the logs panel the
// room it needs: drawn in software, the panel stands whole at the window's right end beside each
// page the rail opens, its two buttons drawn, nothing of a page over its list area; its copy
// button hands the logs to wl-copy and its close button closes it. The keys alone open it again
// from the rail and close it with Escape.
TEST(LauncherWayland, OnAnEightHundredBySixHundredOutputTheLogsPanelStandsWholeBesideEveryPage) {
  CompositorSession session({.output = "800x600@1"});
  auto& compositor = session.compositor;
  const std::string clipboard = session.scratch / "clipboard";
  session.env["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = "korvo-absent";
  session.env["PATH"] = std::string(KORVO_SOURCE_DIR) + "/tests/fakes:/usr/bin:/bin";
  session.env["KORVO_FAKE_CLIPBOARD"] = clipboard;
  testing::Child child(KORVO_LAUNCHER_BIN, {}, session.env);
  ASSERT_TRUE(child.wait_for_line("first frame presented", testing::first_frame_bound)) << child.output();
  auto toplevel = compositor->wait_for_toplevel();
  ASSERT_TRUE(toplevel);
  testing::eventually([&] { return (toplevel = compositor->toplevel()) && (*toplevel)["width"] == "704"; });
  ASSERT_TRUE(toplevel);
  ASSERT_EQ(std::pair((*toplevel)["width"], (*toplevel)["height"]), std::pair(std::string("704"), std::string("504")));
  const std::string shot_path = session.scratch / "shot.ppm";
  const auto shot = [&] {
    return compositor->command("snapshot " + shot_path) ? QImage(QString::fromStdString(shot_path)) : QImage();
  };
  const testing::LogsPanelPlaces panel{704};
  ASSERT_TRUE(session.wait_for_first_tile_in(704)) << child.output();
  ASSERT_TRUE(compositor->command("click 125 406"));
  ASSERT_TRUE(session.wait_for_request("GetLogs")) << child.output();
  // Each page once the rail marks it: both buttons, the list area bare (the demo's daemon has no
  // logs: its empty-state line stands in the middle).
  for (const auto& [page, rail_y] : {std::pair{"App Stores", 153}, std::pair{"Extensions", 205},
                                     std::pair{"Settings", 257}, std::pair{"Apps", 101}}) {
    SCOPED_TRACE(page);
    ASSERT_TRUE(compositor->command("click 125 " + std::to_string(rail_y)));
    QImage screen;
    EXPECT_TRUE(testing::eventually([&] {
      screen = shot();
      return !screen.isNull() && (screen.pixel(1, rail_y) & 0xFFFFFF) == 0x3EA6FF &&
             testing::glyph_drawn(screen, panel.close_button()) && testing::glyph_drawn(screen, panel.copy_button()) &&
             testing::only(screen, panel.list_band(90, 250), panel.list_fill) &&
             testing::only(screen, panel.list_band(290, 450), panel.list_fill);
    })) << shot_path;
  }
  const QPoint copy = panel.copy_button().center(), close = panel.close_button().center();
  ASSERT_TRUE(compositor->command("click " + std::to_string(copy.x()) + " " + std::to_string(copy.y())));
  EXPECT_TRUE(testing::eventually([&] { return read_file(clipboard).has_value(); })) << child.output();
  ASSERT_TRUE(compositor->command("click " + std::to_string(close.x()) + " " + std::to_string(close.y())));
  const auto closed = [&] {
    const QImage screen = shot();
    return !screen.isNull() && (screen.pixel(287, 300) & 0xFFFFFF) == 0x21242C && (screen.pixel(700, 60) & 0xFFFFFF) == 0x14161B;
  };
  EXPECT_TRUE(testing::eventually(closed)) << shot_path;
  // The rail holds the keys since the Settings page opened: up to its first entry, down to
  // "Report a problem", Return (evdev Up, Down, Return); then Escape.
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(compositor->command("key 103"));
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(compositor->command("key 108"));
  ASSERT_TRUE(compositor->command("key 28"));
  ASSERT_TRUE(testing::eventually([&] { return compositor->pixel(700, 60).value_or(0) == 0x181B21; })) << shot_path;
  ASSERT_TRUE(compositor->command("key 1"));
  EXPECT_TRUE(testing::eventually(closed)) << shot_path;
}

// The evdev codes of the keys the cases press on the tests' compositor: by their X names, and the
// lower-case letters and digits of a US keyboard.
std::optional<int> evdev_code(const std::string& name) {
  static const std::map<std::string, int> named = {{"Escape", 1}, {"BackSpace", 14}, {"Tab", 15}, {"Return", 28},
                                                    {"space", 57}, {"Up", 103},       {"Down", 108}};
  if (const auto found = named.find(name); found != named.end()) return found->second;
  static const std::string rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  static const int starts[] = {2, 16, 30, 44};
  if (name.size() == 1)
    for (int row = 0; row < 4; ++row)
      if (const auto at = rows[row].find(name[0]); at != std::string::npos) return starts[row] + int(at);
  return std::nullopt;
}

// The device identity page and the logs panel beside the Settings page at 600 to 1440 px, alone
// and together, each closed with the pointer and with the keys; their close buttons in windows
// down to 258 px, by clicks and taps; the logs panel's grip; Tab in the custom identity form
// (side_panels_table.hpp), a launcher run on the software renderer for each part.
class LauncherWaylandSidePanels : public ::testing::TestWithParam<testing::SidePanelsPart> {};

TEST_P(LauncherWaylandSidePanels, StandBesideTheSettingsPageAndCloseByPointerAndByKeysAtEveryWidth) {
  auto inventory = korvo::testing::demo_inventory();
  inventory.answers["GetLogs"] = p::response::Logs{std::vector<p::LogRecord>{
      {.timestamp_ms = 3'723'004, .source = "system", .level = p::LogLevel::Warn, .message = "Start proc", .pid = 412,
       .tid = 7, .tag = "ActivityManager"}}};
  CompositorSession session({}, inventory);
  auto& compositor = session.compositor;
  session.env["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = "korvo-absent";
  testing::Child child(KORVO_LAUNCHER_BIN, {}, session.env);
  ASSERT_TRUE(child.wait_for_line("first frame presented", testing::first_frame_bound)) << child.output();
  ASSERT_TRUE(compositor->wait_for_toplevel());
  const std::string shot_path = session.scratch / "shot.ppm";
  const std::string kept = std::string(KORVO_BINARY_DIR) + "/test-screens/side-panels-wayland-" +
                           testing::side_panels_part_name(GetParam()) + ".png";
  std::filesystem::create_directories(std::string(KORVO_BINARY_DIR) + "/test-screens");
  const auto at = [](const char* command, int x, int y) { return fmt::format("{} {} {}", command, x, y); };
  const auto key = [&](const std::string& name) {
    const bool shift = name.starts_with("shift+");
    const auto code = evdev_code(shift ? name.substr(6) : name);
    return code && compositor->command(fmt::format("key {}{}", *code, shift ? " shift" : "")).has_value();
  };
  testing::PanelsDriver driver{
      .screen =
          [&] {
            return compositor->command("snapshot " + shot_path) ? QImage(QString::fromStdString(shot_path)) : QImage();
          },
      .click = [&](int x, int y) { return compositor->command(at("click", x, y)).has_value(); },
      .tap = [&](int x, int y) { return compositor->command(at("tap", x, y)).has_value(); },
      .move_pointer = [&](int x, int y) { return compositor->command(at("motion 1", x, y)).has_value(); },
      .key = key,
      .type = [&](const std::string& text) { return std::ranges::all_of(text, [&](char c) { return key(std::string(1, c)); }); },
      .drag =
          [&](int from_x, int from_y, int to_x, int to_y) {
            return compositor->command(fmt::format("drag {} {} {} {}", from_x, from_y, to_x, to_y)).has_value();
          },
      .resize = [&](int width, int height) { return compositor->command(at("configure", width, height)).has_value(); },
      .daemon = session.daemon.get(),
      .keep = [&](const QImage& shot) { return kept + (shot.save(QString::fromStdString(kept)) ? "" : " (not saved)"); },
  };
  std::size_t identity_opened = 0;
  testing::side_panels_beside_the_settings_page(driver, GetParam(), identity_opened);
  EXPECT_TRUE(session.wait_for_request("GetDeviceIdentitySettings", identity_opened)) << child.output();
}

INSTANTIATE_TEST_SUITE_P(Parts, LauncherWaylandSidePanels,
                         ::testing::ValuesIn(testing::side_panels_parts),
                         [](const auto& info) { return testing::side_panels_part_name(info.param); });

// Down after a click in the search box, or typing there, goes to the results and Return opens
// the one result, in windows down to 360 px too, by clicks and taps; no rail entry runs
// (search_box_table.hpp): with the demo's diagnostic entries on the rail and without them, a
// launcher run on the software renderer for each, the fake clipboard program (wl-copy) first on
// its search path.
class LauncherWaylandSearchBox : public ::testing::TestWithParam<bool> {};

TEST_P(LauncherWaylandSearchBox, DownAfterTheSearchOpensTheResultAndRunsNoRailEntry) {
  const bool diagnostics = GetParam();
  CompositorSession session;
  auto& compositor = session.compositor;
  const std::string clipboard = session.scratch / "clipboard";
  session.env["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = "korvo-absent";
  session.env["PATH"] = std::string(KORVO_SOURCE_DIR) + "/tests/fakes:/usr/bin:/bin";
  session.env["KORVO_FAKE_CLIPBOARD"] = clipboard;
  session.env["KORVO_DIAGNOSTICS_DIR"] = session.scratch / "bundle";
  testing::Child child(KORVO_LAUNCHER_BIN,
                       diagnostics ? std::vector<std::string>{"--show-copy-bundle-path"} : std::vector<std::string>{},
                       session.env);
  ASSERT_TRUE(child.wait_for_line("first frame presented")) << child.output();
  auto toplevel = compositor->wait_for_toplevel();
  ASSERT_TRUE(toplevel);
  // Fitted to the 1280 × 800 output.
  for (int i = 0; i < 500 && (*toplevel)["width"] != "1184"; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    toplevel = compositor->toplevel();
  }
  ASSERT_EQ((*toplevel)["width"], "1184");
  const std::string shot_path = session.scratch / "shot.ppm";
  const std::string kept = std::string(KORVO_BINARY_DIR) + "/test-screens/search-wayland" +
                           (diagnostics ? "-diagnostics" : "") + ".png";
  std::filesystem::create_directories(std::string(KORVO_BINARY_DIR) + "/test-screens");
  const auto key = [&](const std::string& name) {
    const auto code = evdev_code(name);
    return code && compositor->command(fmt::format("key {}", *code)).has_value();
  };
  testing::SearchDriver driver{
      .width = 1184,
      .screen =
          [&] {
            return compositor->command("snapshot " + shot_path) ? QImage(QString::fromStdString(shot_path)) : QImage();
          },
      .click = [&](int x, int y) { return compositor->command(fmt::format("click {} {}", x, y)).has_value(); },
      .tap = [&](int x, int y) { return compositor->command(fmt::format("tap {} {}", x, y)).has_value(); },
      .resize =
          [&](int width) {
            return compositor->command(fmt::format("configure {} {}", width, (*toplevel)["height"])).has_value();
          },
      .key = key,
      .type = [&](const std::string& text) { return std::ranges::all_of(text, [&](char c) { return key(std::string(1, c)); }); },
      .copied = [&] { return std::filesystem::exists(clipboard); },
      .daemon = session.daemon.get(),
      .keep = [&](const QImage& shot) { return kept + (shot.save(QString::fromStdString(kept)) ? "" : " (not saved)"); },
  };
  testing::down_from_the_search_box_opens_the_result(driver);
  EXPECT_EQ(child.output().find("fatal error"), std::string::npos) << child.output();
}

INSTANTIATE_TEST_SUITE_P(Rail, LauncherWaylandSearchBox, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "WithTheDiagnosticEntries" : "WithoutThem"; });

// Under gamescope every raise hides the window and shows it again, and Qt gives the shown window
// a new wl_surface each time: each raise activates the surface shown then, and a launch after
// three raises still carries a token minted for it, the launcher alive throughout.
TEST(LauncherWayland, RaisesUnderGamescopeActivateTheCurrentSurface) {
  CompositorSession session;
  auto& compositor = session.compositor;
  auto& daemon = session.daemon;
  session.env["QT_WAYLAND_CLIENT_BUFFER_INTEGRATION"] = "korvo-absent";
  session.env["XDG_CURRENT_DESKTOP"] = "gamescope";
  testing::Child child(KORVO_LAUNCHER_BIN, {}, session.env);
  ASSERT_TRUE(child.wait_for_line("first frame presented", testing::first_frame_bound)) << child.output();
  ASSERT_TRUE(compositor->wait_for_toplevel());
  ASSERT_TRUE(daemon->wait_for_subscribers(1));
  const auto recorded = [&](const std::string& word) {
    return (" " + compositor->command("activations").value_or("") + " ").find(" " + word + " ") != std::string::npos;
  };
  for (int raise = 1; raise <= 3; ++raise) {
    const std::string token = "raise-" + std::to_string(raise);
    daemon->push(p::notification::RaiseLauncherWithToken{token});
    const bool activated = testing::eventually([&] { return recorded(token + "@main"); });
    ASSERT_TRUE(activated) << compositor->command("activations").value_or("") << child.output();
    // Shown again: a buffer on the new toplevel.
    ASSERT_TRUE(compositor->wait_for_toplevel()) << child.output();
  }
  // Return, once, on the focused tile of the surface shown now.
  ASSERT_TRUE(session.wait_for_first_tile()) << child.output();
  ASSERT_TRUE(compositor->command("key 28"));
  std::vector<p::request::LaunchApp> launches;
  testing::eventually([&] { return !(launches = testing::admin_payloads<p::request::LaunchApp>(*daemon)).empty(); });
  ASSERT_EQ(launches.size(), 1u) << child.output();
  ASSERT_TRUE(launches[0].activation_token) << child.output();
  const std::string minted = " " + compositor->command("tokens").value_or("") + " ";
  EXPECT_NE(minted.find(" " + *launches[0].activation_token + ":serial=input:surface=main "), std::string::npos)
      << minted;
  EXPECT_EQ(child.output().find("fatal error"), std::string::npos) << child.output();
  EXPECT_EQ(child.output().find("launcher raise failed"), std::string::npos) << child.output();
  EXPECT_EQ(::kill(child.pid(), 0), 0) << child.output();
}

}  // namespace
}  // namespace korvo::launcher
