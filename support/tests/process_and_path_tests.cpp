#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/loop.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/ptrace.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <random>
#include <sstream>
#include <thread>
#include <fstream>

#include <fmt/format.h>

#include "korvo/support/bounds.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/sha256.hpp"
#include "korvo/support/termination.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/utf8.hpp"
#include "korvo/support/wait_clock.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/testing/scratch.hpp"

namespace korvo {
namespace {

namespace fs = std::filesystem;

using korvo::testing::TempDir;

// A forked child (pid 0 in it) and a pipe from it to its parent; pid -1 where either could not
// be made.
struct ForkedWithPipe {
  pid_t pid = -1;
  UniqueFd read_end, write_end;
};
ForkedWithPipe fork_with_pipe() {
  int pipe_fds[2];
  if (::pipe2(pipe_fds, O_CLOEXEC) != 0) return {};
  ForkedWithPipe forked{-1, UniqueFd(pipe_fds[0]), UniqueFd(pipe_fds[1])};
  forked.pid = ::fork();
  return forked;
}

std::string read_to_end(int fd) {
  std::string text;
  char buffer[512];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(n));
  return text;
}

// The child's side of in_child and in_traced_child: `body` run (as nobody, where asked and the
// child is root's), its text written to `out`, and the child ended.
[[noreturn]] void run_in_child(const std::function<std::string()>& body, bool as_plain_user, int out) {
  constexpr uid_t nobody = 65534;
  if (as_plain_user && ::getuid() == 0 &&
      (::setgroups(0, nullptr) != 0 || ::setgid(nobody) != 0 || ::setuid(nobody) != 0)) {
    ::_exit(2);
  }
  std::string text = body();
  ::_exit(::write(out, text.data(), text.size()) == static_cast<ssize_t>(text.size()) ? 0 : 3);
}

// Runs `body` in a forked child and hands back the text it returns, or how the child ended when
// it did not return within the bound (a write blocked on a FIFO, say). With `as_plain_user` a
// child of root first becomes nobody, since permission bits never stop root.
std::string in_child(const std::function<std::string()>& body, bool as_plain_user = false) {
  auto [pid, read_end, write_end] = fork_with_pipe();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    run_in_child(body, as_plain_user, write_end.get());
  }
  write_end.reset();
  auto status = ChildProcess(pid, korvo::testing::wait_end(std::chrono::seconds(10))).wait();
  if (!status) return "child: " + status.error().text;
  if (wait_status_text(*status) != "exit status: 0") return "child: " + wait_status_text(*status);
  return read_to_end(read_end.get());
}

// What in_traced_child gives where the machine lets no process trace another (a container's
// rules, Yama's highest level).
constexpr std::string_view kTracingRefused = "child: tracing refused";

// Runs `body` as in_child does, the child stopped at each entry to a system call and each exit
// from one, where `at_stop` is called with the call's number (-1 at an exit): a test looks at
// what the child has made at every step of its work, or changes it between two steps.
std::string in_traced_child(const std::function<std::string()>& body, bool as_plain_user,
                            const std::function<void(long call)>& at_stop) {
  auto [pid, read_end, write_end] = fork_with_pipe();
  if (pid < 0) return "no fork";
  if (pid == 0) {
    if (::ptrace(PTRACE_TRACEME, 0, nullptr, nullptr) != 0 || ::raise(SIGSTOP) != 0) ::_exit(4);
    run_in_child(body, as_plain_user, write_end.get());
  }
  write_end.reset();
  // A child that never ends is killed at the bound; through its pidfd, which never names another.
  UniqueFd child(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)));
  std::mutex mutex;
  std::condition_variable ended_changed;
  bool ended = false, killed = false;
  std::thread watchdog([&] {
    std::unique_lock lock(mutex);
    if (!ended_changed.wait_until(lock, korvo::testing::wait_end(std::chrono::seconds(10)), [&] { return ended; })) {
      killed = true;
      if (child) ::syscall(SYS_pidfd_send_signal, child.get(), SIGKILL, nullptr, 0);
    }
  });
  int status = 0;
  std::string how;
  if (::waitpid(pid, &status, 0) != pid || !WIFSTOPPED(status)) {
    how = WIFEXITED(status) && WEXITSTATUS(status) == 4 ? kTracingRefused : "child: not stopped at its start";
  } else {
    ::ptrace(PTRACE_SETOPTIONS, pid, nullptr, PTRACE_O_TRACESYSGOOD | PTRACE_O_EXITKILL);
    int pass = 0;  // a signal the child got, handed on
    while (::ptrace(PTRACE_SYSCALL, pid, nullptr, pass) == 0 && ::waitpid(pid, &status, 0) == pid && WIFSTOPPED(status)) {
      pass = 0;
      if (WSTOPSIG(status) != (SIGTRAP | 0x80)) {
        pass = WSTOPSIG(status);
        continue;
      }
      struct __ptrace_syscall_info info {};
      const bool told = ::ptrace(PTRACE_GET_SYSCALL_INFO, pid, sizeof info, &info) > 0;
      at_stop(told && info.op == PTRACE_SYSCALL_INFO_ENTRY ? static_cast<long>(info.entry.nr) : -1);
    }
    if (!WIFEXITED(status) && !WIFSIGNALED(status) && ::waitpid(pid, &status, 0) != pid) how = "child: lost";
  }
  {
    std::lock_guard lock(mutex);
    ended = true;
  }
  ended_changed.notify_all();
  watchdog.join();
  if (killed) return "child: killed at its bound";
  if (!how.empty()) return how;
  if (wait_status_text(status) != "exit status: 0") return "child: " + wait_status_text(status);
  return read_to_end(read_end.get());
}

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
  // A file started under another name is not looked up by it, and knows itself by that name.
  auto named = run_process({.argv = {"not-on-the-path", "-c", "echo $0"},
                            .environment = {"PATH=" + dir.path.string()},
                            .stdout_mode = StdioMode::Capture,
                            .executable = "/bin/sh"});
  ASSERT_TRUE(named) << named.error().text;
  EXPECT_EQ(named->out, "not-on-the-path\n");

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

