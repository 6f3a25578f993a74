#include "korvo/support/termination.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstdint>
#include <vector>

namespace korvo {
namespace {

static_assert(std::atomic<bool>::is_always_lock_free, "the flag is raised from a signal handler");

std::atomic<TerminationRequest*> g_caught{nullptr};
// The first caught signal, 0 before one: what the process ends by, once its waits have ended.
std::atomic<int> g_first_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "the signal is stored from a signal handler");

// Without a descriptor (none could be made) a wait looks at the flag this often instead.
constexpr std::chrono::milliseconds kFlagOnlySlice{100};

extern "C" void raise_process_termination(int signal) {
  int saved = errno;
  int none = 0;
  g_first_signal.compare_exchange_strong(none, signal);
  if (TerminationRequest* request = g_caught.load()) request->raise();
  errno = saved;
}

}  // namespace

TerminationRequest::TerminationRequest() : fd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void TerminationRequest::raise() noexcept {
  flag_.store(true);
  if (!fd_) return;
  // Never read back: the counter stays above zero, so the descriptor stays readable.
  const std::uint64_t one = 1;
  if (::write(fd_.get(), &one, sizeof one) < 0) {
  }
}

TerminationRequest& process_termination_request() {
  static TerminationRequest request;
  return request;
}

const TerminationRequest* caught_termination_request() { return g_caught.load(); }

int caught_termination_signal() { return g_first_signal.load(); }

void end_by_signal(int signal) {
  std::fflush(nullptr);
  ::signal(signal, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signal);
  ::pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  ::raise(signal);
  // A signal whose default action does not end the process: the shell's status for it.
  std::_Exit(128 + signal);
}

Status catch_termination_signal(int signal) {
  g_caught.store(&process_termination_request());  // made here, never inside the handler
  struct sigaction action {};
  action.sa_handler = raise_process_termination;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  if (::sigaction(signal, &action, nullptr) != 0) return std::unexpected(Error::from_errno(errno));
  return {};
}

namespace {

WaitWake wait_polled_or_terminated(std::vector<pollfd> polled, const TerminationRequest* request,
                                   std::optional<std::chrono::milliseconds> timeout) {
  const bool request_fd = request != nullptr && request->fd() >= 0;
  if (request_fd) polled.push_back({request->fd(), POLLIN, 0});
  const bool flag_only = request != nullptr && !request_fd;

  using Clock = std::chrono::steady_clock;
  const std::optional<Clock::time_point> deadline =
      timeout ? std::optional(Clock::now() + *timeout) : std::nullopt;
  while (true) {
    if (request != nullptr && request->raised()) return WaitWake::Terminated;
    int slice = -1;
    if (deadline) {
      auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now());
      if (left.count() <= 0) return WaitWake::TimedOut;
      slice = static_cast<int>(std::min<std::int64_t>(left.count(), INT32_MAX));
    }
    if (flag_only && (slice < 0 || slice > kFlagOnlySlice.count())) slice = static_cast<int>(kFlagOnlySlice.count());
    int n = ::poll(polled.data(), polled.size(), slice);
    if (n < 0 && errno != EINTR) return WaitWake::Ready;  // let the caller's own call see the fault
    if (n <= 0) continue;                                 // interrupted, or a slice ended: look again
    if (request_fd && polled.back().revents != 0) return WaitWake::Terminated;
    return WaitWake::Ready;
  }
}

}  // namespace

WaitWake wait_readable_or_terminated(std::span<const int> fds, const TerminationRequest* request,
                                     std::optional<std::chrono::milliseconds> timeout) {
  std::vector<pollfd> polled;
  polled.reserve(fds.size() + 1);
  for (int fd : fds) polled.push_back({fd, POLLIN, 0});
  return wait_polled_or_terminated(std::move(polled), request, timeout);
}

WaitWake wait_ready_or_terminated(int fd, short events, const TerminationRequest* request,
                                  std::optional<std::chrono::milliseconds> timeout) {
  std::vector<pollfd> polled;
  polled.reserve(2);
  polled.push_back({fd, events, 0});
  return wait_polled_or_terminated(std::move(polled), request, timeout);
}

}  // namespace korvo
