#pragma once

#include <chrono>
#include <string_view>

#include "base/process_env.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// How long the runner waits for anything outside it: every daemon exchange and every program it
// waits for has one of these, far above what a working daemon or tool needs, so a hung one ends
// the wait with an error naming it instead of holding the runner for good. Tests shorten them
// through the runner's environment (KORVO_TEST_REPLY_TIMEOUT_MS, KORVO_TEST_WORK_TIMEOUT_MS,
// KORVO_TEST_PROGRESS_TIMEOUT_MS, decimal milliseconds).
struct RunnerBounds {
  // A query of the daemon, or a tool that answers at once (systemctl, systemd-run, gsettings, the
  // client's shutdown, aapt2, the benchmark tool, the host probes): the client's own bound.
  std::chrono::milliseconds query{0};
  // A request that takes as long as its work (an install, a launch): longer than any real one.
  std::chrono::milliseconds work{0};
  // An extension install through the client, which follows the daemon's progress itself: the
  // longest time without a word of progress, the client's own limit and a query's time for its
  // report.
  std::chrono::milliseconds progress{0};
};

// The bounds, shortened where the environment asks for it.
RunnerBounds runner_bounds(const ProcessEnv& env);

// The error of a program run for at most `bound`: "{program} did not end within {bound} and was
// ended" past it, "termination requested while waiting for {program}" on a stop request, and
// "spawn {program}: {error}" when it could not be started.
Error bounded_run_error(std::string_view program, Error error, std::chrono::milliseconds bound);

}  // namespace korvo::runner