// The answer is read while the child still runs, and the child is ended with its owner.
TEST(ChildProcess, TheStarterReadsTheChildsOutputBeforeItEnds) {
  auto child = spawn_process_with_output({.argv = {"/bin/sh", "-c", "echo answer; exec sleep 30"}, .environment = {}});
  ASSERT_TRUE(child) << child.error().text;
  std::string line;
  char c = 0;
  while (line.empty() || line.back() != '\n') {
    pollfd readable{child->output.get(), POLLIN, 0};
    ASSERT_EQ(::poll(&readable, 1, 10000), 1);
    ASSERT_EQ(::read(child->output.get(), &c, 1), 1);
    line += c;
  }
  EXPECT_EQ(line, "answer\n");
  const pid_t pid = child->process.pid();
  EXPECT_EQ(::kill(pid, 0), 0);
  { const ChildProcess gone = std::move(child->process); }
  EXPECT_NE(::kill(pid, 0), 0);
  EXPECT_FALSE(spawn_process_with_output({.argv = {"/bin/true"}, .environment = {}, .stderr_mode = StdioMode::Capture}));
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

// With a termination request watched, a wait still gives the child's own end; once the request
// is raised the child is ended and the wait fails as interrupted, with or without captured output.
TEST(ChildProcess, ATerminationRequestEndsTheWaitAndTheChild) {
  TerminationRequest untouched;
  watch_termination_request(&untouched);
  auto ended = run_process({.argv = {"sh", "-c", "echo out; exit 3"}, .environment = {"PATH=/usr/bin:/bin"},
                            .stdout_mode = StdioMode::Capture});
  ASSERT_TRUE(ended);
  EXPECT_EQ(ended->out, "out\n");
  EXPECT_EQ(WEXITSTATUS(ended->wait_status), 3);

  for (StdioMode out : {StdioMode::Inherit, StdioMode::Capture}) {
    TerminationRequest request;
    watch_termination_request(&request);
    std::thread raiser([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      request.raise();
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

// A caught SIGTERM ends each wait a signal must end wherever it lands: before the wait starts,
// while a child starts, or once the wait blocks, also a write to a held descriptor that blocks. Each case runs in a process of its own, since
// the process's request is never lowered; a lost signal fails within the bound (far below the
// waits' own minute) instead of hanging.
TEST(Termination, ACaughtSignalEndsEachWaitWheneverItLands) {
  using Wait = std::function<bool()>;  // true when the wait ended because of the request
  const SpawnRequest sleeper{.argv = {"sleep", "60"}, .environment = {"PATH=/usr/bin:/bin"}};
  SpawnRequest captured = sleeper;
  captured.stdout_mode = StdioMode::Capture;
  TempDir dir;
  const std::string fifo = dir / "out.fifo", input = dir / "in.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(input.c_str(), 0600), 0);
  // A held descriptor that blocks, as the shell's do, and is never read.
  auto unread_held = [](int writer) {
    auto written = write_output_file(fmt::format("/dev/fd/{}", writer), std::string(1 << 22, 'x'));
    return !written && written.error().kind == ErrorKind::Interrupted;
  };
  const std::vector<std::pair<std::string, Wait>> waits = {
      {"child wait", Wait([&] {
         auto child = spawn_process(sleeper);
         if (!child) return false;
         auto done = child->wait();
         return !done && done.error().kind == ErrorKind::Interrupted;
       })},
      {"captured child wait", Wait([&] {
         auto done = run_process(captured);
         return !done && done.error().kind == ErrorKind::Interrupted;
       })},
      {"clock pause", Wait([] {
         WaitClock::system().pause(std::chrono::seconds(60));
         return process_termination_request().raised();
       })},
      // An output FIFO that no reader opens, and one whose reader never reads.
      {"output FIFO without a reader", Wait([&] {
         auto written = write_output_file(fifo, "x");
         return !written && written.error().kind == ErrorKind::Interrupted;
       })},
      {"output FIFO that is not read", Wait([&] {
         UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
         auto written = write_output_file(fifo, std::string(1 << 20, 'x'));
         return reader && !written && written.error().kind == ErrorKind::Interrupted;
       })},
      {"held pipe that is not read", Wait([&] {
         int ends[2];
         return ::pipe2(ends, O_CLOEXEC) == 0 && unread_held(ends[1]);
       })},
      {"held socket that is not read", Wait([&] {
         int ends[2];
         return ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) == 0 && unread_held(ends[1]);
       })},
      {"held terminal that is not read", Wait([&] {
         const int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
         if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0) return false;
         const int terminal = ::open(::ptsname(master), O_WRONLY | O_NOCTTY | O_CLOEXEC);
         return terminal >= 0 && unread_held(terminal);
       })},
      // An input FIFO whose writer never comes, and one whose writer never writes.
      {"input FIFO without a writer", Wait([&] {
         auto read = read_input_file(input, kNoSizeBound);
         return !read && read.error().kind == ErrorKind::Interrupted;
       })},
      {"input FIFO whose writer is silent", Wait([&] {
         UniqueFd writer(::open(input.c_str(), O_RDWR | O_CLOEXEC));  // a writer that never ends
         auto read = read_input_file(input, kNoSizeBound);
         return writer && !read && read.error().kind == ErrorKind::Interrupted;
       })},
  };
  for (const auto& [name, wait] : waits) {
    for (int delay_us : {0, 100, 1000, 10000, 50000}) {
      SCOPED_TRACE(fmt::format("{} after {} us", name, delay_us));
      int ready[2];
      ASSERT_EQ(::pipe(ready), 0);
      pid_t waiter = ::fork();
      ASSERT_GE(waiter, 0);
      if (waiter == 0) {
        ::close(ready[0]);
        if (!catch_termination_signal(SIGTERM)) ::_exit(2);
        watch_termination_request(&process_termination_request());
        if (::write(ready[1], "r", 1) != 1) ::_exit(2);
        ::_exit(wait() ? 0 : 1);
      }
      ::close(ready[1]);
      char byte = 0;
      ASSERT_EQ(::read(ready[0], &byte, 1), 1);
      ::close(ready[0]);
      std::this_thread::sleep_for(std::chrono::microseconds(delay_us));
      ASSERT_EQ(::kill(waiter, SIGTERM), 0);
      auto status = ChildProcess(waiter, korvo::testing::wait_end(std::chrono::seconds(10))).wait();
      ASSERT_TRUE(status) << status.error().text;
      EXPECT_EQ(wait_status_text(*status), "exit status: 0");
    }
  }
}

// A child past its time limit is asked to end (SIGTERM), killed when it does not, and reaped; its
// wait, captured or not, fails as timed out.
TEST(ChildProcess, ATimeLimitEndsTheChildTermThenKill) {
  TempDir dir;
  const std::string asked = dir / "asked";
  struct Case {
    std::string script;
    bool sees_term;  // it ends on SIGTERM and leaves its mark; the other one only SIGKILL ends
  };
  const Case cases[] = {
      {"trap 'echo > \"$0\"; exit 0' TERM; while :; do sleep 0.05; done", true},
      {"trap '' TERM; exec sleep 60", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script);
    fs::remove(asked);
    const auto started = std::chrono::steady_clock::now();
    auto ran = run_process({.argv = {"/bin/sh", "-c", c.script, asked}, .environment = {"PATH=/usr/bin:/bin"},
                            .stdout_mode = StdioMode::Capture, .stderr_mode = StdioMode::Null,
                            .time_limit = std::chrono::milliseconds(300)});
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().kind, ErrorKind::TimedOut);
    EXPECT_EQ(ran.error().text, "the child did not end within its time limit and was ended");
    EXPECT_EQ(fs::exists(asked), c.sees_term);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10));
  }
  auto child = spawn_process({.argv = {"/bin/sleep", "60"}, .environment = {}, .time_limit = std::chrono::milliseconds(100)});
  ASSERT_TRUE(child);
  pid_t pid = child->pid();
  EXPECT_EQ(child->wait().error().kind, ErrorKind::TimedOut);
  EXPECT_NE(::kill(pid, 0), 0);  // reaped
}

// What a child started itself ends with it: at its time limit, on a termination request, when
// its owner lets it go unwaited, and when a signal ends its owner, the child's whole process
// group is ended.
TEST(ChildProcess, EndingAChildEndsWhatItStarted) {
  TempDir dir;
  const std::string pid_file = dir / "grandchild";
  enum class End { TimeLimit, Termination, Unwaited, OwnerSignalled };
  for (End end : {End::TimeLimit, End::Termination, End::Unwaited, End::OwnerSignalled}) {
    SCOPED_TRACE(static_cast<int>(end));
    fs::remove(pid_file);
    SpawnRequest request{.argv = {"/bin/sh", "-c", "sleep 60 & echo $! > \"$0\"; wait", pid_file},
                         .environment = {"PATH=/usr/bin:/bin"},
                         .own_process_group = true};
    // Long enough for a loaded machine's shell to write the pid file before the limit ends it.
    if (end == End::TimeLimit) request.time_limit = std::chrono::seconds(2);
    TerminationRequest termination;
    if (end == End::Termination) watch_termination_request(&termination);
    {
      // The owner a signal ends is a process of its own, which starts the child and waits.
      pid_t owner = -1;
      if (end == End::OwnerSignalled) {
        owner = ::fork();
        ASSERT_GE(owner, 0);
        if (owner == 0) {
          if (!end_child_groups_on_signal(SIGTERM)) ::_exit(2);
          auto started = spawn_process(request);
          if (!started) ::_exit(3);
          ChildProcess held = std::move(*started);
          while (true) ::pause();
        }
      }
      Result<ChildProcess> child = owner > 0 ? Result<ChildProcess>(ChildProcess()) : spawn_process(request);
      ASSERT_TRUE(child) << child.error().text;
      std::string text;
      for (int i = 0; i < 2000 && (text = korvo::read_file(pid_file).value_or("")).empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));  // until the shell has written it
      }
      ASSERT_FALSE(text.empty());
      const pid_t grandchild = std::stoi(text);
      if (end == End::Termination) termination.raise();
      if (end == End::OwnerSignalled) {
        ASSERT_EQ(::kill(owner, SIGTERM), 0);
        auto status = ChildProcess(owner, korvo::testing::wait_end(std::chrono::seconds(30))).wait();
        ASSERT_TRUE(status) << status.error().text;
        EXPECT_EQ(wait_status_text(*status), "signal: 15 (SIGTERM)");  // it still ends by the signal
      } else if (end == End::Unwaited) {
        *child = ChildProcess();  // dropped unwaited
      } else {
        EXPECT_FALSE(child->wait());
      }
      watch_termination_request(nullptr);
      // Ended: gone, or a zombie until init reaps it.
      auto alive = [&] {
        auto stat = korvo::read_file(fmt::format("/proc/{}/stat", grandchild));
        if (!stat) return false;
        auto close = stat->rfind(')');
        return close == std::string::npos || stat->substr(close + 2, 1) != "Z";
      };
      for (int i = 0; i < 2000 && alive(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      EXPECT_FALSE(alive()) << "the grandchild " << grandchild << " outlived the child";
      if (alive()) ::kill(grandchild, SIGKILL);
    }
  }
}

