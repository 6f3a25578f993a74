// The session environment completed from the host, and the host directories found for it.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>

#include "korvo/manifest/environment.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/testing/scratch.hpp"

namespace korvo::manifest {
namespace {

using korvo::testing::TempDir;

void write(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

LaunchManifest with_env(EnvList env) {
  LaunchManifest m;
  m.remote_root = "/opt/b";
  m.env = std::move(env);
  return m;
}

TEST(Environment, RealHomeReplacesEveryEarlierEntry) {
  LaunchManifest plain = with_env({{"KORVO_CAPSULE_REAL_HOME", "/x"}});
  ASSERT_TRUE(manifest_env_set_capsule_real_home(plain, "/home/u").has_value());
  EXPECT_EQ(plain.env, (EnvList{{"KORVO_CAPSULE_REAL_HOME", "/x"}}));

  LaunchManifest capsule =
      with_env({{"KORVO_CAPSULE_REAL_HOME", "/a"}, {"A", "1"}, {"KORVO_CAPSULE_REAL_HOME", "/b"}, {"B", "2"}});
  capsule.capsule = CapsulePolicy{};
  ASSERT_TRUE(manifest_env_set_capsule_real_home(capsule, "/home/u").has_value());
  EXPECT_EQ(capsule.env, (EnvList{{"A", "1"}, {"B", "2"}, {"KORVO_CAPSULE_REAL_HOME", "/home/u"}}));

  LaunchManifest host = with_env({{"A", "1"}});
  host.host_package_id = "org.example.app";
  auto refused = manifest_env_set_capsule_real_home(host, "/home/\xFF");
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().text, "real home is not valid UTF-8: /home/\xEF\xBF\xBD");
  EXPECT_EQ(host.env, (EnvList{{"A", "1"}}));
}

// Sets the seven display variables for one test and puts the old values back afterwards.
class HostDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    for (std::string_view name : kHostDisplayVariables) {
      const char* v = ::getenv(std::string(name).c_str());
      saved_[std::string(name)] = v ? std::optional<std::string>(v) : std::nullopt;
      ::unsetenv(std::string(name).c_str());
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        ::setenv(name.c_str(), value->c_str(), 1);
      } else {
        ::unsetenv(name.c_str());
      }
    }
  }
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(HostDisplay, SnapshotTakesSetNonEmptyUtf8ValuesInOrder) {
  ::setenv("DESKTOP_STARTUP_ID", "id", 1);
  ::setenv("WAYLAND_DISPLAY", "wayland-0", 1);
  ::setenv("XAUTHORITY", "", 1);
  ::setenv("DISPLAY", "\xFF", 1);
  ::setenv("XDG_RUNTIME_DIR", "/run/user/1000", 1);
  EXPECT_EQ(host_display_env_snapshot(), (EnvList{{"WAYLAND_DISPLAY", "wayland-0"},
                                                  {"XDG_RUNTIME_DIR", "/run/user/1000"},
                                                  {"DESKTOP_STARTUP_ID", "id"}}));
}

