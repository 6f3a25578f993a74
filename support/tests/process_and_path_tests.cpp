#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <thread>
#include <fstream>

#include "korvo/support/child_process.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo {
namespace {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    std::string pattern = (fs::temp_directory_path() / "korvo-support-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~TempDir() { fs::remove_all(path); }
};

TEST(Path, ParentAndFileName) {
  struct Case {
    std::string_view path;
    std::optional<std::string_view> parent, name;
  };
  const Case cases[] = {
      {"/a/b", "/a", "b"},  {"/a", "/", "a"},       {"a", "", "a"},         {"a/b/", "a", "b"},
      {"/", std::nullopt, std::nullopt},            {"", std::nullopt, std::nullopt},
      {"//a//b", "//a", "b"}, {"a/..", "a", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(path_parent(c.path), c.parent) << c.path;
    EXPECT_EQ(path_file_name(c.path), c.name) << c.path;
  }
  EXPECT_TRUE(path_equal("/a//b/", "/a/b"));
  EXPECT_FALSE(path_equal("/a/b", "a/b"));
}

TEST(Utf8, TrimsUnicodeWhiteSpaceOnly) {
  EXPECT_EQ(trim_unicode_whitespace(" \t4242\n"), "4242");
  EXPECT_EQ(trim_unicode_whitespace("\xC2\xA0" "17\xE2\x80\x83"), "17");  // NBSP, EM SPACE
  EXPECT_EQ(trim_unicode_whitespace("\xFF 1 \xC2"), "\xFF 1 \xC2");        // ill-formed ends stay
  EXPECT_EQ(trim_unicode_whitespace(" \n "), "");
  using Pieces = std::vector<std::string_view>;
  EXPECT_EQ(split_unicode_whitespace("  a\u2003b\n\xC2\xA0 c\xFF "), (Pieces{"a", "b", "c\xFF"}));
  EXPECT_EQ(split_unicode_whitespace(" \t "), Pieces{});
}

TEST(ChildProcess, CapturesBothStreamsAndKeepsTheStatus) {
  auto out = run_process({.argv = {"sh", "-c", "printf out; printf err >&2; exit 3"},
                          .environment = {"PATH=/usr/bin:/bin"},
                          .stdin_mode = StdioMode::Null,
                          .stdout_mode = StdioMode::Capture,
                          .stderr_mode = StdioMode::Capture});
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_EQ(out->out, "out");
  EXPECT_EQ(out->err, "err");
  EXPECT_FALSE(out->success());
  EXPECT_EQ(wait_status_text(out->wait_status), "exit status: 3");
}

TEST(ChildProcess, ChildSeesOnlyTheGivenEnvironmentAndLooksUpItsPath) {
  TempDir dir;
  fs::path tool = dir.path / "tool";
  std::ofstream(tool) << "#!/bin/sh\necho \"$KORVO_X:${HOME-unset}\"\n";
  fs::permissions(tool, fs::perms::owner_all);
  auto out = run_process({.argv = {"tool"},
                          .environment = {"PATH=" + dir.path.string(), "KORVO_X=1"},
                          .stdout_mode = StdioMode::Capture});
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_EQ(out->out, "1:unset\n");

  auto missing = run_process({.argv = {"tool-that-is-not-there"}, .environment = {"PATH=" + dir.path.string()}});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().kind, ErrorKind::NotFound);
  EXPECT_EQ(missing.error().text, "No such file or directory (os error 2)");
}

TEST(ChildProcess, SignalWordingAndDefaultSignalActions) {
  // The child gets default actions even when the parent ignores SIGTERM.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGTERM, &ignore, &old);
  auto out = run_process({.argv = {"/bin/sh", "-c", "kill -TERM $$; sleep 5"}, .environment = {}});
  ::sigaction(SIGTERM, &old, nullptr);
  ASSERT_TRUE(out) << out.error().text;
  EXPECT_EQ(wait_status_text(out->wait_status), "signal: 15 (SIGTERM)");
  EXPECT_EQ(wait_status_text(W_EXITCODE(0, SIGSEGV) | WCOREFLAG), "signal: 11 (SIGSEGV) (core dumped)");
}

TEST(ChildProcess, TheStarterWritesTheChildsInput) {
  TempDir dir;
  const fs::path copy = dir.path / "copy";
  auto child = spawn_process_with_input(
      {.argv = {"/bin/sh", "-c", "cat > \"$1\"", "sh", copy.string()}, .environment = {}, .stdout_mode = StdioMode::Null});
  ASSERT_TRUE(child) << child.error().text;
  const std::string text(200000, 'x');  // beyond a pipe's buffer
  ASSERT_TRUE(write_to_pipe(child->input.get(), text));
  child->input.reset();  // the end of the input
  auto status = child->process.wait();
  ASSERT_TRUE(status);
  EXPECT_EQ(wait_status_text(*status), "exit status: 0");
  EXPECT_EQ(fs::file_size(copy), text.size());
  EXPECT_FALSE(spawn_process_with_input({.argv = {"/bin/true"}, .environment = {}, .stdout_mode = StdioMode::Capture}));

  // A reader that leaves unread: the write fails, and SIGPIPE (default action here) stays away.
  auto gone = spawn_process_with_input({.argv = {"/bin/true"}, .environment = {}});
  ASSERT_TRUE(gone);
  auto written = write_to_pipe(gone->input.get(), std::string(1 << 20, 'x'));
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().kind, ErrorKind::BrokenPipe);
}