// A watched child runs as long as the watch shows progress, whatever its length, and is ended
// once the watch has been quiet for its limit, with the watch's own error.
TEST(ChildProcess, AProgressWatchBoundsTheChildByItsQuietTime) {
  using ms = std::chrono::milliseconds;
  struct Case {
    std::string name;
    ms child_runs;   // the child's own length
    ms reports_for;  // how long the feeder writes, every 50 ms
    bool ends_feed;  // the feeder closes its end afterwards
    bool ok;
  };
  const Case cases[] = {
      {"progress all along", ms(1500), ms(3000), false, true},
      {"silent", ms(30000), ms(0), false, false},
      {"progress that stops", ms(30000), ms(400), false, false},
      {"a feed that ends", ms(30000), ms(200), true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    int feed[2];
    ASSERT_EQ(::pipe(feed), 0);
    UniqueFd read_end(feed[0]), write_end(feed[1]);
    std::atomic<bool> done{false};
    std::thread feeder([&] {
      const auto until = std::chrono::steady_clock::now() + c.reports_for;
      while (!done.load() && std::chrono::steady_clock::now() < until) {
        if (::write(write_end.get(), "p", 1) != 1) break;
        std::this_thread::sleep_for(ms(50));
      }
      if (c.ends_feed) write_end.reset();
    });
    int progress = 0;
    ProgressWatch watch{.fd = read_end.get(),
                        .quiet_limit = ms(400),
                        .on_readable = [&] {
                          char byte;
                          if (::read(read_end.get(), &byte, 1) != 1) return ProgressWatch::Read::Ended;
                          ++progress;
                          return ProgressWatch::Read::Progress;
                        },
                        .on_quiet = [] { return Error(ErrorKind::TimedOut, "quiet for too long"); }};
    const auto started = std::chrono::steady_clock::now();
    auto ran = run_process({.argv = {"/bin/sleep", fmt::format("{}", c.child_runs.count() / 1000.0)},
                            .environment = {}, .stdout_mode = StdioMode::Capture},
                           watch);
    const auto took = std::chrono::steady_clock::now() - started;
    done = true;
    feeder.join();
    EXPECT_EQ(ran.has_value(), c.ok) << (ran ? "" : ran.error().text);
    if (!c.ok) {
      EXPECT_EQ(ran.error().text, "quiet for too long");
      EXPECT_LT(took, std::chrono::seconds(10));
    }
  }
}

TEST(Bounds, OnlyAShorterWholeNumberOfMillisecondsShortensABound) {
  using ms = std::chrono::milliseconds;
  const ms bound(120000);
  const std::pair<std::optional<std::string_view>, ms> cases[] = {
      {std::nullopt, bound}, {"", bound},       {"250", ms(250)},  {"0250", ms(250)}, {"0", bound},
      {"-5", bound},         {"+5", bound},     {"5ms", bound},    {"120000", bound}, {"999999999", bound},
      {"1234567890", bound}, {" 5", bound},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(shortened_bound(text, bound), expected) << text.value_or("<none>");
  EXPECT_EQ(bound_text(ms(120000)), "120 s");
  EXPECT_EQ(bound_text(ms(300)), "300 ms");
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

// A file of the program's own is refused unopened where something else stands at its name, or
// at the end of a link there: a FIFO would hold the open until a reader came, a device would
// swallow the state. Each write runs in a process of its own, so one that blocks fails in time.
TEST(Files, AWriteRefusesWhatIsNoRegularFileUnopened) {
  TempDir dir;
  const std::string fifo = dir / "fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  struct Case {
    std::string name;
    std::function<bool(const std::string&)> make;
  };
  std::vector<Case> cases = {
      {"link to a FIFO", [&](const std::string& path) { return ::symlink(fifo.c_str(), path.c_str()) == 0; }},
      {"directory", [](const std::string& path) { return ::mkdir(path.c_str(), 0700) == 0; }},
  };
  for (const auto& other : korvo::testing::kNotRegularFiles) cases.push_back({std::string(other.kind), other.make});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir / ("state-" + std::to_string(&c - cases.data()));
    ASSERT_TRUE(c.make(path));
    const auto kind = fs::symlink_status(path).type();
    EXPECT_EQ(in_child([&] {
                auto written = write_file(path, "true");
                return written ? std::string("written") : written.error().text;
              }),
              path + " is not a regular file");
    EXPECT_EQ(fs::symlink_status(path).type(), kind);  // left as it was, the link a link
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir.path)) ++entries;
  EXPECT_EQ(entries, cases.size() + 1);  // no temporary file beside any of them
}

// Every way a file of the program's own is opened to be read, hashed or locked takes a regular
// file only: a FIFO is not waited on, /dev/zero is not read without end, a socket is named as
// what it is, a device is not even opened. Each runs in a process of its own, within its bound.
TEST(Files, AnOpenOfAFileOfOurOwnRefusesWhatIsNoRegularFile) {
  TempDir dir;
  auto text = [](const auto& result) { return result ? std::string("opened") : result.error().text; };
  struct Opener {
    std::string name;
    std::function<std::string(const std::string&)> open;
  };
  const Opener openers[] = {
      {"read whole", [&](const std::string& path) { return text(read_regular_file(path)); }},
      {"digest", [&](const std::string& path) { return text(file_sha256_hex(path)); }},
      {"lock, created when missing", [&](const std::string& path) { return text(open_regular_file(path, O_WRONLY | O_CREAT)); }},
      {"lock, no link followed",
       [&](const std::string& path) { return text(open_regular_file(path, O_RDWR | O_CREAT | O_NOFOLLOW)); }},
  };
  for (const Opener& opener : openers) {
    for (const auto& other : korvo::testing::kNotRegularFiles) {
      SCOPED_TRACE(fmt::format("{}, {}", opener.name, other.kind));
      const std::string path = dir / fmt::format("own-{}-{}", &opener - openers, &other - korvo::testing::kNotRegularFiles);
      ASSERT_TRUE(other.make(path));
      const auto kind = fs::symlink_status(path).type();
      EXPECT_EQ(in_child([&] { return opener.open(path); }), path + " is not a regular file");
      EXPECT_EQ(fs::symlink_status(path).type(), kind);
    }
  }

  // A regular file, also through a link where links are followed: a blocking, close-on-exec
  // descriptor; a missing one is created with its mode.
  const std::string file = dir / "state", link = dir / "link", made = dir / "made";
  ASSERT_TRUE(write_file(file, "state"));
  fs::create_symlink(file, link);
  EXPECT_EQ(read_regular_file(link).value_or("unread"), "state");
  EXPECT_EQ(read_regular_file(file, 4).error().text, file + " is larger than 4 bytes");
  EXPECT_EQ(file_sha256_hex(link).value_or(""), Sha256::hex(Sha256::of("state")));
  auto fd = open_regular_file(made, O_WRONLY | O_CREAT, 0600);
  ASSERT_TRUE(fd) << fd.error().text;
  EXPECT_EQ(::fcntl(fd->get(), F_GETFL) & O_NONBLOCK, 0);
  EXPECT_EQ(::fcntl(fd->get(), F_GETFD) & FD_CLOEXEC, FD_CLOEXEC);
  EXPECT_EQ(fs::status(made).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
  EXPECT_EQ(open_regular_file(link, O_RDWR | O_NOFOLLOW).error().text, link + " is not a regular file");
}

// An output the user names may be a stream: a FIFO takes the bytes once its reader has come,
// /dev/stdout that is a pipe, a terminal or a terminal's master and a link to /dev/null take them
// as they are, and a regular file is replaced as write_file does it.
TEST(Files, AnOutputMayBeAFifoOrADevice) {
  TempDir dir;
  const std::string payload(300 * 1024, 'p');  // more than a pipe holds: written as it is read
  // Everything that could block runs in a child, within its bound; its outcome is what was read.
  auto drained = [](int fd) {
    std::string read;
    char buffer[8192];
    for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) read.append(buffer, static_cast<std::size_t>(n));
    return read;
  };
  auto outcome = [&](std::string_view what, const Status& written, const std::string& read) {
    if (!written) return fmt::format("{}: {}", what, written.error().text);
    return fmt::format("{}: {}", what, read == payload ? "whole" : fmt::format("{} bytes", read.size()));
  };
  const std::string fifo = dir / "out.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(in_child([&] {
              std::atomic<bool> writing{false};
              Status written;
              std::thread writer([&] {
                writing = true;
                written = write_output_file(fifo, payload);
              });
              while (!writing) std::this_thread::yield();
              UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_CLOEXEC));  // comes while the writer waits
              std::string read = reader ? drained(reader.get()) : "";
              writer.join();
              return outcome("FIFO", written, read);
            }),
            "FIFO: whole");
  EXPECT_EQ(in_child([&] {
              int pipe_fds[2];
              if (::pipe2(pipe_fds, O_CLOEXEC) != 0 || ::dup2(pipe_fds[1], STDOUT_FILENO) < 0) return std::string("no pipe");
              ::close(pipe_fds[1]);
              std::string read;
              std::thread reader([&] { read = drained(pipe_fds[0]); });
              Status written = write_output_file("/dev/stdout", payload);
              ::close(STDOUT_FILENO);
              reader.join();
              return outcome("/dev/stdout", written, read);
            }),
            "/dev/stdout: whole");
  // A pseudo-terminal's master, as a program that drives a terminal hands it on: an open of its
  // name makes a new terminal, so the bytes go through the master itself and come out at the
  // terminal's own side. And that side as /dev/stdout, its bytes read at the master. Both raw, so
  // every byte comes as it was written, a small document and one far larger than a terminal holds.
  for (bool master : {true, false}) {
    for (const std::string& document : {std::string("{}\n"), std::string(4 << 20, 't')}) {
      const std::string delivered = in_child([&] {
        UniqueFd pair(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
        if (!pair || ::grantpt(pair.get()) != 0 || ::unlockpt(pair.get()) != 0) return std::string("no terminal");
        UniqueFd terminal(::open(::ptsname(pair.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
        struct termios raw {};
        if (!terminal || ::tcgetattr(terminal.get(), &raw) != 0) return std::string("no terminal");
        ::cfmakeraw(&raw);
        if (::tcsetattr(terminal.get(), TCSANOW, &raw) != 0) return std::string("not raw");
        const int written_to = master ? pair.get() : terminal.get(), read_from = master ? terminal.get() : pair.get();
        if (::dup2(written_to, STDOUT_FILENO) < 0) return std::string("no descriptor");
        std::string read;
        std::thread reader([&] {
          char buffer[65536];
          for (ssize_t n; read.size() < document.size() && (n = ::read(read_from, buffer, sizeof buffer)) > 0;) {
            read.append(buffer, static_cast<std::size_t>(n));
          }
        });
        Status written = write_output_file("/dev/stdout", document);
        reader.join();  // within the child's bound: a document that never comes ends the child
        if (!written) return written.error().text;
        return std::string(read == document ? "whole" : fmt::format("{} bytes", read.size()));
      });
      EXPECT_EQ(delivered, "whole") << (master ? "master, " : "terminal, ") << document.size() << " bytes";
    }
  }

  const std::string null = dir / "null";
  fs::create_symlink("/dev/null", null);
  EXPECT_TRUE(write_output_file(null, payload));
  EXPECT_TRUE(fs::is_symlink(null));

  const std::string file = dir / "export.json";
  ASSERT_TRUE(write_output_file(file, "{}"));
  ::chmod(file.c_str(), 0600);
  ASSERT_TRUE(write_output_file(file, "{\"a\": 1}"));
  EXPECT_EQ(korvo::read_file(file).value_or(""), "{\"a\": 1}");
  EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write);
}

// A directory that takes no new file of the writer's still lets it rewrite a file there that it
// may write: in place, keeping the file's mode, cut to the new length. A new file there is still
// refused. As root, whom permission bits never stop, the writes run as nobody.
TEST(Files, AFileInADirectoryThatTakesNoNewFileIsRewrittenInPlace) {
  TempDir dir;
  const std::string folder = dir / "applications";
  const std::string file = folder + "/korvo-window.desktop";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_TRUE(write_file(file, "a first text, longer than the later ones"));
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  if (::getuid() == 0) {
    ASSERT_EQ(::chmod(dir.path.c_str(), 0711), 0);
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  }
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  const std::string outcome = in_child(
      [&] {
        std::string out;
        for (auto [name, write] : {std::pair{"write_file", &write_file}, std::pair{"write_output_file", &write_output_file}}) {
          auto written = write(file, name, 0666);
          out += fmt::format("{}: {}\n", name, written ? korvo::read_file(file).value_or("unreadable") : written.error().text);
        }
        auto created = write_file(folder + "/korvo-launcher.desktop", "x");
        out += fmt::format("new: {}\n", created ? "written" : created.error().text);
        return out;
      },
      true);
  ::chmod(folder.c_str(), 0755);  // for the clean-up, which a plain user's 0555 would stop
  EXPECT_EQ(outcome, "write_file: write_file\nwrite_output_file: write_output_file\nnew: Permission denied (os error 13)\n");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"korvo-window.desktop"});
}

