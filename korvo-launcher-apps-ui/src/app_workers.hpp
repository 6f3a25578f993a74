#pragma once

// The app grid's daemon work: the periodic reload of the installed and running apps and the
// stack shutdown, each on a worker thread of its own.

#include "app_state.hpp"
#include "korvo/support/error.hpp"
#include "launcher_window.hpp"

namespace korvo::launcher {

// Posts the grid's values, read from the state under its locks, to the UI thread.
void publish_app_grid(const SharedState& state, const WeakWindow& weak);

// Reloads the app lists into the state (a failure becomes the status "Refresh failed: …") and
// publishes the grid.
void worker_refresh_apps(const SharedState& state, const WeakWindow& weak);
Status spawn_refresh_apps_worker(const SharedState& state, const WeakWindow& weak);

// Asks the daemon to stop the stack: on success the launcher's event loop is asked to quit, on
// failure the status becomes "Shutdown failed: …".
void worker_stack_shutdown(const SharedState& state, const WeakWindow& weak);
Status spawn_stack_shutdown_worker(const SharedState& state, const WeakWindow& weak);

}  // namespace korvo::launcher
