/*
 * Checks how the runtime directory is chosen, secured and turned into file paths, and how the
 * daemon binary is found. The choice and the path building are tested as plain functions with
 * given values. The remaining tests set environment variables and go through the resolving
 * functions, then look at the real directory's existence, mode, type and owner. In the longer
 * tests the steps build on each other, because variables and files from one step carry over to the
 * next.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "korvo/testing/scratch.hpp"
#include "korvo/transport/runtime_dir.hpp"

namespace korvo::transport {
namespace {

using testing::ScopedEnv;
using testing::TempDir;
namespace fs = testing::fs;

// lstat looks at the entry itself, not at a link's target. The mask drops the file type and keeps
// the permission, setuid, setgid and sticky bits.
mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::lstat(path.c_str(), &st), 0);
  return st.st_mode & 07777;
}

TEST(RuntimeDir, ChoiceOfDirectory) {
  using O = std::optional<std::string>;
  EXPECT_EQ(choose_runtime_dir(O(), O(), 1000), "/tmp/korvo-1000");
  EXPECT_EQ(choose_runtime_dir(O(), O("/run/user/1000"), 1000), "/run/user/1000/korvo");
  // A trailing slash must not produce a double one.
  EXPECT_EQ(choose_runtime_dir(O(), O("/run/user/1000/"), 1000), "/run/user/1000/korvo");
  EXPECT_EQ(choose_runtime_dir(O(), O(""), 1000), "korvo");
  // The override wins and comes back unchanged, even as a relative path and without an added
  // subdirectory.
  EXPECT_EQ(choose_runtime_dir(O("rel/dir"), O("/run/user/1000"), 1000), "rel/dir");
}

TEST(RuntimeDir, PathsInsideTheDirectory) {
  auto paths = launcher_paths("/tmp/korvo-1000/");
  ASSERT_TRUE(paths);
  // The directory keeps the spelling it was given, slash included; only the paths derived from it
  // are joined cleanly.
  EXPECT_EQ(paths->runtime_dir, "/tmp/korvo-1000/");
  EXPECT_EQ(paths->bootstrap_socket, "/tmp/korvo-1000/launcher-bootstrap.sock");
  EXPECT_EQ(paths->admin_socket, "/tmp/korvo-1000/launcher-admin.sock");
  EXPECT_EQ(paths->host_socket, "/tmp/korvo-1000/launcher-host.sock");
  EXPECT_EQ(paths->daemon_pid_file, "/tmp/korvo-1000/launcher-daemon.pid");
  auto empty = launcher_paths("");
  ASSERT_FALSE(empty);
  EXPECT_EQ(empty.error().kind, ErrorKind::InvalidInput);
  EXPECT_EQ(empty.error().text, "runtime_dir must not be empty");
}

TEST(RuntimeDir, ResolvedFromTheEnvironmentAndSecured) {
  TempDir tmp;
  ScopedEnv env;
  // The override must be unset, or a value from the surrounding environment would win. Neither xdg
  // nor the korvo directory inside it exists yet, so both have to be created.
  env.unset("KORVO_LAUNCHER_RUNTIME_DIR").set("XDG_RUNTIME_DIR", tmp / "xdg");
  auto paths = resolve_launcher_paths();
  ASSERT_TRUE(paths) << paths.error().text;
  EXPECT_EQ(paths->runtime_dir, tmp / "xdg/korvo");
  EXPECT_TRUE(fs::is_directory(paths->runtime_dir));

  // The override wins, but a broken XDG_RUNTIME_DIR is still refused.
  env.set("KORVO_LAUNCHER_RUNTIME_DIR", tmp / "own").set("XDG_RUNTIME_DIR", "\xff");
  auto bad = resolve_launcher_paths();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, ErrorKind::InvalidInput);
  EXPECT_EQ(bad.error().text, "XDG_RUNTIME_DIR must be valid unicode");
  env.set("XDG_RUNTIME_DIR", tmp / "xdg");
  paths = resolve_launcher_paths();
  ASSERT_TRUE(paths) << paths.error().text;
  EXPECT_EQ(paths->bootstrap_socket, tmp / "own/launcher-bootstrap.sock");

  env.set("KORVO_LAUNCHER_RUNTIME_DIR", "");
  bad = resolve_launcher_paths();
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, ErrorKind::NotFound);
}

TEST(RuntimeDir, ModeRepairedAndRefusals) {
  TempDir tmp;
  ScopedEnv env;
  env.set("KORVO_LAUNCHER_RUNTIME_DIR", tmp / "run");
  fs::create_directory(tmp / "run");
  ::chmod((tmp / "run").c_str(), 0755);
  // Mode 0755 lets group and others in and is tightened to 0700. The 0500 tried next already shuts
  // them out, so it stays although the owner cannot write.
  ASSERT_TRUE(resolve_launcher_paths());
  EXPECT_EQ(mode_of(tmp / "run"), 0700u);
  ::chmod((tmp / "run").c_str(), 0500);
  ASSERT_TRUE(resolve_launcher_paths());
  EXPECT_EQ(mode_of(tmp / "run"), 0500u);
  ::chmod((tmp / "run").c_str(), 0700);

  // The target is a directory that was accepted a moment ago, so the refusal can only come from
  // the link.
  fs::create_directory_symlink(tmp / "run", tmp / "link");
  env.set("KORVO_LAUNCHER_RUNTIME_DIR", tmp / "link");
  auto link = resolve_launcher_paths();
  ASSERT_FALSE(link);
  EXPECT_EQ(link.error().kind, ErrorKind::AlreadyExists);
  EXPECT_EQ(link.error().text, "runtime dir " + (tmp / "link") + " is not a directory (symlinks are refused)");
  EXPECT_TRUE(fs::is_symlink(tmp / "link"));  // left in place

  // Only root may give a directory to another user, so other accounts skip this part.
  if (::geteuid() == 0) {
    fs::create_directory(tmp / "foreign");
    ASSERT_EQ(::chown((tmp / "foreign").c_str(), 65534, 65534), 0);
    env.set("KORVO_LAUNCHER_RUNTIME_DIR", tmp / "foreign");
    auto foreign = resolve_launcher_paths();
    ASSERT_FALSE(foreign);
    EXPECT_EQ(foreign.error().kind, ErrorKind::PermissionDenied);
    EXPECT_EQ(foreign.error().text, "runtime dir " + (tmp / "foreign") + " must be owned by uid 0");
  }
}

TEST(RuntimeDir, DaemonBinary) {
  ScopedEnv env;
  env.unset("KORVO_LAUNCHER_DAEMON_BIN");
  // Without a configured path the daemon is expected beside the running executable.
  EXPECT_EQ(resolve_daemon_binary("/opt/app/bin/korvo"), "/opt/app/bin/korvo-launcher-daemon");
  // The root path has no parent to look in, so this fails instead of guessing a place.
  auto none = resolve_daemon_binary("/");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().text, "current executable does not have a parent directory");
  env.set("KORVO_LAUNCHER_DAEMON_BIN", "");
  EXPECT_EQ(resolve_daemon_binary("/opt/app/bin/korvo"), "");
  env.set("KORVO_LAUNCHER_DAEMON_BIN", "\xfe");
  EXPECT_EQ(resolve_daemon_binary("/x/korvo").error().text, "KORVO_LAUNCHER_DAEMON_BIN must be valid unicode");
}

}  // namespace
}  // namespace korvo::transport