// Directories their owner may not read: the checks need no read permission, so 0300 and 0500
// stay as they are and 0333 becomes 0700. Root is never refused a read, so as root the cases run
// in a child that has become nobody.
TEST(Directories, APrivateRuntimeDirNeedsNoReadPermission) {
  struct Case {
    const char* name;
    mode_t mode;
    mode_t after;
  };
  const Case cases[] = {{"wx", 0300, 0300}, {"rx", 0500, 0500}, {"all-wx", 0333, 0700}, {"rwx", 0700, 0700}};
  TempDir dir;
  fs::path base = dir.path / "base";
  ASSERT_EQ(::mkdir(base.c_str(), 0700), 0);
  if (::getuid() == 0) {
    constexpr uid_t nobody = 65534;
    ASSERT_EQ(::chmod(dir.path.c_str(), 0711), 0);
    ASSERT_EQ(::chown(base.c_str(), nobody, nobody), 0);
  }
  // The outcome of each case, one line each: what a parent can compare once the child is gone.
  const std::string outcome = in_child(
      [&] {
        std::string out;
        for (const Case& c : cases) {
          fs::path made = base / c.name;
          if (::mkdir(made.c_str(), 0700) != 0 || ::chmod(made.c_str(), c.mode) != 0) {
            out += fmt::format("{}: cannot be made\n", c.name);
            continue;
          }
          auto secured = ensure_private_runtime_dir(made.string());
          out += fmt::format("{}: {}\n", c.name, secured ? "ok" : secured.error().text);
        }
        return out;
      },
      true);
  std::string expected;
  for (const Case& c : cases) expected += fmt::format("{}: ok\n", c.name);
  EXPECT_EQ(outcome, expected);
  for (const Case& c : cases) {
    struct stat st {};
    ASSERT_EQ(::stat((base / c.name).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, c.after) << c.name;
  }
}

// An output that names a descriptor the program holds is written through it, where the shell's
// redirection stands: `>> log` behind /dev/stdout or /dev/fd/N gets the bytes after its lines,
// `> log` at its offset, and the log stays the same file (its inode), still open for what the
// program prints after. A descriptor that is not open is no file, and nothing is made for it.
TEST(Files, AnOutputNamingAHeldDescriptorIsWrittenThroughIt) {
  TempDir dir;
  const std::string link = dir / "out";
  ASSERT_EQ(::symlink("/dev/fd/7", link.c_str()), 0);
  // 39 links and /dev/stdout's own: the 40 the writer follows to a descriptor, counting none past
  // it. An open of it, the shell's `>`, fails: the kernel counts /proc/self and the descriptor's
  // own link too.
  for (int i = 0; i < 39; ++i) {
    ASSERT_EQ(::symlink(i == 38 ? "/dev/stdout" : fmt::format("chain{}", i + 1).c_str(), (dir / fmt::format("chain{}", i)).c_str()), 0);
  }
  const std::string chain = dir / "chain0";
  EXPECT_LT(::open(chain.c_str(), O_PATH | O_CLOEXEC), 0);
  EXPECT_EQ(errno, ELOOP);
  struct Case {
    std::string path;  // "{pid}" stands for the writer's own
    int fd;
    bool append;  // `>>`; else `>`, which the shell truncated as it opened it
  };
  const Case cases[] = {
      {"/dev/stdout", 1, true},       {"/dev/stdout", 1, false},        {"/dev/stderr", 2, true},
      {"/dev/fd/7", 7, true},         {"/proc/self/fd/7", 7, false},    {"/proc/{pid}/fd/7", 7, true},
      {"/proc/thread-self/fd/7", 7, true}, {link, 7, true},          {chain, 1, true},
  };
  const std::string lines = "line one\nline two\n", log = dir / "session.log";
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {}", c.path, c.append ? ">>" : ">"));
    ASSERT_TRUE(write_file(log, lines));
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    EXPECT_EQ(in_child([&] {
                UniqueFd opened(::open(log.c_str(), O_WRONLY | (c.append ? O_APPEND : O_TRUNC)));
                if (!opened || ::dup2(opened.get(), c.fd) < 0) return std::string("no descriptor");
                auto written = write_output_file(fmt::format(fmt::runtime(c.path), fmt::arg("pid", ::getpid())), "document\n");
                if (!written) return written.error().text;
                return std::string(::write(c.fd, "printed after\n", 14) == 14 ? "written" : "closed");
              }),
              "written");
    EXPECT_EQ(read_file(log).value_or(""), (c.append ? lines : "") + "document\nprinted after\n");
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  constexpr int closed = 987;
  ASSERT_LT(::fcntl(closed, F_GETFD), 0);
  auto written = write_output_file(fmt::format("/dev/fd/{}", closed), "x");
  ASSERT_FALSE(written);
  EXPECT_EQ(written.error().text, "No such file or directory (os error 2)");
}

// The links of a name are followed as an open of it would follow them: one that names nothing yet
// names the file to create there and stays a link; a loop, or a chain longer than the kernel
// follows, fails with the kernel's own text and nothing is made. A chain that ends at
// /dev/stdout reaches the descriptor there (the held-descriptor case above) up to 39 links and
// /dev/stdout's own; one more is refused, as the kernel refuses it (and a shorter one too).
TEST(Files, ALinkNamesWhatAnOpenOfItWouldReach) {
  TempDir dir;
  // link0 -> link1 -> ... -> link{n-1} -> `end`, in a folder of their own; gives link0.
  auto chain = [&](const std::string& folder, int n, const std::string& end) {
    fs::create_directory(dir / folder);
    for (int i = 0; i < n; ++i) {
      fs::create_symlink(i + 1 == n ? end : fmt::format("link{}", i + 1), dir / fmt::format("{}/link{}", folder, i));
    }
    return dir / (folder + "/link0");
  };
  const std::string too_many = "Too many levels of symbolic links (os error 40)";
  struct Case {
    std::string name, path;
    std::string outcome;               // "written", or the error
    std::vector<std::string> created;  // beside the links, in the case's folder
  };
  const Case cases[] = {
      {"dangling", chain("dangling", 1, "new.json"), "written", {"new.json"}},
      {"dangling into another folder", chain("far", 1, "../far-out/new.json"), "written", {}},
      {"dangling into a missing folder", chain("missing", 1, "nowhere/new.json"), "No such file or directory (os error 2)", {}},
      {"as long as the kernel follows", chain("long", 40, "new.json"), "written", {"new.json"}},
      {"longer than the kernel follows", chain("longer", 41, "new.json"), too_many, {}},
      {"a loop", chain("loop", 1, "link0"), too_many, {}},
      {"two links in a loop", chain("pair", 2, "link0"), too_many, {}},
      {"one more than followed to /dev/stdout's descriptor", chain("stdout", 40, "/dev/stdout"), too_many, {}},
  };
  fs::create_directory(dir / "far-out");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = fs::path(c.path).parent_path();
    std::vector<std::string> links;
    for (const auto& e : fs::directory_iterator(folder)) links.push_back(e.path().filename());
    // Where the kernel's open agrees: the file to create, or its error.
    const int opened = ::open(c.path.c_str(), O_PATH | O_CLOEXEC);
    const int err = errno;
    if (opened >= 0) ::close(opened);
    EXPECT_LT(opened, 0);
    EXPECT_EQ(err, c.outcome == too_many ? ELOOP : ENOENT);
    for (auto [name, write] : {std::pair{"write_file", &write_file}, std::pair{"write_output_file", &write_output_file}}) {
      SCOPED_TRACE(name);
      auto written = write(c.path, name, 0666);
      EXPECT_EQ(written ? "written" : written.error().text, c.outcome);
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) {
      names.push_back(e.path().filename());
      if (e.path().filename().string().starts_with("link")) {
        EXPECT_TRUE(e.is_symlink()) << e.path();
      }
    }
    std::vector<std::string> expected = links;
    expected.insert(expected.end(), c.created.begin(), c.created.end());
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
    for (const std::string& made : c.created) EXPECT_EQ(read_file(folder + "/" + made).value_or(""), "write_output_file");
  }
  EXPECT_EQ(read_file(dir / "far-out/new.json").value_or(""), "write_output_file");
}