TEST(ChildProcess, AnUnwaitedChildIsEndedWithItsOwner) {
  pid_t pid;
  {
    auto child = spawn_process({.argv = {"/bin/sleep", "30"}, .environment = {}});
    ASSERT_TRUE(child);
    pid = child->pid();
  }
  EXPECT_NE(::kill(pid, 0), 0);  // reaped, so the pid is gone
}

// With an interrupt flag watched, a wait still gives the child's own end; once the flag is
// raised the child is ended and the wait fails as interrupted, with or without captured output.
TEST(ChildProcess, AnInterruptFlagEndsTheWaitAndTheChild) {
  std::atomic<bool> flag{false};
  watch_termination_request(&flag);
  auto ended = run_process({.argv = {"sh", "-c", "echo out; exit 3"}, .environment = {"PATH=/usr/bin:/bin"},
                            .stdout_mode = StdioMode::Capture});
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->out, "out\n");
  EXPECT_EQ(WEXITSTATUS(ended->wait_status), 3);

  for (StdioMode out : {StdioMode::Inherit, StdioMode::Capture}) {
    flag = false;
    std::thread raiser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      flag = true;
    });
    auto started = std::chrono::steady_clock::now();
    auto waited = run_process({.argv = {"sleep", "60"}, .environment = {"PATH=/usr/bin:/bin"}, .stdout_mode = out});
    raiser.join();
    ASSERT_FALSE(waited);
    EXPECT_EQ(waited.error().kind, ErrorKind::Interrupted);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
  }
  watch_termination_request(nullptr);
}

TEST(Directories, MakeDirectoriesAndPrivateRuntimeDirChecks) {
  TempDir dir;
  ASSERT_TRUE(make_directories((dir.path / "a/b/c").string()));
  ASSERT_TRUE(make_directories((dir.path / "a/b/c").string()));  // existing is fine
  std::ofstream(dir.path / "file") << "x";
  auto under_file = make_directories((dir.path / "file/sub").string());
  ASSERT_FALSE(under_file);
  EXPECT_EQ(under_file.error().text, "Not a directory (os error 20)");

  fs::path open_dir = dir.path / "open";
  ASSERT_EQ(::mkdir(open_dir.c_str(), 0755), 0);
  ::chmod(open_dir.c_str(), 0755);
  ASSERT_TRUE(ensure_private_runtime_dir(open_dir.string()));
  EXPECT_EQ(fs::status(open_dir).permissions(), fs::perms::owner_all);

  fs::path link = dir.path / "link";
  fs::create_directory_symlink(open_dir, link);
  for (const fs::path& bad : {link, dir.path / "file"}) {
    auto refused = ensure_private_runtime_dir(bad.string());
    ASSERT_FALSE(refused) << bad;
    EXPECT_EQ(refused.error().kind, ErrorKind::AlreadyExists);
    EXPECT_EQ(refused.error().text, "runtime dir " + bad.string() + " is not a directory (symlinks are refused)");
  }
  EXPECT_TRUE(fs::is_symlink(link));

  // Checked without being created: a missing one passes and stays missing.
  ASSERT_TRUE(check_existing_private_runtime_dir((dir.path / "missing").string()));
  EXPECT_FALSE(fs::exists(dir.path / "missing"));
  ASSERT_FALSE(check_existing_private_runtime_dir(link.string()));
  ::chmod(open_dir.c_str(), 0770);
  ASSERT_TRUE(check_existing_private_runtime_dir(open_dir.string()));
  EXPECT_EQ(fs::status(open_dir).permissions(), fs::perms::owner_all);

  if (::getuid() == 0) {
    fs::path foreign = dir.path / "foreign";
    ASSERT_EQ(::mkdir(foreign.c_str(), 0700), 0);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    auto refused = ensure_private_runtime_dir(foreign.string());
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text, "runtime dir " + foreign.string() + " must be owned by uid 0");
  }
}

}  // namespace
}  // namespace korvo
