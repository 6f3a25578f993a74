#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <thread>

#include "child.hpp"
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

TEST(LauncherProcess, NoDisplayIsAnOrdinaryError) {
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

TEST(LauncherProcess, UnknownArgumentEndsBeforeAnyRenderer) {
  Child child(launcher, {"--show-copy-bundle-path", "--show-copy-bundle-path=1"}, base_env());
  EXPECT_TRUE(exited_with(child.wait_exit(), 1));
  EXPECT_EQ(child.output(), "korvo-launcher-apps-ui: unknown argument: --show-copy-bundle-path=1\n");
}

// Under Xvfb: OpenGL through Mesa, and the software renderer when Qt's GL integration is off;
// under gamescope the window's close request still ends the launcher, though a hidden window
// does not.
TEST(LauncherProcess, OpensItsWindowUnderX11OnEitherRenderer) {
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
    Env env = base_env();
    env["DISPLAY"] = display;
    env["QT_XCB_GL_INTEGRATION"] = c.gl_integration;
    env["XDG_CURRENT_DESKTOP"] = c.desktop;
    Child child(launcher, {}, env);
    ASSERT_TRUE(child.wait_for_line("first frame presented")) << child.output();
    for (const auto& line : c.lines) EXPECT_NE(child.output().find(line + "\n"), std::string::npos) << child.output();

    std::optional<std::uint32_t> window;
    for (int i = 0; i < 100 && !(window = x11.find_window("Korvo Launcher")); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    ASSERT_TRUE(window);
    EXPECT_EQ(x11.wm_class(*window), std::string("io.ostrane.korvo.launcher\0io.ostrane.korvo.launcher\0", 52));
    // The screen is 1280 × 800 and the window fills it from the top left.
    for (const auto& [x, y] : {std::pair{5, 5}, std::pair{640, 400}, std::pair{1270, 790}})
      EXPECT_EQ(x11.root_pixel(x, y), window_background) << x << "," << y;

    // Closing the last window ends the launcher cleanly.
    x11.request_close(*window);
    EXPECT_TRUE(exited_with(child.wait_exit(), 0)) << child.output();
  }
}

TEST(LauncherProcess, OpensItsWindowUnderWayland) {
  const auto display = test_display("KORVO_TEST_WAYLAND_DISPLAY");
  const auto runtime = test_display("KORVO_TEST_WAYLAND_RUNTIME_DIR");
  if (!display || !runtime) GTEST_SKIP() << "KORVO_TEST_WAYLAND_DISPLAY is not set (tests/run-all starts weston)";
  Env env = base_env();
  env["WAYLAND_DISPLAY"] = display;
  env["XDG_RUNTIME_DIR"] = runtime;
  Child child(launcher, {}, env);
  ASSERT_TRUE(child.wait_for_line("first frame presented")) << child.output();
  EXPECT_NE(child.output().find("korvo-launcher-apps-ui: selected Qt "), std::string::npos) << child.output();
}

}  // namespace
}  // namespace korvo::launcher