// A link in a sticky, world-writable folder that belongs neither to the writer nor to the
// folder's owner may have been planted by another user to aim the write at the writer's own
// files: it is refused as the kernel refuses an open through it where links are protected, with
// nothing made or replaced, whether or not this machine protects them; also where a link of the
// writer's own leads to it. A link of the writer's or of the folder's owner is followed, and so
// is any link in a folder that is not both sticky and world-writable, and one among the folders
// of the name, which the kernel's rule leaves alone too. Owners other than root take root.
TEST(Files, ALinkAnotherUserPlantedInASharedFolderIsNotFollowed) {
  if (::getuid() != 0) GTEST_SKIP() << "links of other users take root to make";
  constexpr uid_t folder_owner = 65533, planter = 65534;
  TempDir dir;
  const std::string victim = dir / "victim";
  ASSERT_EQ(::mkdir(victim.c_str(), 0700), 0);
  ASSERT_TRUE(write_file(victim + "/old.json", "old"));
  struct Case {
    std::string name;
    mode_t folder_mode;
    uid_t link_owner;
    std::string link, target;  // the link made in the folder, and where it points
    std::string written;       // what the write names, in the folder
    std::string outcome, file;  // "written" or the error; the file in victim/ that holds the bytes
  };
  const std::string denied = "Permission denied (os error 13)";
  const Case cases[] = {
      {"planted, to a new file", 01777, planter, "new.json", victim + "/new.json", "new.json", denied, ""},
      {"planted, to a file that exists", 01777, planter, "old.json", victim + "/old.json", "old.json", denied, ""},
      {"planted as a folder", 01777, planter, "folder", victim, "folder/in.json", "written", "in.json"},
      {"ours, to a planted one", 01777, planter, "theirs", victim + "/new.json", "ours", denied, ""},
      {"the writer's own", 01777, 0, "mine.json", victim + "/mine.json", "mine.json", "written", "mine.json"},
      {"the folder owner's", 01777, folder_owner, "owners.json", victim + "/owners.json", "owners.json", "written",
       "owners.json"},
      {"in a folder that is not sticky", 0777, planter, "open.json", victim + "/open.json", "open.json", "written",
       "open.json"},
      {"in a sticky folder only its group writes", 01770, planter, "group.json", victim + "/group.json", "group.json",
       "written", "group.json"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir / fmt::format("shared{}", &c - cases);
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), folder_owner, folder_owner), 0);
    ASSERT_EQ(::chmod(folder.c_str(), c.folder_mode), 0);
    const std::string link = folder + "/" + c.link;
    ASSERT_EQ(::symlink(c.target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), c.link_owner, c.link_owner), 0);
    if (c.written == "ours") {
      ASSERT_EQ(::symlink(link.c_str(), (folder + "/ours").c_str()), 0);
    }
    // Where this machine protects links, the kernel's own open agrees.
    if (read_file("/proc/sys/fs/protected_symlinks").value_or("0") != "0\n") {
      const int opened = ::open((folder + "/" + c.written).c_str(), O_PATH | O_CLOEXEC);
      EXPECT_EQ(opened < 0 && errno == EACCES, c.outcome == denied);
      if (opened >= 0) ::close(opened);
    }
    for (auto [name, write] : {std::pair{"write_file", &write_file}, std::pair{"write_output_file", &write_output_file}}) {
      SCOPED_TRACE(name);
      auto written = write(folder + "/" + c.written, name, 0666);
      EXPECT_EQ(written ? "written" : written.error().text, c.outcome);
      if (!c.file.empty()) {
        EXPECT_EQ(read_file(victim + "/" + c.file).value_or(""), name);
      }
    }
    EXPECT_TRUE(fs::is_symlink(link));
  }
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(victim)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"group.json", "in.json", "mine.json", "old.json", "open.json", "owners.json"}));
  EXPECT_EQ(read_file(victim + "/old.json").value_or(""), "old");
}

// A file, a FIFO or a device that another user keeps in a sticky, world-writable folder (/tmp),
// the folder's owner being a third, is refused with "Permission denied" before anything is
// written, replaced or waited on, whether or not the machine protects such files and FIFOs
// (fs.protected_regular, fs.protected_fifos), where the shell's `>` is refused only if it does:
// the file stays as it was and its keeper's, and the FIFO, which has no reader, holds no writer.
// The writer's own file there and the folder owner's are written. As root, whom permission bits
// never stop and who may replace any file there, and as nobody, who may write the folder owner's
// file only in place: either way it stays the folder owner's, with its mode. Owners other than
// root take root.
TEST(Files, WhatAnotherUserKeepsInASharedFolderIsNeitherWrittenNorReplacedNorWaitedOn) {
  if (::getuid() != 0) GTEST_SKIP() << "files of other users take root to make";
  constexpr uid_t folder_owner = 65533, keeper = 65531, nobody = 65534;
  constexpr mode_t umask_of_writer = 022;
  const std::string denied = "Permission denied (os error 13)";
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path.c_str(), 0711), 0);
  enum class Kind { file, fifo, device };
  struct Entry {
    std::string name;
    Kind kind;
    bool kept_by_keeper;  // else the writer's own (mine) or the folder owner's (owners)
  };
  const Entry entries[] = {
      {"kept.json", Kind::file, true}, {"kept.null", Kind::device, true}, {"mine.json", Kind::file, false},
      {"owners.json", Kind::file, false}, {"kept.fifo", Kind::fifo, true},  // last: a regression waits there
  };
  for (const bool as_nobody : {false, true}) {
    SCOPED_TRACE(as_nobody ? "as nobody" : "as root");
    const uid_t writer = as_nobody ? nobody : 0;
    const std::string folder = dir / (as_nobody ? "shared-nobody" : "shared-root");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_EQ(::chown(folder.c_str(), folder_owner, folder_owner), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    for (const Entry& e : entries) {
      const std::string path = folder + "/" + e.name;
      const bool made = e.kind == Kind::file   ? write_file(path, "kept").has_value()
                        : e.kind == Kind::fifo ? ::mkfifo(path.c_str(), 0666) == 0
                                               : ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(1, 3)) == 0;
      ASSERT_TRUE(made);
      const uid_t owner = e.kept_by_keeper ? keeper : e.name == "mine.json" ? writer : folder_owner;
      ASSERT_EQ(::chown(path.c_str(), owner, owner), 0);
      ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    }
    // Per line: the entry, the writer's function and its outcome.
    const std::string outcome = in_child(
        [&] {
          ::umask(umask_of_writer);
          std::string out;
          for (const Entry& e : entries) {
            for (auto [name, write] :
                 {std::pair{"write_file", &write_file}, std::pair{"write_output_file", &write_output_file}}) {
              auto written = write(folder + "/" + e.name, name, 0666);
              out += fmt::format("{} {}: {}\n", e.name, name, written ? "written" : written.error().text);
            }
          }
          return out;
        },
        as_nobody);
    std::string expected;
    for (const Entry& e : entries) {
      for (const char* name : {"write_file", "write_output_file"}) {
        expected += fmt::format("{} {}: {}\n", e.name, name, e.kept_by_keeper ? denied : "written");
      }
    }
    EXPECT_EQ(outcome, expected);
    for (const Entry& e : entries) {
      SCOPED_TRACE(e.name);
      const std::string path = folder + "/" + e.name;
      struct stat st {};
      ASSERT_EQ(::lstat(path.c_str(), &st), 0);
      if (e.kept_by_keeper) {
        EXPECT_EQ(st.st_uid, keeper);
        EXPECT_EQ(st.st_mode & 07777, 0666u);
        if (e.kind == Kind::file) {
          EXPECT_EQ(read_file(path).value_or(""), "kept");
        }
        if (e.kind == Kind::fifo) {
          EXPECT_TRUE(S_ISFIFO(st.st_mode));
        }
        continue;
      }
      EXPECT_EQ(read_file(path).value_or(""), "write_output_file");
      // Root replaces the folder owner's file, nobody may only rewrite it in place: theirs either way.
      EXPECT_EQ(st.st_uid, e.name == "mine.json" ? writer : folder_owner);
      EXPECT_EQ(st.st_mode & 07777, 0666u);
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"kept.fifo", "kept.json", "kept.null", "mine.json", "owners.json"}));
  }
}

// Who owns a file and may use it, as a test expects it.
struct Owned {
  uid_t uid;
  gid_t gid;
  mode_t mode;
  bool operator==(const Owned&) const = default;
  friend std::ostream& operator<<(std::ostream& out, const Owned& o) {
    return out << fmt::format("{}:{} {:04o}", o.uid, o.gid, o.mode);
  }
  // Whether this file is open to no one that `old` was closed to, `writer` writing it: its owner is
  // the old one's or the writer's; the members of its group had the group's bits where it is the
  // old one's group and were only others to the old file where it is not; others get no more.
  bool closed_as(const Owned& old, uid_t writer) const {
    const mode_t group = (mode >> 3) & 07, others = mode & 07;
    const mode_t group_had = gid == old.gid ? (old.mode >> 3) & 07 : old.mode & 07;
    return (uid == old.uid || uid == writer) && (group & ~group_had) == 0 && (others & ~old.mode & 07) == 0;
  }
};

