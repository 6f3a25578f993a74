#pragma once

// The app grid's daemon work, each job on a worker thread of its own: the reload of the
// installed and running apps, launching, stopping, uninstalling and clearing an app, installing
// a package file, launching a store's app and the stack shutdown.

#include <filesystem>
#include <optional>
#include <string>

#include "app_state.hpp"
#include "korvo/protocol/requests.hpp"
#include "korvo/support/error.hpp"
#include "launcher_window.hpp"

namespace korvo::launcher {

// Builds the grid from the state (its lists, marks, filter, status, install flag and switches,
// one lock at a time), decodes its new icons and posts it to the UI thread, on the grid's
// publication worker: one publication at a time, and what is asked meanwhile is one more after
// it. A grid equal to the one posted last is not posted. Any thread; returns at once.
void publish_app_grid(const SharedState& state, const WeakWindow& weak);

// Sets the status line, which lives on the Apps page's grid, and publishes the grid.
void show_status(const SharedState& state, const WeakWindow& weak, std::string text);
// The same for a failed action the user started, which the error dialog also says under the
// heading.
void show_failure(const SharedState& state, const WeakWindow& weak, std::string_view heading, std::string text);

// The name the grid shows for an installed package; the package itself when none is installed.
std::string installed_app_name(LauncherAppState& state, const std::string& package);

// Reloads the app lists into the state, after settling the stopping and launching marks against
// the new running list (a failure becomes the status "Refresh failed: …"), and publishes the grid.
void worker_refresh_apps(const SharedState& state, const WeakWindow& weak);
// One refresh at a time (a request while one runs is one more after it).
Status spawn_refresh_apps_worker(const SharedState& state, const WeakWindow& weak);

// An activation token from the window's activator; none without one or when it gives none.
std::optional<std::string> request_activation_token(LauncherAppState& state);

// LaunchApp for the package: "Opened {}" or "Error: {}" (in the error dialog too, under "Couldn't
// open {name}"), the launch mark settled by the answer, the package no longer in flight, then the
// grid.
void worker_launch_app(const std::string& package, const SharedState& state, const WeakWindow& weak);
Status spawn_launch_app_worker(const SharedState& state, const WeakWindow& weak, std::string package);

// StopApp, UninstallApp or ClearAppData: the success text on any answer, "Error: {}" on a
// failure (in the error dialog too, under the failure's heading), then the grid.
struct AppActionTexts {
  std::string success;
  std::string failure_heading;
};
void worker_app_action(const AppActionTexts& texts, protocol::AdminRequestPayload payload, const SharedState& state,
                       const WeakWindow& weak);
Status spawn_app_action_worker(const SharedState& state, const WeakWindow& weak, protocol::AdminRequestPayload payload,
                               AppActionTexts texts);

// InstallApp for the file, one install at a time ("Install already in progress" otherwise):
// "Installing {name}…" while it runs, then the result (anything but an installed app in the
// error dialog too), then a refresh. The path is sent as UTF-8,
// each ill-formed byte sequence as U+FFFD. Dropped and picked files both come here.
void worker_install_app(const std::filesystem::path& path, const SharedState& state, const WeakWindow& weak);
Status spawn_install_app_worker(const SharedState& state, const WeakWindow& weak, std::filesystem::path path);

// LaunchApp for a store's app; its answer is not looked at, a failure goes to the error dialog
// ("Couldn't open {store}").
void worker_launch_store_app(const std::string& package, const std::string& store_name, const SharedState& state,
                             const WeakWindow& weak);
Status spawn_launch_store_app_worker(const SharedState& state, const WeakWindow& weak, std::string package,
                                     std::string store_name);

// Asks the daemon to stop the stack: on success the launcher's event loop is asked to quit, on
// failure the status becomes "Shutdown failed: …", which the error dialog says too.
void worker_stack_shutdown(const SharedState& state, const WeakWindow& weak);
Status spawn_stack_shutdown_worker(const SharedState& state, const WeakWindow& weak);

}  // namespace korvo::launcher
