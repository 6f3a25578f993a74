#pragma once

#include <atomic>
#include <chrono>
#include <optional>
#include <span>

#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"

namespace korvo {

// A request to end: raised once, never lowered. Beside the flag it has a descriptor that turns
// readable when the request is raised and stays so, and every wait a request must end polls that
// descriptor together with what it awaits. So a request ends the wait whenever it lands: before
// the wait, during it, or between the wait's look at the flag and its blocking call, where a
// flag alone would be missed until the wait ended by itself.
class TerminationRequest {
 public:
  TerminationRequest();
  TerminationRequest(const TerminationRequest&) = delete;
  TerminationRequest& operator=(const TerminationRequest&) = delete;

  // Safe inside a signal handler.
  void raise() noexcept;
  bool raised() const noexcept { return flag_.load(); }
  const std::atomic<bool>& flag() const noexcept { return flag_; }
  int fd() const noexcept { return fd_.get(); }

 private:
  std::atomic<bool> flag_{false};
  UniqueFd fd_;
};

// The process's own request: the one the caught signals raise.
TerminationRequest& process_termination_request();

// The process's request once a caught signal can raise it, else none.
const TerminationRequest* caught_termination_request();

// From now on `signal` only raises the process's request. The handler restarts interrupted
// calls (SA_RESTART), so no other code meets EINTR because of it; the waits that must end see
// the request's descriptor instead. The error is the system's description alone.
Status catch_termination_signal(int signal);

// The first signal that raised the process's request through catch_termination_signal, or 0.
int caught_termination_signal();

// Ends the process by `signal` as if it had never been caught: its default action restored,
// the signal unblocked and raised, so a parent's wait sees that signal. For a program that
// catches a signal only to end its waits and children cleanly first.
[[noreturn]] void end_by_signal(int signal);

enum class WaitWake { Ready, Terminated, TimedOut };

// Waits until one of `fds` is readable (or hung up), `request` is raised, or `timeout` has
// passed (none: no limit). Negative descriptors and a null request are left out. The request is
// looked at first, so a raised one wins over a ready descriptor.
WaitWake wait_readable_or_terminated(std::span<const int> fds, const TerminationRequest* request,
                                     std::optional<std::chrono::milliseconds> timeout);
// The same for one descriptor and the poll events asked of it (POLLIN, POLLOUT).
WaitWake wait_ready_or_terminated(int fd, short events, const TerminationRequest* request,
                                  std::optional<std::chrono::milliseconds> timeout);

}  // namespace korvo