// The file that takes an existing one's place is open to no one the old one was closed to, from
// the moment it exists: where the writer may give it away (root), it keeps the old one's owner,
// group and mode, as the shell's `>` leaves them; a file of the writer's own keeps its mode;
// another user's that the writer may not give back becomes the writer's, its mode no wider than
// the old one's nor a new file's; either keeps its group where the writer belongs to it, and gives
// the group it gets no more than the old file gave others. Each write runs traced, and the files
// in its folder are looked at before and after every system call it makes, so a moment in which
// the temporary file was open to others (another user who opened it then keeps a descriptor that
// reads what is written) is seen. Each write in a folder of its writer's (for root, of the old
// file's owner, as a user's home); other users' files take root to make.
TEST(Files, AReplacedFileIsOpenToNoOneTheOldOneWasClosedTo) {
  if (::getuid() != 0) GTEST_SKIP() << "files of other users take root to make";
  constexpr uid_t other = 65533, nobody = 65534;
  constexpr gid_t others_group = 65533, nogroup = 65534;
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path.c_str(), 0711), 0);
  struct Case {
    std::string name;
    bool as_nobody;  // the writer; else root
    Owned old, replaced;
  };
  const Case cases[] = {
      {"root over a user's private file", false, {nobody, nogroup, 0600}, {nobody, nogroup, 0600}},
      {"root over a user's file its group writes", false, {other, nogroup, 0664}, {other, nogroup, 0664}},
      {"root's own, of another group", false, {0, others_group, 0640}, {0, others_group, 0640}},
      {"nobody's own", true, {nobody, nogroup, 0606}, {nobody, nogroup, 0606}},
      {"nobody's own private file", true, {nobody, nogroup, 0600}, {nobody, nogroup, 0600}},
      {"nobody's own, of a group it is not in", true, {nobody, others_group, 0660}, {nobody, nogroup, 0600}},
      {"nobody's own, of a group it is not in, all may read", true, {nobody, others_group, 02664},
       {nobody, nogroup, 0644}},
      {"another's that nobody's group writes", true, {other, nogroup, 0664}, {nobody, nogroup, 0644}},
      {"another's that all may write", true, {other, others_group, 0646}, {nobody, nogroup, 0644}},
      {"another's whose group may read", true, {other, others_group, 0642}, {nobody, nogroup, 0600}},
  };
  for (const Case& c : cases) {
    for (auto [name, write] : {std::pair{"write_file", &write_file}, std::pair{"write_output_file", &write_output_file}}) {
      SCOPED_TRACE(fmt::format("{}, {}", c.name, name));
      const std::string folder = dir / fmt::format("home-{}-{}", &c - cases, name);
      const std::string file = folder + "/profile.json";
      ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
      ASSERT_EQ(::chown(folder.c_str(), c.as_nobody ? nobody : c.old.uid, c.as_nobody ? nogroup : c.old.gid), 0);
      korvo::testing::write_text(file, "old");
      ASSERT_EQ(::chown(file.c_str(), c.old.uid, c.old.gid), 0);
      ASSERT_EQ(::chmod(file.c_str(), c.old.mode), 0);
      std::vector<Owned> opened;  // what a file of the folder was, each time it was open to more
      const auto look = [&](long) {
        for (const auto& e : fs::directory_iterator(folder)) {
          struct stat st {};
          if (::lstat(e.path().c_str(), &st) != 0) continue;
          const Owned now{st.st_uid, st.st_gid, st.st_mode & 07777};
          if (!now.closed_as(c.old, c.as_nobody ? nobody : 0) && (opened.empty() || opened.back() != now)) {
            opened.push_back(now);
          }
        }
      };
      const std::string outcome = in_traced_child(
          [&] {
            ::umask(022);
            auto written = write(file, name, 0666);
            return written ? std::string("written") : written.error().text;
          },
          c.as_nobody, look);
      if (outcome == kTracingRefused) GTEST_SKIP() << "this machine lets no process trace another";
      EXPECT_EQ(outcome, "written");
      EXPECT_EQ(opened, std::vector<Owned>{}) << "old: " << c.old;
      EXPECT_EQ(read_file(file).value_or(""), name);
      struct stat st {};
      ASSERT_EQ(::stat(file.c_str(), &st), 0);
      EXPECT_EQ((Owned{st.st_uid, st.st_gid, st.st_mode & 07777}), c.replaced);
      std::size_t entries = 0;
      for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
      EXPECT_EQ(entries, 1u);
    }
  }
}

// An output that its mode keeps from the writer is refused as the shell's `>` refuses it, where a
// rename alone would replace it: the writer's own 0444 file, and another user's that only its
// owner writes, in the writer's own folder. Root writes both, as the shell does. A file of the
// program's own (write_file) is replaced as ever. The plain writer is nobody when the test runs
// as root, which also makes another user's file.
TEST(Files, AnOutputItsModeKeepsFromTheWriterIsRefusedAsTheShellRefusesIt) {
  TempDir dir;
  const bool root = ::getuid() == 0;
  const std::string folder = dir / "out";
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  if (root) {
    ASSERT_EQ(::chmod(dir.path.c_str(), 0711), 0);
    ASSERT_EQ(::chown(folder.c_str(), 65534, 65534), 0);
  }
  struct Case {
    std::string name;
    mode_t mode;
    bool anothers;
  };
  std::vector<Case> cases = {{"read-only.json", 0444, false}};
  if (root) cases.push_back({"anothers.json", 0644, true});
  const std::string denied = "Permission denied (os error 13)";
  for (const Case& c : cases) {
    for (const bool as_root : {false, true}) {
      if (as_root && !root) continue;
      for (auto [name, write] : {std::pair{"write_output_file", &write_output_file}, std::pair{"write_file", &write_file}}) {
        SCOPED_TRACE(fmt::format("{}, {}, {}", c.name, as_root ? "as root" : "as a plain user", name));
        const std::string file = folder + "/" + c.name;
        korvo::testing::write_text(file, "old");
        if (root) {
          const uid_t owner = c.anothers ? 65533 : 65534;
          ASSERT_EQ(::chown(file.c_str(), owner, owner), 0);
        }
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        const std::string outcome = in_child(
            [&] {
              auto written = write(file, name, 0666);
              return written ? std::string("written") : written.error().text;
            },
            !as_root);
        const bool refused = !as_root && name == std::string_view("write_output_file");
        EXPECT_EQ(outcome, refused ? denied : "written");
        EXPECT_EQ(read_file(file).value_or(""), refused ? "old" : name);
        ASSERT_EQ(::unlink(file.c_str()), 0);
      }
    }
  }
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
  EXPECT_EQ(entries, 0u);  // no temporary file left
}

// The temporary names a write tries, as the folder's creation events show them: each is the
// file's name, a dot and "{pid}-{tag}.tmp", its tag counted from one write to the next.
struct TemporaryNames {
  UniqueFd watch{::inotify_init1(IN_CLOEXEC | IN_NONBLOCK)};
  explicit TemporaryNames(const std::string& folder) { ::inotify_add_watch(watch.get(), folder.c_str(), IN_CREATE); }
  // The tag of the one temporary file that a write of `probe` made there.
  std::optional<std::uint64_t> tag_of(const std::string& probe) {
    alignas(inotify_event) char buffer[4096];
    const ssize_t n = ::read(watch.get(), buffer, sizeof buffer);
    const std::string prefix = fmt::format("{}.{}-", probe, ::getpid());
    std::optional<std::uint64_t> tag;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      const std::string name = event->len > 0 ? event->name : "";
      if (name.starts_with(prefix) && name.ends_with(".tmp")) {
        tag = std::stoull(name.substr(prefix.size(), name.size() - prefix.size() - 4), nullptr, 16);
      }
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
    }
    return tag;
  }
};

// A name as long as the file system takes is written, though the temporary name beside it would
// be longer: a short one of the program's own takes its place.
TEST(Files, EveryNameTheFileSystemTakesIsWritten) {
  TempDir dir;
  for (const std::size_t length : {250u, 255u}) {
    const std::string name = std::string(length - 5, 'a') + ".json";
    for (auto [function, write] : {std::pair{"write_file", &write_file}, std::pair{"write_output_file", &write_output_file}}) {
      SCOPED_TRACE(fmt::format("{} bytes, {}", length, function));
      for (const char* pass : {"new", "replaced"}) {
        const std::string text = fmt::format("{} {}", function, pass);
        auto written = write(dir / name, text, 0666);
        EXPECT_TRUE(written) << pass << ": " << written.error().text;
        EXPECT_EQ(read_file(dir / name).value_or(""), text);
      }
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename());
      EXPECT_EQ(names, std::vector<std::string>{name});
      ASSERT_EQ(::unlink((dir / name).c_str()), 0);
    }
  }
}

// A temporary name that is taken (left by a crash, or put there: a file, or a link to a file of
// the writer's) is passed over for another, and what holds it is left as it was.
TEST(Files, ATakenTemporaryNameIsPassedOver) {
  TempDir dir;
  const std::string victim = dir / "victim.json";
  korvo::testing::write_text(victim, "victim");
  TemporaryNames temporary(dir.str());
  struct Taken {
    std::string name;
    std::function<bool(const std::string&)> make;
  };
  const Taken taken[] = {
      // Made by hand: a write of the program's own would take a tag of the count.
      {"left by a crash",
       [](const std::string& path) {
         korvo::testing::write_text(path, "crash");
         return fs::is_regular_file(path);
       }},
      {"a link to a file of the writer's", [&](const std::string& path) { return ::symlink(victim.c_str(), path.c_str()) == 0; }},
  };
  for (const Taken& t : taken) {
    for (auto [function, write] : {std::pair{"write_file", &write_file}, std::pair{"write_output_file", &write_output_file}}) {
      SCOPED_TRACE(fmt::format("{}, {}", t.name, function));
      ASSERT_TRUE(write(dir / "probe.json", "probe", 0666));
      const auto tag = temporary.tag_of("probe.json");
      ASSERT_TRUE(tag);
      const std::string file = dir / "export.json";
      const std::string held = fmt::format("{}.{}-{:x}.tmp", file, ::getpid(), *tag + 1);  // the next write's first
      ASSERT_TRUE(t.make(held));
      const auto kind = fs::symlink_status(held).type();
      auto written = write(file, function, 0666);
      EXPECT_TRUE(written) << written.error().text;
      EXPECT_EQ(read_file(file).value_or(""), function);
      EXPECT_EQ(fs::symlink_status(held).type(), kind);
      EXPECT_EQ(read_file(held).value_or(""), kind == fs::file_type::symlink ? "victim" : "crash");
      ASSERT_EQ(::unlink(held.c_str()), 0);
      temporary.tag_of("export.json");  // the events of that write, passed over
    }
  }
  EXPECT_EQ(read_file(victim).value_or(""), "victim");
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir.path)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"export.json", "probe.json", "victim.json"}));
}

