#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "child.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "x11.hpp"

namespace korvo::launcher {
namespace {


using testing::Child;
using Env = std::map<std::string, std::optional<std::string>>;

constexpr const char* launcher = KORVO_LAUNCHER_BIN;
constexpr std::uint32_t window_background = 0x14161B;

// The displays the test command starts; a test that needs one it lacks is skipped.
std::optional<std::string> test_display(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

Env base_env() {
  return {{"DISPLAY", std::nullopt},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"WAYLAND_SOCKET", std::nullopt},
          {"QT_QPA_PLATFORM", std::nullopt},
          {"XDG_CURRENT_DESKTOP", std::nullopt},
          {"KORVO_ERROR_TRACKING_DSN", ""},
          {"KORVO_LAUNCHER_REPORT_FIRST_FRAME", "1"}};
}


bool exited_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

using korvo::testing::DaemonSocket;
using korvo::testing::TestDaemon;
namespace p = protocol;

// One daemon with the demo inventory serves every launcher of the suite that leaves it running.
class LauncherProcess : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    scratch_ = new korvo::testing::TempDir();
    daemon_ = start_daemon("shared");
  }
  static void TearDownTestSuite() {
    delete daemon_;
    delete scratch_;
  }
  static TestDaemon* start_daemon(const std::string& name) {
    auto started = TestDaemon::start(*scratch_ / name, korvo::testing::demo_inventory());
    return started ? started->release() : nullptr;
  }
  // The launcher's environment, its runtime directory the daemon's.
  static Env env_for(const TestDaemon& daemon) {
    Env env = base_env();
    env["KORVO_LAUNCHER_RUNTIME_DIR"] = daemon.runtime_dir();
    return env;
  }

  static inline korvo::testing::TempDir* scratch_ = nullptr;
  static inline TestDaemon* daemon_ = nullptr;
};

TEST_F(LauncherProcess, NoDisplayIsAnOrdinaryError) {
  Child child(launcher, {}, base_env());
  const int status = child.wait_exit();
  EXPECT_TRUE(exited_with(status, 1)) << "status " << status;
  const std::string reason = "no Wayland or X11 display answers: WAYLAND_DISPLAY is not set, DISPLAY is not set";
  EXPECT_EQ(child.output(), "korvo-launcher-apps-ui: Qt opengl renderer unavailable (" + reason +
                                ")\n"
                                "korvo-launcher-apps-ui: Qt software renderer unavailable (" +
                                reason +
                                ")\n"
                                "korvo-launcher-apps-ui: UI backend error: no Qt renderer available (" +
                                reason + ")\n");
}

TEST_F(LauncherProcess, UnknownArgumentEndsBeforeAnyRenderer) {
  Child child(launcher, {"--show-copy-bundle-path", "--show-copy-bundle-path=1"}, base_env());
  EXPECT_TRUE(exited_with(child.wait_exit(), 1));
  EXPECT_EQ(child.output(), "korvo-launcher-apps-ui: unknown argument: --show-copy-bundle-path=1\n");
}

// Under Xvfb: OpenGL through Mesa, and the software renderer when Qt's GL integration is off;
// under gamescope the window's close request still ends the launcher, though a hidden window
// does not.
TEST_F(LauncherProcess, OpensItsWindowUnderX11OnEitherRenderer) {
  const auto display = test_display("KORVO_TEST_X11_DISPLAY");
  if (!display) GTEST_SKIP() << "KORVO_TEST_X11_DISPLAY is not set (tests/run-all starts Xvfb)";
  struct Case {
    std::optional<std::string> gl_integration;
    std::optional<std::string> desktop;
    std::vector<std::string> lines;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, {"korvo-launcher-apps-ui: selected Qt opengl renderer"}},
      {"none",
       "KDE",
       {"korvo-launcher-apps-ui: Qt opengl renderer unavailable (no OpenGL context can be created)",
        "korvo-launcher-apps-ui: selected Qt software renderer"}},
      {std::nullopt, "gamescope", {"korvo-launcher-apps-ui: selected Qt opengl renderer"}},
  };
  testing::X11 x11(*display);
  ASSERT_TRUE(x11.connected());
  for (const Case& c : cases) {
    Env env = env_for(*daemon_);
    env["DISPLAY"] = display;
    env["QT_XCB_GL_INTEGRATION"] = c.gl_integration;
    env["XDG_CURRENT_DESKTOP"] = c.desktop;
    Child child(launcher, {}, env);
    ASSERT_TRUE(child.wait_for_line("first frame presented")) << child.output();
    for (const auto& line : c.lines) EXPECT_NE(child.output().find(line + "\n"), std::string::npos) << child.output();

    std::optional<std::uint32_t> window;
    for (int i = 0; i < 100 && !(window = x11.find_window("Korvo Launcher", child.pid())); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(window);
    EXPECT_EQ(x11.wm_class(*window), std::string("io.ostrane.korvo.launcher\0io.ostrane.korvo.launcher\0", 52));
    // The screen is 1280 × 800 and the window fills it from the top left. A frame swapped on a
    // busy machine can reach the screen a moment later.
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{640, 400}, std::pair{1270, 790}}) {
      std::optional<std::uint32_t> pixel;
      for (int i = 0; i < 100 && (pixel = x11.root_pixel(x, y)) != window_background; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      EXPECT_EQ(pixel, window_background) << x << "," << y;
    }

    // Closing the last window ends the launcher cleanly.
    x11.request_close(*window);
    EXPECT_TRUE(exited_with(child.wait_exit(), 0)) << child.output();
  }
}

