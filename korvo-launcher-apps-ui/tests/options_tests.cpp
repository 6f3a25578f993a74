/*
 * Checks launcher option parsing and desktop detection by exact comparison of strings. The inputs
 * are process-wide environment variables, so each case sets its own through a scoped guard and
 * reads the result while that guard lives. The guard's destructor then restores the earlier state
 * before the next case runs.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "options.hpp"

namespace korvo::launcher {
namespace {

// Sets or unsets one variable for the test's scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied into a string because setenv or unsetenv may invalidate the pointer getenv returned.
    // An empty optional means the variable was unset, which differs from set but empty.
    if (const char* old = getenv(name)) old_ = old;
    value ? setenv(name, value, 1) : unsetenv(name);
  }
  ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

 private:
  // Only the pointer is kept, so the name must outlive the guard; string literals do.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(LauncherOptions, RemoteProfileMustMatchExactly) {
  struct Case {
    const char* profile;
    bool expected;
  };
  for (const Case& c : {Case{nullptr, false}, Case{"remote-desktop", true}, Case{"Remote-Desktop", false},
                        Case{" remote-desktop", false}, Case{"remote-desktop ", false}, Case{"", false}}) {
    ScopedEnv profile("KORVO_REMOTE_PROFILE", c.profile);
    auto options = parse_launcher_options({});
    ASSERT_TRUE(options);
    EXPECT_EQ(options->show_copy_bundle_path, c.expected) << (c.profile ? c.profile : "(unset)");
  }
}

TEST(LauncherOptions, FlagMayRepeatAndAnythingElseIsRefused) {
  // With the profile unset, a true result below can only come from the flag.
  ScopedEnv profile("KORVO_REMOTE_PROFILE", nullptr);
  const std::vector<std::string> twice = {"--show-copy-bundle-path", "--show-copy-bundle-path"};
  ASSERT_TRUE(parse_launcher_options(twice));
  EXPECT_TRUE(parse_launcher_options(twice)->show_copy_bundle_path);

  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  // In the last case the valid two-byte C3 A9 survives, while the stray FF becomes EF BF BD, the
  // UTF-8 form of U+FFFD.
  const std::vector<Case> refused = {
      {{"--show-copy-bundle-path=1"}, "unknown argument: --show-copy-bundle-path=1"},
      {{"-s"}, "unknown argument: -s"},
      {{""}, "unknown argument: "},
      // Parsing stops at the first stranger.
      {{"--show-copy-bundle-path", "x", "y"}, "unknown argument: x"},
      {{"caf\xC3\xA9\xFF"}, "unknown argument: caf\xC3\xA9\xEF\xBF\xBD"},
  };
  for (const Case& c : refused) {
    auto options = parse_launcher_options(c.args);
    ASSERT_FALSE(options) << c.error;
    EXPECT_EQ(options.error().text, c.error);
  }
}

TEST(LauncherOptions, GamescopeOnlyWhenTheDesktopIsExactlyGamescope) {
  struct Case {
    const char* desktop;
    bool expected;
  };
  // "KDE:gamescope" is false because the colon-separated list is not searched for a matching
  // entry.
  for (const Case& c : {Case{"gamescope", true}, Case{nullptr, false}, Case{"GameScope", false},
                        Case{"gamescope ", false}, Case{"KDE:gamescope", false}, Case{"GNOME", false},
                        Case{"gamescope\xFF", false}}) {
    ScopedEnv desktop("XDG_CURRENT_DESKTOP", c.desktop);
    EXPECT_EQ(gamescope_test(), c.expected) << (c.desktop ? c.desktop : "(unset)");
  }
}

}  // namespace
}  // namespace korvo::launcher