// A link put at the name after the writer looked at it is not followed, as the look followed none.
// The name holds a FIFO without a reader, so the writer is past its look and waits there for one,
// looking again every few milliseconds; the FIFO is then replaced by a link to a FIFO of the
// writer's own that a reader holds open. The write is refused as a planted link is, nothing goes
// to that FIFO, and the link stays.
#ifdef SYS_poll
constexpr long kPoll = SYS_poll;
#else
constexpr long kPoll = SYS_ppoll;  // poll() is ppoll where the kernel has no poll of its own
#endif

TEST(Files, ALinkPutAtTheNameAfterTheLookIsNotFollowed) {
  TempDir dir;
  const std::string out = dir / "out.fifo", own = dir / "own.fifo";
  ASSERT_EQ(::mkfifo(out.c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(own.c_str(), 0600), 0);
  EXPECT_EQ(in_child([&] {
              UniqueFd reader(::open(own.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
              std::atomic<pid_t> tid{0};
              Status written;
              std::thread writer([&] {
                tid = ::gettid();
                written = write_output_file(out, "document");
              });
              // The writer waits in a poll only once it has looked at the name and found no reader.
              auto polling = [&] {
                const pid_t id = tid.load();
                if (id == 0) return false;
                const std::string call = read_file(fmt::format("/proc/self/task/{}/syscall", id)).value_or("");
                const long number = std::strtol(call.c_str(), nullptr, 10);
                return number == kPoll || number == SYS_ppoll;
              };
              const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
              bool waiting = false;
              while (!(waiting = polling()) && std::chrono::steady_clock::now() < until) std::this_thread::yield();
              const std::string planted = dir / "planted";
              if (::symlink(own.c_str(), planted.c_str()) != 0 || ::rename(planted.c_str(), out.c_str()) != 0) {
                return std::string("not planted");
              }
              writer.join();
              char buffer[64];
              const ssize_t n = ::read(reader.get(), buffer, sizeof buffer);
              return fmt::format("{}; {}; {}", waiting ? "waited" : "never waited", written ? "written" : written.error().text,
                                 n > 0 ? "own FIFO written" : "own FIFO untouched");
            }),
            "waited; Permission denied (os error 13); own FIFO untouched");
  EXPECT_TRUE(fs::is_symlink(out));
}

// What another user puts at a free name in a sticky, world-writable folder (/tmp) between the
// writer's look at the name and its rename over it, a link or a file, is refused in the words it is
// refused in at the look, though the kernel refuses the rename with words of its own: the writer
// runs traced, and the third user's entry is put there as the rename is entered. It stays as it
// was, the file the link names untouched, and no temporary file is left. The writer is nobody
// (root may rename over anything there); other users' entries take root to make.
TEST(Files, WhatAnotherUserPutsAtTheNameBeforeTheRenameIsRefusedAsAtTheLook) {
  if (::getuid() != 0) GTEST_SKIP() << "entries of other users take root to make";
  constexpr uid_t planter = 65533;
  TempDir dir;
  ASSERT_EQ(::chmod(dir.path.c_str(), 0711), 0);
  const std::string shared = dir / "shared", victim = dir / "victim.json";
  ASSERT_EQ(::mkdir(shared.c_str(), 01777), 0);
  ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
  korvo::testing::write_text(victim, "victim");
  ASSERT_EQ(::chown(victim.c_str(), 65534, 65534), 0);
  const auto renames = [](long call) {
#ifdef SYS_rename
    if (call == SYS_rename) return true;
#endif
#ifdef SYS_renameat
    if (call == SYS_renameat) return true;
#endif
    return call == SYS_renameat2;
  };
  for (const bool link : {true, false}) {
    for (auto [name, write] : {std::pair{"write_file", &write_file}, std::pair{"write_output_file", &write_output_file}}) {
      SCOPED_TRACE(fmt::format("{}, {}", link ? "a link" : "a file", name));
      const std::string out = shared + "/out.json";
      bool planted = false;
      const auto plant = [&](long call) {
        if (planted || !renames(call)) return;
        planted = true;
        if (link) {
          EXPECT_EQ(::symlink(victim.c_str(), out.c_str()), 0);
        } else {
          korvo::testing::write_text(out, "theirs");
        }
        EXPECT_EQ(::lchown(out.c_str(), planter, planter), 0);
      };
      const std::string outcome = in_traced_child(
          [&] {
            auto written = write(out, name, 0666);
            return written ? std::string("written") : written.error().text;
          },
          true, plant);
      if (outcome == kTracingRefused) GTEST_SKIP() << "this machine lets no process trace another";
      EXPECT_EQ(outcome, "Permission denied (os error 13)");
      EXPECT_TRUE(planted);
      EXPECT_EQ(fs::symlink_status(out).type(), link ? fs::file_type::symlink : fs::file_type::regular);
      if (!link) {
        EXPECT_EQ(read_file(out).value_or(""), "theirs");
      }
      EXPECT_EQ(read_file(victim).value_or(""), "victim");
      std::vector<std::string> names;
      for (const auto& e : fs::directory_iterator(shared)) names.push_back(e.path().filename());
      EXPECT_EQ(names, std::vector<std::string>{"out.json"});
      ASSERT_EQ(::unlink(out.c_str()), 0);
    }
  }
}

// A file rewritten in place, its directory taking no new file, keeps its old bytes whole where
// the room for the new ones is not to be had: on a full disk the write fails for want of room,
// on a file system that reserves nothing (ramfs) with the directory's own refusal. The writes run
// as nobody, whom the directory refuses; mounting takes root.
TEST(Files, ARewriteInPlaceWithoutRoomKeepsTheOldFile) {
  if (::getuid() != 0) GTEST_SKIP() << "mounting a file system needs root";
  struct Case {
    const char* type;
    const char* options;
    bool fill;
    std::string error;
  };
  const Case cases[] = {
      {"tmpfs", "size=64k,mode=0755", true, "No space left on device (os error 28)"},
      {"ramfs", "mode=0755", false, "Permission denied (os error 13)"},
  };
  const std::string old_text = "[Desktop Entry]\nType=Application\n";
  const std::string new_text(6000, 'n');  // more than the old file's block: room the disk must give
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    TempDir disk;
    if (::mount(c.type, disk.path.c_str(), c.type, 0, c.options) != 0) {
      // Root in a container may still be refused mounts.
      if (errno == EPERM || errno == EACCES) GTEST_SKIP() << "mounting is refused here: " << std::strerror(errno);
      FAIL() << std::strerror(errno);
    }
    struct Unmount {
      const TempDir& disk;
      ~Unmount() { ::umount2(disk.path.c_str(), MNT_DETACH); }
    } unmount{disk};
    const std::string folder = disk / "applications", file = folder + "/korvo-window.desktop";
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    ASSERT_TRUE(write_file(file, old_text));
    ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
    if (c.fill) {  // every block left
      UniqueFd filler(::open((disk / "filler").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
      const std::string block(4096, 'f');
      while (::write(filler.get(), block.data(), block.size()) > 0) {
      }
      ASSERT_EQ(errno, ENOSPC);
    }
    const std::string outcome = in_child(
        [&] {
          std::string out;
          for (auto [name, write] :
               {std::pair{"write_file", &write_file}, std::pair{"write_output_file", &write_output_file}}) {
            auto written = write(file, new_text, 0666);
            out += fmt::format("{}: {}\n", name, written ? "written" : written.error().text);
          }
          return out;
        },
        true);
    EXPECT_EQ(outcome, fmt::format("write_file: {0}\nwrite_output_file: {0}\n", c.error));
    EXPECT_EQ(read_file(file).value_or("unreadable"), old_text);
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"korvo-window.desktop"});
  }
}

// A file system image mounted through a loop device of its own, unmounted (and the device let go)
// with the object. `skipped` says why it is not mounted where that is refused here (no root, no
// loop devices, a kernel without the file system), `failed` any other reason.
struct ImageMount {
  std::string skipped, failed;
  ImageMount(const std::string& image, const std::string& at, const char* type) {
    if (::getuid() != 0) {
      skipped = "mounting a file system needs root";
      return;
    }
    UniqueFd control(::open("/dev/loop-control", O_RDWR | O_CLOEXEC));
    UniqueFd backing(::open(image.c_str(), O_RDWR | O_CLOEXEC));
    if (!control || !backing) {
      skipped = fmt::format("no loop devices here: {}", std::strerror(errno));
      return;
    }
    // Another test may take the free device first: its configuration then fails as busy.
    int err = EBUSY;
    for (int tries = 0; tries < 20 && err == EBUSY; ++tries) {
      const int number = ::ioctl(control.get(), LOOP_CTL_GET_FREE);
      const std::string device = fmt::format("/dev/loop{}", number);
      UniqueFd loop(number < 0 ? -1 : ::open(device.c_str(), O_RDWR | O_CLOEXEC));
      loop_config config{};
      config.fd = static_cast<__u32>(backing.get());
      config.info.lo_flags = LO_FLAGS_AUTOCLEAR;  // let go when its last user (the mount) closes it
      if (!loop || ::ioctl(loop.get(), LOOP_CONFIGURE, &config) != 0) {
        err = errno;
      } else if (::mount(device.c_str(), at.c_str(), type, 0, nullptr) != 0) {
        err = errno;
      } else {
        mounted_ = at;
        return;
      }
    }
    if (err == EPERM || err == EACCES || err == ENODEV) {
      skipped = fmt::format("mounting {} is refused here: {}", type, std::strerror(err));
    } else {
      failed = std::strerror(err);
    }
  }
  ImageMount(const ImageMount&) = delete;
  ImageMount& operator=(const ImageMount&) = delete;
  ~ImageMount() {
    if (!mounted_.empty()) ::umount2(mounted_.c_str(), MNT_DETACH);
  }

 private:
  std::string mounted_;
};

// On a copy-on-write file system (btrfs) a byte written over takes new room, which no
// reservation makes sure of: on a nearly full disk a rewrite in place would take the new
// document's head and fail on its tail. So the rewrite is refused there with the directory's own
// error and the old file stays whole. The disk is a small btrfs image with room left for a part
// of the new bytes; the writes run as nobody, whom the directory refuses.
TEST(Files, ARewriteInPlaceOnACopyOnWriteDiskKeepsTheOldFile) {
  const std::string path_list = "/usr/sbin:/usr/bin:/sbin:/bin";
  auto mkfs = find_program("mkfs.btrfs", path_list);
  if (!mkfs) GTEST_SKIP() << "mkfs.btrfs (btrfs-progs) is not installed";
  TempDir images, disk;
  const std::string image = images / "btrfs.img";
  {
    UniqueFd sparse(::open(image.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(sparse);
    ASSERT_EQ(::ftruncate(sparse.get(), off_t{128} << 20), 0);  // about the smallest mkfs.btrfs makes
  }
  auto made = run_process({.argv = {*mkfs, "-q", image},
                           .environment = {"PATH=" + path_list},
                           .stdin_mode = StdioMode::Null,
                           .stdout_mode = StdioMode::Capture,
                           .stderr_mode = StdioMode::Capture,
                           .time_limit = std::chrono::seconds(60)});
  ASSERT_TRUE(made) << made.error().text;
  ASSERT_EQ(wait_status_text(made->wait_status), "exit status: 0") << made->err;
  ImageMount mount(image, disk.str(), "btrfs");
  if (!mount.skipped.empty()) GTEST_SKIP() << mount.skipped;
  ASSERT_EQ(mount.failed, "");

  const std::string folder = disk / "applications", file = folder + "/korvo-window.desktop";
  std::string old_text(4 << 20, 'o');
  for (std::size_t i = 0; i < old_text.size(); i += 4096) old_text.replace(i, 8, fmt::format("{:08}", i / 4096));
  const std::string new_text(3 << 20, 'n');  // shorter: all the room it needs lies over old bytes
  ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
  ASSERT_TRUE(write_file(file, old_text));
  ASSERT_EQ(::chown(file.c_str(), 65534, 65534), 0);
  ASSERT_EQ(::chmod(folder.c_str(), 0555), 0);
  {  // every block left, then 1 MiB of them given back
    const std::string filler = disk / "filler";
    UniqueFd out(::open(filler.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(out);
    const std::string block(1 << 16, 'f');
    while (::write(out.get(), block.data(), block.size()) > 0) {
    }
    ASSERT_EQ(errno, ENOSPC);
    ASSERT_EQ(::syncfs(out.get()), 0);
    struct stat st {};
    ASSERT_EQ(::fstat(out.get(), &st), 0);
    ASSERT_EQ(::ftruncate(out.get(), st.st_size - (1 << 20)), 0);
    ASSERT_EQ(::syncfs(out.get()), 0);  // the freed extents are room only once committed
  }
  const std::string outcome = in_child(
      [&] {
        std::string out;
        for (auto [name, write] : {std::pair{"write_file", &write_file}, std::pair{"write_output_file", &write_output_file}}) {
          auto written = write(file, new_text, 0666);
          out += fmt::format("{}: {}\n", name, written ? "written" : written.error().text);
        }
        return out;
      },
      true);
  EXPECT_EQ(outcome, "write_file: Permission denied (os error 13)\nwrite_output_file: Permission denied (os error 13)\n");
  const std::string kept = read_file(file).value_or("unreadable");
  EXPECT_TRUE(kept == old_text) << "the old file now holds " << kept.size() << " bytes, from " << kept.substr(0, 16);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"korvo-window.desktop"});
}

// An input the user names is read up to its bound whatever it is, and refused past it: a device
// without end (/dev/zero, /dev/urandom), a FIFO whose writer never stops and a pipe once that much
// has come, a regular file by its size before anything is read (a sparse one of 10 GiB). One of
// exactly the bound is read whole. Each read runs in a process of its own, within its bound.
TEST(Files, AnInputIsReadUpToItsBound) {
  constexpr std::size_t bound = 64 * 1024;
  TempDir dir;
  const std::string fifo = dir / "endless.fifo", huge = dir / "huge", over = dir / "over", exact = dir / "exact";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  {
    UniqueFd sparse(::open(huge.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    ASSERT_TRUE(sparse);
    ASSERT_EQ(::ftruncate(sparse.get(), off_t{10} << 30), 0);
  }
  ASSERT_TRUE(write_file(over, std::string(bound + 1, 'o')));
  ASSERT_TRUE(write_file(exact, std::string(bound, 'e')));
  // Writes until its reader has gone.
  auto endless = [](int fd) {
    const std::string block(8192, ' ');
    while (write_to_pipe(fd, block)) {
    }
  };
  enum class Writer { None, Fifo, StdinPipe };
  const std::pair<std::string, Writer> cases[] = {
      {"/dev/zero", Writer::None}, {"/dev/urandom", Writer::None}, {fifo, Writer::Fifo},
      {"/dev/stdin", Writer::StdinPipe}, {huge, Writer::None}, {over, Writer::None},
  };
  for (const auto& [path, writer] : cases) {
    SCOPED_TRACE(path);
    EXPECT_EQ(in_child([&] {
                std::thread feeding;
                if (writer == Writer::Fifo) {
                  feeding = std::thread([&] {
                    UniqueFd end(::open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
                    if (end) endless(end.get());
                  });
                } else if (writer == Writer::StdinPipe) {
                  int ends[2];
                  if (::pipe2(ends, O_CLOEXEC) != 0 || ::dup2(ends[0], STDIN_FILENO) < 0) return std::string("no pipe");
                  ::close(ends[0]);
                  feeding = std::thread([&, end = UniqueFd(ends[1])] { endless(end.get()); });
                }
                auto read = read_input_file(path, bound);
                ::close(STDIN_FILENO);  // the pipe's last reader gone, its writer ends
                if (feeding.joinable()) feeding.join();
                return read ? fmt::format("{} bytes", read->size()) : read.error().text;
              }),
              path + " is larger than 65536 bytes");
  }
  auto whole = read_input_file(exact, bound);
  ASSERT_TRUE(whole) << whole.error().text;
  EXPECT_EQ(whole->size(), bound);
}

// Ends, for a test's clean-up, every process still holding the other end of the pipe `fd` reads.
void end_holders_of_pipe(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return;
  const std::string pipe_name = fmt::format("pipe:[{}]", st.st_ino);
  for (const auto& process : fs::directory_iterator("/proc")) {
    const std::string pid = process.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos || std::stoi(pid) == ::getpid()) continue;
    std::error_code ec;
    for (const auto& held : fs::directory_iterator(process.path() / "fd", ec)) {
      if (read_link(held.path().string()).value_or("") == pipe_name) ::kill(std::stoi(pid), SIGKILL);
    }
  }
}

// A signal that ends a starter whose worker threads start children with groups of their own ends
// every such group wherever it lands, also while a worker is inside a start and the signal goes
// to another thread. Each run sends SIGTERM to a fresh starter at a random point of its starts;
// every child holds a pipe, whose end shows that none outlived the starter.
TEST(ChildProcess, ASignalToAMultiThreadedStarterEndsEveryGroupItStarted) {
  constexpr int runs = 100;
  constexpr int workers = 4;
  std::mt19937 random(std::random_device{}());
  std::uniform_int_distribution<int> delay_us(0, 3000);
  for (int run = 0; run < runs; ++run) {
    int alive[2], ready[2];
    ASSERT_EQ(::pipe2(alive, O_CLOEXEC), 0);
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t starter = ::fork();
    ASSERT_GE(starter, 0);
    if (starter == 0) {
      ::close(alive[0]);
      ::close(ready[0]);
      // Every child inherits the write end: the pipe ends only once all of them have gone.
      if (::fcntl(alive[1], F_SETFD, 0) != 0 || !end_child_groups_on_signal(SIGTERM)) ::_exit(2);
      std::atomic<int> started{0};
      for (int i = 0; i < workers; ++i) {
        std::thread([&] {
          std::deque<ChildProcess> held;  // the oldest is ended and reaped as a new one comes
          while (true) {
            auto child = spawn_process({.argv = {"/bin/sleep", "60"}, .environment = {}, .own_process_group = true});
            if (!child) continue;
            held.push_back(std::move(*child));
            if (held.size() > 2) held.pop_front();
            started.fetch_add(1);
          }
        }).detach();
      }
      while (started.load() < workers) std::this_thread::yield();
      if (::write(ready[1], "r", 1) != 1) ::_exit(2);
      while (true) ::pause();  // the main thread, which does not block the signal, takes it
    }
    ::close(alive[1]);
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1);
    ::close(ready[0]);
    std::this_thread::sleep_for(std::chrono::microseconds(delay_us(random)));
    ASSERT_EQ(::kill(starter, SIGTERM), 0);
    auto status = ChildProcess(starter, korvo::testing::wait_end(std::chrono::seconds(30))).wait();
    ASSERT_TRUE(status) << status.error().text;
    EXPECT_EQ(wait_status_text(*status), "signal: 15 (SIGTERM)");
    pollfd end{alive[0], POLLIN, 0};
    const bool all_gone = ::poll(&end, 1, 10000) == 1;
    if (!all_gone) end_holders_of_pipe(alive[0]);
    ::close(alive[0]);
    ASSERT_TRUE(all_gone) << "a child's group outlived its starter in run " << run;
  }
}

}  // namespace
}  // namespace korvo
