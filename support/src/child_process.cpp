#include "korvo/support/child_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <utility>

#include <fmt/format.h>

#include "korvo/support/termination.hpp"
#include "korvo/support/unique_fd.hpp"

extern char** environ;

namespace korvo {
namespace {

std::atomic<const TerminationRequest*> g_watched{nullptr};

constexpr std::chrono::milliseconds kTerminateGrace{1000};
constexpr std::chrono::milliseconds kNoPidfdPoll{10};

using Deadline = std::optional<std::chrono::steady_clock::time_point>;

bool interrupted() {
  const TerminationRequest* request = g_watched.load();
  return request != nullptr && request->raised();
}

std::optional<std::chrono::milliseconds> time_left(const Deadline& deadline) {
  if (!deadline) return std::nullopt;
  auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

Result<pid_t> waited(pid_t pid, int* status) {
  while (::waitpid(pid, status, 0) < 0) {
    if (errno != EINTR) return std::unexpected(Error::from_errno(errno));
  }
  return pid;
}

// Waits for the child's end, the request or the deadline. Through the child's pidfd all three
// are one poll; a kernel without pidfds gets a look every few milliseconds instead.
WaitWake child_ended(int pidfd, pid_t pid, const TerminationRequest* request, const Deadline& deadline) {
  if (pidfd >= 0) {
    const int fds[] = {pidfd};
    return wait_readable_or_terminated(fds, request, time_left(deadline));
  }
  while (true) {
    if (request != nullptr && request->raised()) return WaitWake::Terminated;
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 || info.si_pid != 0) {
      return WaitWake::Ready;  // ended, or not to be watched: the caller's waitpid decides
    }
    if (deadline && std::chrono::steady_clock::now() >= *deadline) return WaitWake::TimedOut;
    timespec pause{0, std::chrono::nanoseconds(kNoPidfdPoll).count()};
    ::nanosleep(&pause, nullptr);
  }
}

UniqueFd open_pidfd(pid_t pid) { return UniqueFd(static_cast<int>(::syscall(SYS_pidfd_open, pid, 0))); }

// The groups of the children started with one of their own and not yet reaped, for a signal
// handler to end: a fixed table of atomics, since a handler may neither lock nor allocate. A slot
// holds kStarting while its child is being started: the handler waits for that start to give its
// pid, since a signal the kernel hands to another thread than the starting one (a worker starts
// children while the main thread takes the signals) would otherwise end the process while the new
// child runs outside the table.
constexpr std::size_t kGroupSlots = 64;
constexpr pid_t kStarting = -1;
std::array<std::atomic<pid_t>, kGroupSlots> g_groups{};
static_assert(std::atomic<pid_t>::is_always_lock_free, "the table is read from a signal handler");
// Raised by the handler before it reads the table: a start that has not taken its slot by then
// does not start, so no child begins after the table was read.
std::atomic<bool> g_ending_groups{false};
// How long the handler waits for a start under way: it ends once the child has executed its
// program (or failed to), which takes far less.
constexpr std::chrono::seconds kStartUnderWayBound{5};

// A slot for a child being started, or none when the table is full (such a child is still ended
// at its limits, not by a signal) or the handler has begun ending the groups.
std::atomic<pid_t>* take_group_slot(bool& ending) {
  std::atomic<pid_t>* taken = nullptr;
  for (auto& slot : g_groups) {
    pid_t none = 0;
    if (slot.compare_exchange_strong(none, kStarting)) {
      taken = &slot;
      break;
    }
  }
  ending = g_ending_groups.load();
  if (ending && taken != nullptr) {
    taken->store(0);
    taken = nullptr;
  }
  return taken;
}

void forget_group(pid_t group) {
  for (auto& slot : g_groups) {
    pid_t same = group;
    if (slot.compare_exchange_strong(same, 0)) return;
  }
}

// The child alone, or with `group` the group it leads.
void signal_child(pid_t pid, bool group, int signal) { ::kill(group ? -pid : pid, signal); }

// SIGTERM, and SIGKILL when the child has not gone within the grace; then reaped. A group is
// sent the SIGKILL too when the child went first, since what it started may still run.
void end_child(pid_t pid, int pidfd, int* status, bool group) {
  signal_child(pid, group, SIGTERM);
  const bool ended =
      child_ended(pidfd, pid, nullptr, std::chrono::steady_clock::now() + kTerminateGrace) == WaitWake::Ready;
  if (!ended || group) signal_child(pid, group, SIGKILL);
  (void)waited(pid, status);
  if (group) forget_group(pid);
}

// Waits for the child while watching the request and the deadline; either ends the child first.
Result<pid_t> waited_watched(pid_t pid, int* status, const Deadline& deadline, bool group) {
  const TerminationRequest* request = g_watched.load();
  if (request == nullptr && !deadline) return waited(pid, status);
  UniqueFd pidfd = open_pidfd(pid);
  switch (child_ended(pidfd.get(), pid, request, deadline)) {
    case WaitWake::Ready: return waited(pid, status);
    case WaitWake::Terminated:
      end_child(pid, pidfd.get(), status, group);
      return fail(ErrorKind::Interrupted, "termination requested");
    case WaitWake::TimedOut: break;
  }
  end_child(pid, pidfd.get(), status, group);
  return fail(ErrorKind::TimedOut, "the child did not end within its time limit and was ended");
}

// The handler's own clock, in nanoseconds (clock_gettime is safe in a handler).
std::int64_t monotonic_ns() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

void end_groups_and_reraise(int signal) {
  const int saved = errno;
  g_ending_groups.store(true);
  const std::int64_t give_up = monotonic_ns() + std::chrono::nanoseconds(kStartUnderWayBound).count();
  for (auto& slot : g_groups) {
    pid_t group = slot.load();
    // The starting thread blocks every signal until its slot holds the pid, so it is never this
    // thread, and it goes on while this one waits.
    while (group == kStarting && monotonic_ns() < give_up) {
      const timespec pause{0, 100'000};
      ::nanosleep(&pause, nullptr);
      group = slot.load();
    }
    if (group > 0) ::kill(-group, SIGTERM);
  }
  ::signal(signal, SIG_DFL);
  ::raise(signal);
  errno = saved;
}

Deadline earliest(const Deadline& a, const Deadline& b) {
  if (!a) return b;
  if (!b) return a;
  return std::min(*a, *b);
}

// posix_spawn's file actions and attributes, freed on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    ::posix_spawn_file_actions_destroy(&actions);
    ::posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
};

struct Pipes {
  UniqueFd out_read, err_read;
  UniqueFd in_write;
};

// With `input`, the child's standard input is a new pipe whose write end lands in pipes->in_write.
Result<ChildProcess> start(const SpawnRequest& request, Pipes* pipes, bool input = false) {
  if (request.argv.empty()) return fail(ErrorKind::InvalidInput, "empty command line");
  std::optional<std::string_view> path_list;
  for (const std::string& entry : request.environment) {
    if (entry.starts_with("PATH=")) path_list = std::string_view(entry).substr(5);
  }
  auto program = request.executable ? Result<std::string>(*request.executable) : find_program(request.argv.front(), path_list);
  if (!program) return std::unexpected(std::move(program.error()));

  SpawnSetup setup;
  // The child starts with the default signal actions and an empty mask, whatever the caller
  // (a runner that ignores SIGPIPE, a test framework) has set up.
  sigset_t all, none;
  sigfillset(&all);
  sigemptyset(&none);
  ::posix_spawnattr_setsigdefault(&setup.attributes, &all);
  ::posix_spawnattr_setsigmask(&setup.attributes, &none);
  const bool group = request.own_process_group || request.time_limit.has_value();
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (group) {
    ::posix_spawnattr_setpgroup(&setup.attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  ::posix_spawnattr_setflags(&setup.attributes, flags);

  std::array<UniqueFd, 2> write_ends;
  UniqueFd input_read;  // the child's end, closed here once it is started
  if (input) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(Error::from_errno(errno));
    input_read.reset(ends[0]);
    pipes->in_write.reset(ends[1]);
    ::posix_spawn_file_actions_adddup2(&setup.actions, ends[0], 0);
  }
  const std::array<StdioMode, 3> modes = {request.stdin_mode, request.stdout_mode, request.stderr_mode};
  for (int fd = input ? 1 : 0; fd < 3; ++fd) {
    if (modes[fd] == StdioMode::Null) {
      ::posix_spawn_file_actions_addopen(&setup.actions, fd, "/dev/null", fd == 0 ? O_RDONLY : O_WRONLY, 0);
    } else if (modes[fd] == StdioMode::Capture) {
      if (fd == 0 || pipes == nullptr) return fail(ErrorKind::InvalidInput, "this stream cannot be captured");
      int ends[2];
      if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(Error::from_errno(errno));
      (fd == 1 ? pipes->out_read : pipes->err_read).reset(ends[0]);
      write_ends[fd - 1].reset(ends[1]);
      ::posix_spawn_file_actions_adddup2(&setup.actions, ends[1], fd);
    }
  }

  std::vector<char*> argv, envp;
  for (const std::string& a : request.argv) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : request.environment) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);

