#pragma once

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"

namespace korvo {

enum class StdioMode { Inherit, Null, Capture };

// One program to start. The environment is the child's whole environment ("NAME=VALUE"); a
// program name without "/" is looked up on the PATH of that environment, not on the caller's.
struct SpawnRequest {
  std::vector<std::string> argv;  // argv[0] is the program
  std::vector<std::string> environment;
  StdioMode stdin_mode = StdioMode::Inherit;
  StdioMode stdout_mode = StdioMode::Inherit;
  StdioMode stderr_mode = StdioMode::Inherit;
  // Counted from the start: a child still running then is ended (SIGTERM, then SIGKILL when it
  // has not gone within a second), and its wait fails with kind TimedOut. None: the wait ends
  // with the child.
  std::optional<std::chrono::milliseconds> time_limit;
  // The child leads a process group of its own, and ending it (at a time limit, on a termination
  // request, when its owner lets it go unwaited, or by end_child_groups_on_signal) ends the whole
  // group, so what it started itself is not left behind. Always so with a time limit.
  bool own_process_group = false;
  // The file to start when argv[0] is only the name it is given, not found by it (a program that
  // starts itself, /proc/self/exe, under a name that tells it why).
  std::optional<std::string> executable;
};

class TerminationRequest;

// A started child. It is ended (SIGKILL) and reaped when the owner lets it go unwaited; a
// process meant to outlive its starter is let go with release().
class ChildProcess {
 public:
  ChildProcess() = default;
  explicit ChildProcess(pid_t pid, std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt,
                        bool group = false)
      : pid_(pid), deadline_(deadline), group_(group) {}
  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&& other) noexcept;
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // When the request's time limit runs out, if it had one.
  std::optional<std::chrono::steady_clock::time_point> deadline() const { return deadline_; }
  // Waits for the end and gives the raw wait status.
  Result<int> wait();
  // Lets the child go: neither ended nor reaped by this object any more.
  pid_t release();
  bool leads_group() const { return group_; }

 private:
  pid_t pid_ = -1;
  std::optional<std::chrono::steady_clock::time_point> deadline_;
  bool group_ = false;  // pid_ leads a process group of its own
};

struct CapturedOutput {
  int wait_status = 0;
  std::string out;  // standard output, when captured
  std::string err;  // standard error, when captured
  bool success() const;
};

// The termination request the child waits watch (the runner's Flatpak mode watches the process's
// own, which SIGTERM, SIGINT and SIGHUP raise). Once it is raised every wait for a child ends:
// the child is sent SIGTERM (SIGKILL when it has not gone within a second), reaped, and the wait
// fails with kind Interrupted, so that a stop request never leaves the process stuck behind a
// child that does not end. A wait polls the request's descriptor beside the child's pidfd, so a
// request ends it whenever it lands. Other long waits look at termination_requested(). None
// (the default): nothing is watched and a wait ends only with the child.
void watch_termination_request(const TerminationRequest* request);
bool termination_requested();
// The request watched now, if any: other waits that a stop request must end poll it too.
const TerminationRequest* watched_termination_request();

// From now on `signal` first sends SIGTERM to the process group of every child running with
// own_process_group, then ends the process by it as by default (the handler is taken away and
// the signal raised again). For a program that does not catch `signal` otherwise: its children's
// children do not outlive it, whichever thread takes the signal, also while another thread starts
// a child (that start is waited for, and no start begins after it). The error is the system's
// description alone.
Status end_child_groups_on_signal(int signal);

// Starts the program; the error is the system's description alone. Capture is not offered
// here (use run_process).
Result<ChildProcess> spawn_process(const SpawnRequest& request);

// A started child whose standard input is a pipe from the starter: what is written to `input`
// the child reads, and resetting `input` ends the child's input.
struct ChildWithInput {
  ChildProcess process;
  UniqueFd input;
};
// As spawn_process, with the child's standard input connected to a new pipe (the request's
// stdin_mode is not used; nothing is captured).
Result<ChildWithInput> spawn_process_with_input(const SpawnRequest& request);
// A started child whose standard output is a pipe to the starter, read as it comes (an answer
// taken before the child has ended).
struct ChildWithOutput {
  ChildProcess process;
  UniqueFd output;
};
// As spawn_process, with the child's standard output connected to a new pipe (the request's
// stdout_mode is not used; standard error cannot be captured).
Result<ChildWithOutput> spawn_process_with_output(const SpawnRequest& request);
// Writes all of `data` to a pipe. A reader that has gone fails the write (BrokenPipe) without a
// SIGPIPE reaching the process, whatever its signal set-up.
Status write_to_pipe(int fd, std::string_view data);

// Starts the program, collects the captured streams in full and waits for its end.
Result<CapturedOutput> run_process(const SpawnRequest& request);

// What shows that a child's work goes on when the child itself says nothing: a descriptor the
// wait reads whenever it turns readable (the daemon's events about that work, say). Once
// `quiet_limit` has passed without progress the child is ended as at a time limit and the wait
// fails with `on_quiet`'s error.
struct ProgressWatch {
  enum class Read { Progress, Nothing, Ended };  // Ended: nothing more will come from it
  int fd = -1;
  std::chrono::milliseconds quiet_limit{0};
  std::function<Read()> on_readable;
  std::function<Error()> on_quiet;
};
// run_process with the watch beside the child (the request's time limit still holds).
Result<CapturedOutput> run_process(const SpawnRequest& request, const ProgressWatch& watch);

// "exit status: 3", "signal: 15 (SIGTERM)", "signal: 11 (SIGSEGV) (core dumped)".
std::string wait_status_text(int wait_status);

// The program a name stands for: a name with "/" as it is, else the first executable regular
// file of that name in the PATH list (an empty PATH entry is the working directory). Not found:
// the system's not-found text.
Result<std::string> find_program(std::string_view name, std::optional<std::string_view> path_list);

// This process's environment as "NAME=VALUE" texts, in order.
std::vector<std::string> current_environment();

}  // namespace korvo