TEST(Environment, HostDisplayValuesWin) {
  struct Case {
    const char* what;
    EnvList env;
    EnvList snapshot;
    EnvList expected;
  };
  const Case cases[] = {
      {"replaced in place", {{"A", "1"}, {"WAYLAND_DISPLAY", "wayland-9"}, {"B", "2"}},
       {{"WAYLAND_DISPLAY", "wayland-0"}},
       {{"A", "1"}, {"WAYLAND_DISPLAY", "wayland-0"}, {"B", "2"}}},
      {"only the first of a name", {{"DISPLAY", ":5"}, {"DISPLAY", ":6"}}, {{"DISPLAY", ":0"}},
       {{"DISPLAY", ":0"}, {"DISPLAY", ":6"}}},
      {"missing ones appended in order", {{"A", "1"}},
       {{"WAYLAND_DISPLAY", "w"}, {"XAUTHORITY", ""}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/b"}, {"PATH", "/x"}},
       {{"A", "1"}, {"WAYLAND_DISPLAY", "w"}, {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/b"}}},
      {"native Wayland drops DISPLAY", {{"KORVO_NATIVE_WAYLAND", "1"}, {"DISPLAY", ":1"}, {"DISPLAY", ":2"}},
       {{"DISPLAY", ":0"}, {"WAYLAND_DISPLAY", "w"}},
       {{"KORVO_NATIVE_WAYLAND", "1"}, {"WAYLAND_DISPLAY", "w"}}},
      {"only the exact switch counts", {{"KORVO_NATIVE_WAYLAND", "true"}, {"DISPLAY", ":1"}}, {{"DISPLAY", ":0"}},
       {{"KORVO_NATIVE_WAYLAND", "true"}, {"DISPLAY", ":0"}}},
  };
  for (const Case& c : cases) {
    LaunchManifest m = with_env(c.env);
    manifest_env_pass_host_display(m, c.snapshot);
    EXPECT_EQ(m.env, c.expected) << c.what;
  }
}

TEST(Environment, GamescopeFileGivesItsDisplayWhenTheSocketExists) {
  TempDir dir;
  const std::string file = dir.str() + "/gamescope-environment";
  EXPECT_EQ(gamescope_display_from_environment_file({}, dir.str()), EnvList{});  // no file

  write(file, "GAMESCOPE_WAYLAND_DISPLAY=gamescope-0\r\nDISPLAY=:0\nFOO=bar\n export XAUTHORITY=/x\nXAUTHORITY=\nnoequals\n");
  EXPECT_EQ(gamescope_display_from_environment_file({}, dir.str()), EnvList{});  // no socket yet
  write(dir.str() + "/gamescope-0", "");
  EXPECT_EQ(gamescope_display_from_environment_file({}, dir.str()),
            (EnvList{{"GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0"}, {"DISPLAY", ":0"}}));
  EXPECT_EQ(gamescope_display_from_environment_file({{"DISPLAY", ":9"}}, dir.str()),
            (EnvList{{"GAMESCOPE_WAYLAND_DISPLAY", "gamescope-0"}}));
  EXPECT_EQ(gamescope_display_from_environment_file({{"GAMESCOPE_WAYLAND_DISPLAY", "g"}}, dir.str()), EnvList{});

  // An absolute socket path stands for itself; a last line without a line feed counts.
  write(file, "DISPLAY=:1\nGAMESCOPE_WAYLAND_DISPLAY=" + dir.str() + "/gamescope-0");
  EXPECT_EQ(gamescope_display_from_environment_file({}, dir.str()),
            (EnvList{{"DISPLAY", ":1"}, {"GAMESCOPE_WAYLAND_DISPLAY", dir.str() + "/gamescope-0"}}));

  write(file, "GAMESCOPE_WAYLAND_DISPLAY=gamescope-0\nDISPLAY=\xFF\n");
  EXPECT_EQ(gamescope_display_from_environment_file({}, dir.str()), EnvList{});
}

// Where gamescope's file stands something else (a FIFO nobody writes, a device, a socket), the
// display is not completed, as when the file is missing, and nothing is waited on. Each look runs
// in a child of its own, so one that a FIFO holds fails within the bound.
TEST(Environment, GamescopeFileThatIsNoRegularFileGivesNothingUnwaited) {
  for (const auto& other : korvo::testing::kNotRegularFiles) {
    if (other.endless) continue;  // read whole where it was not refused: it would fill the memory
    SCOPED_TRACE(other.kind);
    TempDir dir;
    write(dir.str() + "/gamescope-0", "");
    ASSERT_TRUE(other.make(dir.str() + "/gamescope-environment"));
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(gamescope_display_from_environment_file({}, dir.str()).empty() ? 0 : 1);
    auto status = ChildProcess(child, korvo::testing::wait_end(std::chrono::seconds(10))).wait();
    ASSERT_TRUE(status) << status.error().text;
    EXPECT_EQ(wait_status_text(*status), "exit status: 0");
  }
}

TEST(Environment, HostAudioDirectoryTakesTheFirstRuleThatHolds) {
  TempDir tmp;
  const std::string xdg = tmp.str() + "/xdg";
  const std::string user = tmp.str() + "/user";
  const std::string absent = tmp.str() + "/absent";
  ASSERT_EQ(::mkdir(xdg.c_str(), 0700), 0);
  using Opt = std::optional<std::string_view>;
  auto audio = [](Opt override_dir, Opt runtime, std::string_view user_dir) {
    return host_audio_runtime_dir(override_dir, runtime, user_dir).value_or("<none>");
  };

  EXPECT_EQ(audio("/srv/audio", xdg, user), "/srv/audio");
  EXPECT_EQ(audio("audio", "/run/user/1000", absent), "/run/user/1000");  // not looked for on disk
  EXPECT_EQ(audio({}, "/run/user", absent), "/run/user");
  EXPECT_EQ(audio({}, xdg, absent), xdg);  // last resort: the runtime directory itself
  EXPECT_EQ(audio({}, "relative", absent), "<none>");
  EXPECT_EQ(audio({}, {}, absent), "<none>");

  ASSERT_EQ(::mkdir(user.c_str(), 0700), 0);
  EXPECT_EQ(audio({}, xdg, user), user);
  EXPECT_EQ(audio({}, "/run/username", user), user);
  write(xdg + "/pipewire-0", "");
  EXPECT_EQ(audio({}, xdg, user), xdg);
  std::filesystem::remove(xdg + "/pipewire-0");
  ASSERT_EQ(::mkdir((xdg + "/pulse").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((xdg + "/pulse/native").c_str(), 0700), 0);  // any kind of file counts
  EXPECT_EQ(audio({}, xdg, user), xdg);
}

TEST(Environment, DerivedDirectoriesPreferTheLastEntry) {
  LaunchManifest m = with_env({{"HOME", "/h1"}, {"KORVO_LAUNCHER_RUNTIME_DIR", "/r"}, {"HOME", "/h2"}});
  EXPECT_EQ(manifest_home_or_runtime_dir(m), "/h2");
  EXPECT_EQ(manifest_launcher_runtime_dir(m), "/r");

  m = with_env({{"KORVO_LAUNCHER_RUNTIME_DIR", "/r1"}, {"KORVO_LAUNCHER_RUNTIME_DIR", ""}});
  EXPECT_EQ(manifest_home_or_runtime_dir(m), "");
  EXPECT_EQ(manifest_launcher_runtime_dir(m), "");

  m = with_env({});
  m.remote_root = "/opt/bundle///";
  EXPECT_EQ(manifest_home_or_runtime_dir(m), "/opt/bundle/run");
  EXPECT_EQ(manifest_launcher_runtime_dir(m), "/opt/bundle/run");
  m.remote_root = "/";
  EXPECT_EQ(manifest_launcher_runtime_dir(m), "/run");
}

}  // namespace
}  // namespace korvo::manifest