  pid_t pid = -1;
  auto started = std::chrono::steady_clock::now();
  // The group's slot is taken before the child exists and holds its pid before this thread can
  // take a signal again (the child starts with a mask of its own); a handler in another thread
  // waits for it meanwhile. So a signal that ends the process finds the group wherever it lands.
  sigset_t blocked, before;
  sigfillset(&blocked);
  std::atomic<pid_t>* slot = nullptr;
  if (group) {
    ::pthread_sigmask(SIG_BLOCK, &blocked, &before);
    bool ending = false;
    slot = take_group_slot(ending);
    if (ending) {
      ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
      return fail(ErrorKind::Interrupted, "termination requested");
    }
  }
  int rc = ::posix_spawn(&pid, program->c_str(), &setup.actions, &setup.attributes, argv.data(), envp.data());
  if (slot != nullptr) slot->store(rc == 0 ? pid : 0);
  if (group) ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
  if (rc != 0) return std::unexpected(Error::from_errno(rc));
  return ChildProcess(pid, request.time_limit ? Deadline(started + *request.time_limit) : std::nullopt, group);
}

bool executable_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

}  // namespace

// A move hands the child on, still remembered: only release() lets it go.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)), deadline_(other.deadline_), group_(other.group_) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
  if (this != &other) {
    ChildProcess old(pid_, std::nullopt, group_);
    deadline_ = other.deadline_;
    group_ = other.group_;
    pid_ = std::exchange(other.pid_, -1);
  }
  return *this;
}

