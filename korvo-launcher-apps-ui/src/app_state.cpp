/*
 * Sets the status message and reads flags through Guarded, whose lock each call takes.
 */
#include "app_state.hpp"

namespace korvo::launcher {

void launcher_set_status_message(LauncherAppState& state, std::string message) {
  state.status_message.set(std::move(message));
}

bool read_flag(const Guarded<bool>& flag) { return flag.get().value_or(false); }

}  // namespace korvo::launcher
