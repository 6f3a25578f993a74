#include "app_workers.hpp"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>

#include <fmt/format.h>

#include "admin_client.hpp"
#include "app_grid.hpp"
#include "app_grid_icons.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/utf8.hpp"
#include "package_kinds.hpp"
#include "run_marks.hpp"
#include "ui_thread.hpp"
#include "workers.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

namespace p = protocol;

struct PostedAppGrid {
  AppGridPublication publication;
  // The publication the UI thread has yet to apply. One closure at a time is on its way there:
  // a publication made while it waits takes the waiting one's place, so a UI thread that falls
  // behind a burst applies the latest grid once instead of every grid in turn.
  std::mutex mutex;
  std::optional<AppGridPublication> waiting;
};

namespace {

void post_latest_app_grid(const SharedState& state, const WeakWindow& weak, AppGridPublication publication) {
  std::shared_ptr<PostedAppGrid> posted = state->posted_app_grid;
  {
    std::lock_guard lock(posted->mutex);
    const bool on_its_way = posted->waiting.has_value();
    posted->waiting = std::move(publication);
    if (on_its_way) return;
  }
  const bool sent = post_to_window(weak, [state, posted](LauncherWindow& root) {
    // Taken when applied: a publication landing meanwhile replaces the waiting one, as it would
    // on its way.
    launcher_window_after_first_frame(root, [state, posted, &root] {
      std::optional<AppGridPublication> latest;
      {
        std::lock_guard lock(posted->mutex);
        latest.swap(posted->waiting);
      }
      if (latest) apply_app_grid(root, *state, std::move(*latest));
    });
  });
  if (!sent) {
    std::lock_guard lock(posted->mutex);
    posted->waiting.reset();
  }
}

// Whether the field holds the value (not when it is broken), compared under its lock.
template <typename T>
bool same_value(Guarded<T>& field, const T& value) {
  bool same = false;
  field.with([&](const T& held) { same = held == value; });
  return same;
}

GridInputs grid_inputs(LauncherAppState& state) {
  return {.installed_reply = state.installed_apps_reply.read(),
          .running = state.running_apps.read(),
          .stopping = state.stopping_packages.read(),
          .launching = launching_packages_snapshot(state),
          .message = state.status_message.read().value_or(""),
          .installing = install_in_progress_get(state),
          .filter = state.app_grid_filter.read(),
          .known = state.app_lists_known.load(),
          .audio = state.audio_diagnostics.read(),
          .graphics = state.graphics_diagnostics.read()};
}

// One publication, built and posted on the calling worker (the grid's publication job).
void publish_app_grid_now(const SharedState& state, const WeakWindow& weak) {
  GridInputs inputs = grid_inputs(*state);
  // Built under the installed list's lock, the last one taken, instead of from a copy of it.
  std::vector<AppGridEntry> rows;
  state->installed_apps.with([&](const std::vector<protocol::AppSummary>& installed) {
    rows = build_app_grid_rows(installed, inputs.running, inputs.stopping, inputs.launching);
  });
  auto entries = filter_app_grid_rows(std::move(rows), inputs.filter);
  bool deferred = false;
  auto icons = prepare_app_grid_items(entries, *state, &deferred);
  AppGridPublication publication{.entries = std::move(entries),
                                 .icons = std::move(icons),
                                 .message = QString::fromStdString(inputs.message),
                                 .installing = inputs.installing,
                                 .known = inputs.known,
                                 .audio = inputs.audio,
                                 .graphics = inputs.graphics};
  // The icons left for later come with the next run of the job.
  if (deferred) publish_app_grid(state, weak);
  else state->published_grid_inputs.set(std::move(inputs));
  // An unchanged grid reaches the UI not at all.
  if (state->posted_app_grid && state->posted_app_grid->publication == publication) return;
  if (!state->posted_app_grid) state->posted_app_grid = std::make_shared<PostedAppGrid>();
  state->posted_app_grid->publication = publication;
  post_latest_app_grid(state, weak, std::move(publication));
}

}  // namespace

void publish_app_grid(const SharedState& state, const WeakWindow& weak) {
  Status started = state->grid_publication.request([state, weak] { publish_app_grid_now(state, weak); });
  if (!started) log::line(started.error().text);
}

void show_status(const SharedState& state, const WeakWindow& weak, std::string text) {
  launcher_set_status_message(*state, std::move(text));
  publish_app_grid(state, weak);
}

void show_failure(const SharedState& state, const WeakWindow& weak, std::string_view heading, std::string text) {
  post_failure(weak, heading, text);
  show_status(state, weak, std::move(text));
}

std::string installed_app_name(LauncherAppState& state, const std::string& package) {
  std::string name = package;
  state.installed_apps.with([&](const std::vector<p::AppSummary>& apps) {
    const auto found = std::ranges::find(apps, package, &p::AppSummary::package_name);
    if (found != apps.end()) name = grid_display_name(*found);
  });
  return name;
}

