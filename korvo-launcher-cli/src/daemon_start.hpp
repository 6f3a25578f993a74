#pragma once

#include <chrono>

#include "korvo/support/error.hpp"
#include "korvo/support/wait_clock.hpp"
#include "korvo/transport/runtime_dir.hpp"

namespace korvo::cli {

inline constexpr std::chrono::seconds daemon_start_wait{3};
inline constexpr std::chrono::milliseconds daemon_probe_pause{25};
// The least time a probe of the start wait gets for its reply, even just before the deadline.
inline constexpr std::chrono::milliseconds daemon_probe_floor{1000};

// Succeeds at once when the bootstrap socket answers a Ping. Otherwise starts the daemon program
// with "--daemonize" (KORVO_LAUNCHER_RUNTIME_DIR set to the paths' directory, standard streams
// on the null device, never waited for) and probes every 25 ms for at most 3 seconds:
// "timed out waiting for launcher daemon bootstrap socket". The first probe's reply is awaited
// for transport::reply_timeout(), each later one's for what is left of the wait. A program that
// cannot be started (missing, none named, not executable) fails at once with the system's text,
// as every other failure of the connection gives it.
Status ensure_daemon_running(const transport::LauncherPaths& paths, const WaitClock& clock = WaitClock::system());

}  // namespace korvo::cli
