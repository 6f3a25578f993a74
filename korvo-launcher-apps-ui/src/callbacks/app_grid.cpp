// The app grid's and the app actions' handlers.
#include "app_workers.hpp"
#include "ui_callbacks.hpp"
#include "workers.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

void ui_cb_refresh_apps(const SharedState& state, const WeakWindow& weak) {
  require_worker(spawn_refresh_apps_worker(state, weak));
}

void ui_cb_install_picked_files(const SharedState&, const WeakWindow&) {}

void ui_cb_app_grid_filter(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_launch_app(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_stop_app(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_uninstall_app(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_clear_app_data(const SharedState&, const WeakWindow&, const QString&) {}

// The rail's Apps entry: every page flag clears, nothing else.
void ui_cb_close_pages(const SharedState& state, const WeakWindow& weak) {
  state->app_stores_page_open.set(false);
  state->extensions_page_open.set(false);
  state->settings_page_open.set(false);
  post_page_switch(weak, LauncherPage::apps);
}

}  // namespace korvo::launcher
