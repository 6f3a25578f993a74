/*
 * Small operations on the shared launcher state: replacing the status text, numbering requests so
 * that an outdated one can be told apart, and claiming or freeing the single install slot.
 */
#include "app_state.hpp"

#include <limits>

namespace korvo::launcher {

void launcher_set_status_message(LauncherAppState& state, std::string message) {
  state.status_message.set(std::move(message));
}

bool read_flag(const Guarded<bool>& flag) { return flag.get().value_or(false); }

std::uint64_t take_request_generation(LauncherAppState& state) {
  std::uint64_t old = state.request_generation.load();
  std::uint64_t next = 0;
  do {
    // A failed exchange reloads old with the stored value, so next is worked out afresh on each
    // pass: 7 gives 8.
    next = old == std::numeric_limits<std::uint64_t>::max() ? 1 : old + 1;
  } while (!state.request_generation.compare_exchange_weak(old, next));
  return next;
}

bool is_current_generation(const LauncherAppState& state, std::uint64_t generation) {
  return state.request_generation.load() == generation;
}

bool install_in_progress_get(const LauncherAppState& state) { return read_flag(state.install_in_progress); }

bool install_in_progress_try_begin(LauncherAppState& state) {
  bool began = false;
  state.install_in_progress.with([&](bool& running) {
    // Test and claim share one lock, so two callers cannot both begin.
    began = !running;
    running = true;
  });
  return began;
}

void install_in_progress_end(LauncherAppState& state) { state.install_in_progress.set(false); }

}  // namespace korvo::launcher
