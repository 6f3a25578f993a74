#include "korvo/error_tracking/program.hpp"

#include <signal.h>

#include <optional>

#include "korvo/error_tracking/error_tracking.hpp"
#include "korvo/support/log.hpp"

namespace korvo {

void run_program(const ProgramIdentity& identity, const std::function<Status()>& body) {
  log::set_program_name(identity.name);
  log::count_repeated_lines();
  std::optional<ErrorTrackingGuard> error_tracking = init_error_tracking(identity.component);
  ::signal(SIGPIPE, SIG_IGN);
  auto outcome = body();
  if (!outcome) {
    // Reporting waits for the error's delivery itself, before the line.
    report_error_to_tracking(outcome.error());
    log::error(outcome.error());
    if (identity.close.on_error) error_tracking.reset();
    end_process_now(1);
  }
  if (identity.close.on_success) error_tracking.reset();
  end_process_now(0);
}

}  // namespace korvo