void worker_refresh_apps(const SharedState& state, const WeakWindow& weak) {
  const std::uint64_t ticket = state->app_lists_order.ask();
  auto lists = fetch_app_lists(state->admin_socket_path, state->installed_apps_reply.read());
  if (!lists) {
    show_status(state, weak, fmt::format("Refresh failed: {}", lists.error().text));
    return;
  }
  state->app_lists_order.land(ticket, [&] {
    stopping_packages_retain_running(*state, lists->running_apps);
    launch_marks_prune(*state, lists->running_apps, std::chrono::steady_clock::now());
    if (!same_value(state->installed_apps_reply, lists->installed_reply)) {
      // Another reload landed another list since this reply was found the known one: read it.
      if (lists->installed_as_known) {
        if (auto installed = installed_apps_from_reply(lists->installed_reply)) lists->installed_apps = std::move(*installed);
      }
      state->installed_apps.set(std::move(lists->installed_apps));
      state->installed_apps_reply.set(std::move(lists->installed_reply));
    }
    state->running_apps.set(std::move(lists->running_apps));
    state->app_lists_known = true;
  });
  // The idle tick's way: with everything the grid is built from as it was last published, and no
  // publication under way that may have read less, nothing new would be shown.
  const bool icons_changed = state->icon_stamps.refresh();
  if (!icons_changed && !state->grid_publication.busy()) {
    const auto last = state->published_grid_inputs.read();
    if (last && *last == grid_inputs(*state)) return;
  }
  publish_app_grid(state, weak);
}

Status spawn_refresh_apps_worker(const SharedState& state, const WeakWindow& weak) {
  return state->apps_refresh.request([state, weak] { worker_refresh_apps(state, weak); });
}

std::optional<std::string> request_activation_token(LauncherAppState& state) {
  std::optional<std::string> token;
  state.activator.with([&](std::shared_ptr<WindowActivator>& activator) {
    if (activator) token = activator->activation_token();
  });
  return token;
}

namespace {

p::request::LaunchApp launch_request(const std::string& package, LauncherAppState& state) {
  return {.package_name = package, .activation_token = request_activation_token(state)};
}

}  // namespace

void worker_launch_app(const std::string& package, const SharedState& state, const WeakWindow& weak) {
  auto reply = admin_round_trip(state->admin_socket_path, launch_request(package, *state));
  if (reply) state->foreground_package.set(package);
  launch_mark_record_result(*state, package, reply);
  launch_request_end(*state, package);
  if (reply) show_status(state, weak, fmt::format("Opened {}", package));
  else
    show_failure(state, weak, fmt::format("Couldn't open {}", installed_app_name(*state, package)),
                 fmt::format("Error: {}", reply.error().text));
}

Status spawn_launch_app_worker(const SharedState& state, const WeakWindow& weak, std::string package) {
  return start_worker([state, weak, package = std::move(package)] { worker_launch_app(package, state, weak); });
}

void worker_app_action(const AppActionTexts& texts, p::AdminRequestPayload payload, const SharedState& state,
                       const WeakWindow& weak) {
  auto reply = admin_round_trip(state->admin_socket_path, std::move(payload));
  if (reply) show_status(state, weak, texts.success);
  else show_failure(state, weak, texts.failure_heading, fmt::format("Error: {}", reply.error().text));
}

Status spawn_app_action_worker(const SharedState& state, const WeakWindow& weak, p::AdminRequestPayload payload,
                               AppActionTexts texts) {
  return start_worker([state, weak, payload = std::move(payload), texts = std::move(texts)]() mutable {
    worker_app_action(texts, std::move(payload), state, weak);
  });
}

void worker_install_app(const std::filesystem::path& path, const SharedState& state, const WeakWindow& weak) {
  const std::string heading = fmt::format("Couldn't install {}", utf8_lossy(path.filename().native()));
  if (!install_in_progress_try_begin(*state)) {
    show_failure(state, weak, heading, "Install already in progress");
    return;
  }
  show_status(state, weak, format_drop_install_progress(path));
  auto reply = admin_round_trip(state->admin_socket_path, p::request::InstallApp{utf8_lossy(path.native())});
  const bool installed = reply && reply->holds_alternative<p::response::InstalledApp>();
  std::string result = reply ? format_drop_install_result(std::move(*reply))
                             : fmt::format("Install failed: {}", reply.error().text);
  if (!installed) post_failure(weak, heading, result);
  launcher_set_status_message(*state, std::move(result));
  install_in_progress_end(*state);
  // The refresh publishes the grid, with the result and without the installing overlay.
  require_worker(spawn_refresh_apps_worker(state, weak));
}

Status spawn_install_app_worker(const SharedState& state, const WeakWindow& weak, std::filesystem::path path) {
  return start_worker([state, weak, path = std::move(path)] { worker_install_app(path, state, weak); });
}

// Nothing else shows a store that did not open.
void worker_launch_store_app(const std::string& package, const std::string& store_name, const SharedState& state,
                             const WeakWindow& weak) {
  auto reply = admin_round_trip(state->admin_socket_path, launch_request(package, *state));
  if (!reply) post_failure(weak, fmt::format("Couldn't open {}", store_name), fmt::format("Error: {}", reply.error().text));
}

Status spawn_launch_store_app_worker(const SharedState& state, const WeakWindow& weak, std::string package,
                                     std::string store_name) {
  return start_worker([state, weak, package = std::move(package), name = std::move(store_name)] {
    worker_launch_store_app(package, name, state, weak);
  });
}

void worker_stack_shutdown(const SharedState& state, const WeakWindow& weak) {
  if (auto done = request_stack_shutdown(state->admin_socket_path); !done) {
    show_failure(state, weak, "Couldn't shut down Korvo", fmt::format("Shutdown failed: {}", done.error().text));
    return;
  }
  ui_thread::post_quit();
}

Status spawn_stack_shutdown_worker(const SharedState& state, const WeakWindow& weak) {
  return start_worker([state, weak] { worker_stack_shutdown(state, weak); });
}

}  // namespace korvo::launcher
