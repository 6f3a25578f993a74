// The app grid's and the app actions' handlers. None waits for the daemon: each starts its worker,
// whose result reaches the grid through its status and a new publication.
#include <fmt/format.h>

#include "app_workers.hpp"
#include "file_chooser.hpp"
#include "run_marks.hpp"
#include "ui_callbacks.hpp"
#include "workers.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

namespace {

namespace r = protocol::request;

void start_app_action(const SharedState& state, const WeakWindow& weak, protocol::AdminRequestPayload payload,
                      AppActionTexts texts) {
  require_worker(spawn_app_action_worker(state, weak, std::move(payload), std::move(texts)));
}

}  // namespace

void ui_cb_refresh_apps(const SharedState& state, const WeakWindow& weak) {
  require_worker(spawn_refresh_apps_worker(state, weak));
}

// With an install under way the dialog does not even open; a cancelled one leaves no trace.
void ui_cb_install_picked_files(const SharedState& state, const WeakWindow& weak) {
  if (install_in_progress_get(*state)) return;
  LauncherWindow* root = weak.upgrade();
  if (root == nullptr) return;
  pick_package_file(*root, [state, weak](std::optional<std::filesystem::path> picked) {
    if (picked) require_worker(spawn_install_app_worker(state, weak, std::move(*picked)));
  });
}

// The text is kept as typed; the grid trims it when it filters.
void ui_cb_app_grid_filter(const SharedState& state, const WeakWindow& weak, const QString& text) {
  state->app_grid_filter.set(text.toStdString());
  publish_app_grid(state, weak);
}

// A second click while the first launch is in flight is dropped. A running app is launched again
// (to bring it up) without a starting mark.
void ui_cb_launch_app(const SharedState& state, const WeakWindow& weak, const QString& package_name) {
  std::string package = package_name.toStdString();
  if (!launch_request_begin(*state, package)) return;
  if (!is_running_package(*state, package)) {
    launch_mark_set(*state, package, std::chrono::steady_clock::now());
    publish_app_grid(state, weak);
  }
  require_worker(spawn_launch_app_worker(state, weak, std::move(package)));
}

void ui_cb_stop_app(const SharedState& state, const WeakWindow& weak, const QString& package_name) {
  std::string package = package_name.toStdString();
  state->stopping_packages.with([&](std::set<std::string>& stopping) { stopping.insert(package); });
  AppActionTexts texts{fmt::format("Stop initiated for {}", package),
                       fmt::format("Couldn't stop {}", installed_app_name(*state, package))};
  start_app_action(state, weak, r::StopApp{std::move(package)}, std::move(texts));
}

void ui_cb_uninstall_app(const SharedState& state, const WeakWindow& weak, const QString& package_name) {
  std::string package = package_name.toStdString();
  AppActionTexts texts{fmt::format("Uninstalled {}", package),
                       fmt::format("Couldn't uninstall {}", installed_app_name(*state, package))};
  start_app_action(state, weak, r::UninstallApp{std::move(package)}, std::move(texts));
}

void ui_cb_clear_app_data(const SharedState& state, const WeakWindow& weak, const QString& package_name) {
  std::string package = package_name.toStdString();
  AppActionTexts texts{fmt::format("Cleared data for {}", package),
                       fmt::format("Couldn't clear data for {}", installed_app_name(*state, package))};
  start_app_action(state, weak, r::ClearAppData{std::move(package)}, std::move(texts));
}

// The rail's Apps entry: every page flag clears, nothing else.
void ui_cb_close_pages(const SharedState& state, const WeakWindow& weak) {
  state->app_stores_page_open.set(false);
  state->extensions_page_open.set(false);
  state->settings_page_open.set(false);
  post_page_switch(weak, LauncherPage::apps);
}

}  // namespace korvo::launcher
