#include <gtest/gtest.h>

#include <cstdlib>

#include "launcher_fixture.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;

// The headless weston the test command starts; skipped without it.
std::optional<std::string> test_variable(const char* variable) {
  const char* value = std::getenv(variable);
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

TEST(LauncherWayland, OpensItsWindowUnderWaylandAndFollowsTheDaemon) {
  const auto display = test_variable("KORVO_TEST_WAYLAND_DISPLAY");
  const auto runtime = test_variable("KORVO_TEST_WAYLAND_RUNTIME_DIR");
  if (!display || !runtime) GTEST_SKIP() << "KORVO_TEST_WAYLAND_DISPLAY is not set (tests/run-all starts weston)";
  korvo::testing::TempDir scratch;
  auto daemon = korvo::testing::TestDaemon::start(scratch / "run", korvo::testing::demo_inventory());
  ASSERT_TRUE(daemon);
  testing::Env env = testing::launcher_base_env();
  env["KORVO_LAUNCHER_RUNTIME_DIR"] = (*daemon)->runtime_dir();
  env["WAYLAND_DISPLAY"] = display;
  env["XDG_RUNTIME_DIR"] = runtime;
  testing::Child child(KORVO_LAUNCHER_BIN, {}, env);
  ASSERT_TRUE(child.wait_for_line("first frame presented")) << child.output();
  EXPECT_NE(child.output().find("korvo-launcher-apps-ui: selected Qt "), std::string::npos) << child.output();
  ASSERT_TRUE((*daemon)->wait_for_subscribers(1));
  (*daemon)->push(p::notification::RaiseLauncherWithToken{"token-1"});
  EXPECT_TRUE(child.wait_for_line("launcher raise skipped: no Wayland activator")) << child.output();
}

}  // namespace
}  // namespace korvo::launcher