TEST_F(LauncherProcess, OpensItsWindowUnderWaylandAndFollowsTheDaemon) {
  const auto display = test_display("KORVO_TEST_WAYLAND_DISPLAY");
  const auto runtime = test_display("KORVO_TEST_WAYLAND_RUNTIME_DIR");
  if (!display || !runtime) GTEST_SKIP() << "KORVO_TEST_WAYLAND_DISPLAY is not set (tests/run-all starts weston)";
  std::unique_ptr<TestDaemon> daemon(start_daemon("wayland"));
  ASSERT_TRUE(daemon);
  Env env = env_for(*daemon);
  env["WAYLAND_DISPLAY"] = display;
  env["XDG_RUNTIME_DIR"] = runtime;
  Child child(launcher, {}, env);
  ASSERT_TRUE(child.wait_for_line("first frame presented")) << child.output();
  EXPECT_NE(child.output().find("korvo-launcher-apps-ui: selected Qt "), std::string::npos) << child.output();
  ASSERT_TRUE(daemon->wait_for_subscribers(1));
  daemon->push(p::notification::RaiseLauncherWithToken{"token-1"});
  EXPECT_TRUE(child.wait_for_line("launcher raise skipped: no Wayland activator")) << child.output();
}

// No daemon answers on the bootstrap socket: the system's words, exit 1, no window.
TEST_F(LauncherProcess, EndsWhenNoDaemonAnswers) {
  const auto display = test_display("KORVO_TEST_X11_DISPLAY");
  if (!display) GTEST_SKIP() << "KORVO_TEST_X11_DISPLAY is not set (tests/run-all starts Xvfb)";
  Env env = base_env();
  env["DISPLAY"] = display;
  env["KORVO_LAUNCHER_RUNTIME_DIR"] = *scratch_ / "nobody";
  Child child(launcher, {}, env);
  EXPECT_TRUE(exited_with(child.wait_exit(), 1));
  EXPECT_TRUE(child.output().ends_with("korvo-launcher-apps-ui: selected Qt opengl renderer\n"
                                       "korvo-launcher-apps-ui: No such file or directory (os error 2)\n"))
      << child.output();
}

// The stream breaks once (a reply where notifications belong) and the launcher subscribes
// again; a notification on the new stream is applied; when the daemon goes, the stream ends, the
// next subscription fails and the launcher closes by itself.
TEST_F(LauncherProcess, FollowsTheShellEventStreamUntilTheDaemonGoes) {
  const auto display = test_display("KORVO_TEST_X11_DISPLAY");
  if (!display) GTEST_SKIP() << "KORVO_TEST_X11_DISPLAY is not set (tests/run-all starts Xvfb)";
  std::unique_ptr<TestDaemon> daemon(start_daemon("events"));
  ASSERT_TRUE(daemon);
  const p::ProtocolMessage ack = p::message::AdminResponse{{1, p::response::Ack{}}};
  const p::ProtocolMessage stray = p::message::AdminResponse{{9, p::response::Pong{}}};
  daemon->script(DaemonSocket::Admin, "SubscribeShellEvents", korvo::testing::reply::Messages{{ack, stray}});
  Env env = env_for(*daemon);
  env["DISPLAY"] = display;
  Child child(launcher, {}, env);
  ASSERT_TRUE(child.wait_for_line("first frame presented")) << child.output();
  ASSERT_TRUE(child.wait_for_line("korvo-launcher-ui: shell event stream ended: unexpected shell event message: "
                                  "AdminResponse(AdminResponse { request_id: 9, payload: Pong })"))
      << child.output();
  ASSERT_TRUE(daemon->wait_for_subscribers(1));
  daemon->push(p::notification::RaiseLauncherWithToken{"token-2"});
  ASSERT_TRUE(child.wait_for_line("launcher raise skipped: no Wayland activator")) << child.output();

  daemon->stop();
  ASSERT_TRUE(child.wait_for_line("korvo-launcher-ui: shell event stream ended: failed to fill whole buffer"))
      << child.output();
  ASSERT_TRUE(child.wait_for_line("korvo-launcher-apps-ui: backend gone; closing the launcher UI")) << child.output();
  EXPECT_TRUE(exited_with(child.wait_exit(), 0)) << child.output();
  std::size_t subscriptions = 0;
  for (const auto& request : daemon->requests()) subscriptions += request.variant == "SubscribeShellEvents";
  EXPECT_EQ(subscriptions, 2u);
}

}  // namespace
}  // namespace korvo::launcher
