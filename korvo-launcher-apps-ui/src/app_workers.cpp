/*
 * Runs the grid's daemon calls on worker threads and feeds the outcome back to the window. A
 * refresh fetches the lists, settles the stopping and launching marks against them, stores them
 * and publishes; a failed one changes only the status and leaves the earlier lists and marks in
 * place. Shutdown publishes only on failure, and otherwise posts a quit.
 */
#include "app_workers.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "admin_client.hpp"
#include "ui_thread.hpp"
#include "workers.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

namespace {

// A launch that has not shown up among the running apps by then is given up on.
constexpr std::chrono::seconds launch_settle_limit{45};

}  // namespace

void publish_app_grid(const SharedState& state, const WeakWindow& weak) {
  // The launcher builds no tiles yet: the grid goes out empty with the status and the switches.
  post_app_grid(state, weak,
                {.rows = {},
                 .message = QString::fromStdString(state->status_message.read().value_or("")),
                 .installing = install_in_progress_get(*state),
                 .audio = state->audio_diagnostics.read(),
                 .graphics = state->graphics_diagnostics.read()});
}

void worker_refresh_apps(const SharedState& state, const WeakWindow& weak) {
  auto lists = fetch_app_lists(state->admin_socket_path);
  if (!lists) {
    launcher_set_status_message(*state, fmt::format("Refresh failed: {}", lists.error().text));
    publish_app_grid(state, weak);
    return;
  }
  const auto& running = lists->running_apps;
  const auto runs = [&](const auto& matches) { return std::ranges::any_of(running, matches); };
  // A stop counts as finished once no running app carries the package name any more.
  state->stopping_packages.with([&](std::set<std::string>& stopping) {
    std::erase_if(stopping, [&](const std::string& name) {
      return !runs([&](const protocol::RunningAppSummary& app) { return app.package_name == name; });
    });
  });
  const auto now = std::chrono::steady_clock::now();
  settle_launching_packages(*state, [&](const std::string& name, const LaunchMark& entry) {
    // The cast drops fractions: 44.9 s counts as 44 and waits on, while 45 s removes the entry
    // even if the app never ran.
    if (std::chrono::duration_cast<std::chrono::seconds>(now - entry.marked_at) >= launch_settle_limit) return true;
    return runs([&](const protocol::RunningAppSummary& app) {
      return app.launcher_package_name.value_or(app.package_name) == name;
    });
  });
  // The lists are moved out only now, because runs reads lists->running_apps through a reference
  // and would otherwise find it emptied.
  state->installed_apps.set(std::move(lists->installed_apps));
  state->running_apps.set(std::move(lists->running_apps));
  publish_app_grid(state, weak);
}

Status spawn_refresh_apps_worker(const SharedState& state, const WeakWindow& weak) {
  // The captured copy of state keeps the shared record alive for as long as the worker runs.
  return start_worker([state, weak] { worker_refresh_apps(state, weak); });
}

void worker_stack_shutdown(const SharedState& state, const WeakWindow& weak) {
  if (auto done = request_stack_shutdown(state->admin_socket_path); !done) {
    launcher_set_status_message(*state, fmt::format("Shutdown failed: {}", done.error().text));
    publish_app_grid(state, weak);
    return;
  }
  ui_thread::post_quit();
}

Status spawn_stack_shutdown_worker(const SharedState& state, const WeakWindow& weak) {
  return start_worker([state, weak] { worker_stack_shutdown(state, weak); });
}

}  // namespace korvo::launcher
