#pragma once

// The foreground wait of `app launch` and `app entry`: poll the running apps until the launched
// display session ends; SIGTERM and SIGINT only raise a flag, answered with StopSession.

#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "korvo/support/error.hpp"
#include "korvo/support/wait_clock.hpp"

namespace korvo::cli {

inline constexpr int session_poll_failures_tolerated = 7;

// The process's termination flag, raised by SIGTERM and SIGINT from now on and never cleared.
Result<const std::atomic<bool>*> install_termination_signal_handlers();

struct SessionWait {
  std::string admin_socket;
  // `app launch` follows its package; `app entry` follows the session alone, which counts as
  // alive once an entry for it names its launcher package.
  std::optional<std::string> package_name;
  std::string display_session_id;
  std::chrono::milliseconds poll_interval{1000};
  const std::atomic<bool>* termination = nullptr;
};

// Ends when the session is gone, or after StopSession once the flag is raised. A daemon that
// stops answering (the 8th failed poll in a row) is an error naming the last failure: the
// session's end was never seen.
Status wait_for_app_session(const SessionWait& wait, const WaitClock& clock = WaitClock::system());

}  // namespace korvo::cli
