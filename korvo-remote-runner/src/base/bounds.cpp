#include "base/bounds.hpp"

#include <fmt/format.h>

#include "korvo/support/bounds.hpp"
#include "korvo/transport/daemon_client.hpp"

namespace korvo::runner {

RunnerBounds runner_bounds(const ProcessEnv& env) {
  RunnerBounds bounds;
  bounds.query = shortened_bound(env.get("KORVO_TEST_REPLY_TIMEOUT_MS"), transport::daemon_reply_timeout);
  bounds.work = shortened_bound(env.get("KORVO_TEST_WORK_TIMEOUT_MS"), std::chrono::minutes(30));
  bounds.progress =
      shortened_bound(env.get("KORVO_TEST_PROGRESS_TIMEOUT_MS"), transport::install_progress_quiet_limit) + bounds.query;
  return bounds;
}

Error bounded_run_error(std::string_view program, Error error, std::chrono::milliseconds bound) {
  switch (error.kind) {
    case ErrorKind::TimedOut:
      return Error(ErrorKind::TimedOut, fmt::format("{} did not end within {} and was ended", program, bound_text(bound)));
    case ErrorKind::Interrupted:
      return Error(ErrorKind::Interrupted, fmt::format("termination requested while waiting for {}", program));
    default: return Error(error.kind, fmt::format("spawn {}: {}", program, error.text));
  }
}

}  // namespace korvo::runner