ChildProcess::~ChildProcess() {
  if (pid_ <= 0) return;
  signal_child(pid_, group_, SIGKILL);
  int status = 0;
  (void)waited(pid_, &status);
  if (group_) forget_group(pid_);
}

Result<int> ChildProcess::wait() {
  if (pid_ <= 0) return fail(ErrorKind::InvalidInput, "no child process to wait for");
  int status = 0;
  auto done = waited_watched(pid_, &status, deadline_, group_);
  if (group_ && (done || done.error().kind == ErrorKind::Interrupted || done.error().kind == ErrorKind::TimedOut)) {
    forget_group(pid_);  // reaped: the group id may be reused from now on
  }
  if (!done && done.error().kind != ErrorKind::Interrupted && done.error().kind != ErrorKind::TimedOut) {
    return std::unexpected(std::move(done.error()));
  }
  pid_ = -1;  // ended and reaped, also when interrupted or out of time
  if (!done) return std::unexpected(std::move(done.error()));
  return status;
}

pid_t ChildProcess::release() {
  pid_t pid = pid_;
  if (group_ && pid > 0) forget_group(pid);  // outlives its starter: no longer ended with it
  pid_ = -1;
  return pid;
}

bool CapturedOutput::success() const { return WIFEXITED(wait_status) && WEXITSTATUS(wait_status) == 0; }

