// The settings page's, the logs view's and the diagnostic archive's handlers, and the rail's Quit.
#include "app_workers.hpp"
#include "ui_callbacks.hpp"
#include "workers.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

void ui_cb_open_diagnostics_settings(const SharedState&, const WeakWindow&) {}

void ui_cb_set_audio_diagnostics(const SharedState&, const WeakWindow&, bool) {}

void ui_cb_set_graphics_diagnostics(const SharedState&, const WeakWindow&, bool) {}

void ui_cb_load_logs(const SharedState&, const WeakWindow&) {}

void ui_cb_refresh_logs(const SharedState&, const WeakWindow&) {}

void ui_cb_close_logs(const SharedState& state, const WeakWindow& weak) {
  state->logs_view_open.set(false);
  post_to_window(weak, [](LauncherWindow& root) { root.set_logs_open(false); });
}

void ui_cb_copy_logs(const SharedState&, const WeakWindow&) {}

void ui_cb_copy_bundle_path(const SharedState&, const WeakWindow&) {}

void ui_cb_create_diagnostic_archive(const SharedState&, const WeakWindow&) {}

void ui_cb_open_archive_directory(const WeakWindow&, const QString&) {}

void ui_cb_copy_archive_path(const WeakWindow&, const QString&) {}

// The daemon may take long to answer: the request waits on a worker, never on the UI thread.
void ui_cb_shutdown_stack(const SharedState& state, const WeakWindow& weak) {
  require_worker(spawn_stack_shutdown_worker(state, weak));
}

}  // namespace korvo::launcher