Result<ChildProcess> spawn_process(const SpawnRequest& request) { return start(request, nullptr); }

Result<ChildWithInput> spawn_process_with_input(const SpawnRequest& request) {
  if (request.stdout_mode == StdioMode::Capture || request.stderr_mode == StdioMode::Capture)
    return fail(ErrorKind::InvalidInput, "this stream cannot be captured");
  Pipes pipes;
  auto child = start(request, &pipes, true);
  if (!child) return std::unexpected(std::move(child.error()));
  return ChildWithInput{std::move(*child), std::move(pipes.in_write)};
}

Result<ChildWithOutput> spawn_process_with_output(const SpawnRequest& request) {
  if (request.stderr_mode == StdioMode::Capture) return fail(ErrorKind::InvalidInput, "this stream cannot be captured");
  SpawnRequest captured = request;
  captured.stdout_mode = StdioMode::Capture;
  Pipes pipes;
  auto child = start(captured, &pipes);
  if (!child) return std::unexpected(std::move(child.error()));
  return ChildWithOutput{std::move(*child), std::move(pipes.out_read)};
}

Status write_to_pipe(int fd, std::string_view data) {
  // A SIGPIPE of a write is raised for the writing thread: blocked here, it waits until it is taken.
  sigset_t pipe_signal, old_mask;
  sigemptyset(&pipe_signal);
  sigaddset(&pipe_signal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipe_signal, &old_mask);
  int failure = 0;
  for (std::size_t done = 0; done < data.size();) {
    ssize_t n = ::write(fd, data.data() + done, data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      failure = errno;
      break;
    }
    done += static_cast<std::size_t>(n);
  }
  if (failure == EPIPE) {
    const timespec now{0, 0};
    while (::sigtimedwait(&pipe_signal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &old_mask, nullptr);
  if (failure != 0) return std::unexpected(Error::from_errno(failure));
  return {};
}

namespace {

// Collects the captured streams until they close, then waits for the child. With a watch the
// child's end is awaited beside it (a pidfd in the same poll), its quiet limit counted from
// the start and from each progress.
Result<CapturedOutput> run_collecting(const SpawnRequest& request, const ProgressWatch* watch) {
  Pipes pipes;
  auto child = start(request, &pipes);
  if (!child) return std::unexpected(std::move(child.error()));
  CapturedOutput output;
  std::array<int, 2> streams = {pipes.out_read.get(), pipes.err_read.get()};
  std::array<std::string*, 2> sinks = {&output.out, &output.err};
  int watched_fd = watch ? watch->fd : -1;
  char buffer[8192];
  const TerminationRequest* watched = g_watched.load();
  const Deadline limit = child->deadline();
  Deadline quiet_until;
  if (watch) quiet_until = std::chrono::steady_clock::now() + watch->quiet_limit;
  UniqueFd pidfd;  // with a watch, the child's end is one more thing to wake for
  if (watch) pidfd = open_pidfd(child->pid());
  while (true) {
    const bool streams_open = streams[0] >= 0 || streams[1] >= 0;
    if (!streams_open && (!watch || !pidfd)) break;  // the child's own wait follows
    const int polled[] = {streams[0], streams[1], watched_fd, streams_open ? -1 : pidfd.get()};
    // A raised request or a passed time limit: the wait below ends the child.
    WaitWake wake = wait_readable_or_terminated(polled, watched, time_left(earliest(limit, quiet_until)));
    if (wake == WaitWake::Terminated) break;
    if (wake == WaitWake::TimedOut) {
      if (quiet_until && std::chrono::steady_clock::now() >= *quiet_until) {
        int status = 0;
        const bool group = child->leads_group();
        end_child(child->release(), pidfd.get(), &status, group);
        return std::unexpected(watch->on_quiet());
      }
      break;
    }
    std::array<pollfd, 4> fds = {pollfd{polled[0], POLLIN, 0}, pollfd{polled[1], POLLIN, 0},
                                 pollfd{polled[2], POLLIN, 0}, pollfd{polled[3], POLLIN, 0}};
    if (::poll(fds.data(), fds.size(), 0) < 0) {
      if (errno == EINTR) continue;
      return std::unexpected(Error::from_errno(errno));
    }
    for (std::size_t i = 0; i < streams.size(); ++i) {
      if (streams[i] < 0 || fds[i].revents == 0) continue;
      ssize_t n = ::read(streams[i], buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        streams[i] = -1;  // poll skips negative descriptors; the UniqueFd still closes it
        continue;
      }
      sinks[i]->append(buffer, static_cast<std::size_t>(n));
    }
    if (watched_fd >= 0 && fds[2].revents != 0) {
      switch (watch->on_readable()) {
        case ProgressWatch::Read::Progress: quiet_until = std::chrono::steady_clock::now() + watch->quiet_limit; break;
        case ProgressWatch::Read::Ended: watched_fd = -1; break;  // the limit still runs: no progress can come
        case ProgressWatch::Read::Nothing: break;
      }
    }
    if (fds[3].revents != 0) break;  // ended: reaped below
  }
  auto status = child->wait();
  if (!status) return std::unexpected(std::move(status.error()));
  output.wait_status = *status;
  return output;
}

}  // namespace

Result<CapturedOutput> run_process(const SpawnRequest& request) { return run_collecting(request, nullptr); }

Result<CapturedOutput> run_process(const SpawnRequest& request, const ProgressWatch& watch) {
  SpawnRequest grouped = request;  // ended at its quiet limit as at a time limit: all of it
  grouped.own_process_group = true;
  return run_collecting(grouped, &watch);
}

Status end_child_groups_on_signal(int signal) {
  struct sigaction action {};
  action.sa_handler = end_groups_and_reraise;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  if (::sigaction(signal, &action, nullptr) != 0) return std::unexpected(Error::from_errno(errno));
  return {};
}

void watch_termination_request(const TerminationRequest* request) { g_watched.store(request); }

bool termination_requested() { return interrupted(); }

const TerminationRequest* watched_termination_request() { return g_watched.load(); }

std::string wait_status_text(int wait_status) {
  if (WIFEXITED(wait_status)) return fmt::format("exit status: {}", WEXITSTATUS(wait_status));
  if (WIFSIGNALED(wait_status)) {
    int sig = WTERMSIG(wait_status);
    const char* abbrev = ::sigabbrev_np(sig);
    std::string text = abbrev ? fmt::format("signal: {} (SIG{})", sig, abbrev) : fmt::format("signal: {}", sig);
    if (WCOREDUMP(wait_status)) text += " (core dumped)";
    return text;
  }
  return fmt::format("unrecognised wait status: {}", wait_status);
}

Result<std::string> find_program(std::string_view name, std::optional<std::string_view> path_list) {
  if (name.find('/') != std::string_view::npos) return std::string(name);
  if (name.empty()) return std::unexpected(Error::from_errno(ENOENT));
  std::string_view dirs = path_list.value_or("/usr/local/bin:/usr/bin:/bin");
  for (std::size_t start = 0;;) {
    std::size_t colon = dirs.find(':', start);
    std::string_view dir = dirs.substr(start, colon == std::string_view::npos ? colon : colon - start);
    std::string candidate = dir.empty() ? std::string(name) : fmt::format("{}/{}", dir, name);
    if (executable_file(candidate)) return dir.empty() ? "./" + candidate : candidate;
    if (colon == std::string_view::npos) break;
    start = colon + 1;
  }
  return std::unexpected(Error::from_errno(ENOENT));
}

std::vector<std::string> current_environment() {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) out.emplace_back(*e);
  return out;
}

}  // namespace korvo
