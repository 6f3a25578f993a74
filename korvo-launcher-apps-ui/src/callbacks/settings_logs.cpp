// The settings page's, the logs view's and the diagnostic archive's handlers, and the rail's Quit.
// Each changes one field of the state at a time and leaves the daemon and the outside programs
// to its workers.
#include "app_workers.hpp"
#include "diagnostics.hpp"
#include "ui_callbacks.hpp"
#include "workers.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

namespace {

template <class Body>
void start(Body body) {
  require_worker(start_worker(std::move(body)));
}

void post_logs_session(const SharedState& state, const WeakWindow& weak, bool open) {
  post_logs_view(weak, open, QString::fromStdString(state->diagnostics_dir));
}

}  // namespace

// Choosing Settings while it is shown closes it; every opening reloads both switches, unless a
// request for one is still in flight.
void ui_cb_open_diagnostics_settings(const SharedState& state, const WeakWindow& weak) {
  bool open = false;
  if (!state->settings_page_open.with([&](bool& flag) { open = flag = !flag; })) return;
  if (!open) {
    post_page_switch(weak, LauncherPage::settings, false);
    return;
  }
  state->app_stores_page_open.set(false);
  state->extensions_page_open.set(false);
  request_diagnostics_setting(state, weak, DiagnosticsKind::audio, std::nullopt);
  request_diagnostics_setting(state, weak, DiagnosticsKind::graphics, std::nullopt);
  post_page_switch(weak, LauncherPage::settings);
}

void ui_cb_set_audio_diagnostics(const SharedState& state, const WeakWindow& weak, bool requested) {
  request_diagnostics_setting(state, weak, DiagnosticsKind::audio, requested);
}

void ui_cb_set_graphics_diagnostics(const SharedState& state, const WeakWindow& weak, bool requested) {
  request_diagnostics_setting(state, weak, DiagnosticsKind::graphics, requested);
}

// A broken flag leaves the flag alone; the view opens all the same.
void ui_cb_load_logs(const SharedState& state, const WeakWindow& weak) {
  state->logs_view_open.set(true);
  require_worker(spawn_load_logs_worker(state, weak));
  post_logs_session(state, weak, true);
}

void ui_cb_refresh_logs(const SharedState& state, const WeakWindow& weak) {
  bool open = false;
  if (!state->logs_view_open.with([&](bool& flag) { open = flag = !flag; })) return;
  if (open) require_worker(spawn_load_logs_worker(state, weak));
  post_logs_session(state, weak, open);
}

void ui_cb_close_logs(const SharedState& state, const WeakWindow& weak) {
  state->logs_view_open.set(false);
  post_to_window(weak, [](LauncherWindow& root) { root.set_logs_open(false); });
}

// The stored records, also none, copied now and worded on the worker.
void ui_cb_copy_logs(const SharedState& state, const WeakWindow& weak) {
  start([state, weak, records = state->logs.read()] { worker_copy_logs(state, weak, copied_logs_text(records)); });
}

void ui_cb_copy_bundle_path(const SharedState& state, const WeakWindow& weak) {
  start([state, weak] { worker_copy_bundle_path(state, weak, state->diagnostics_dir); });
}

void ui_cb_create_diagnostic_archive(const SharedState& state, const WeakWindow& weak) {
  require_worker(spawn_create_diagnostic_archive_worker(state, weak));
}

void ui_cb_open_archive_directory(const WeakWindow& weak, const QString& path) {
  start([weak, path = path.toStdString()] { worker_open_archive_directory(weak, path); });
}

void ui_cb_copy_archive_path(const WeakWindow& weak, const QString& path) {
  start([weak, path = path.toStdString()] { worker_copy_archive_path(weak, path); });
}

void ui_cb_share_archive(const WeakWindow& weak, const QString& path) {
  start([weak, path = path.toStdString()] { worker_share_archive(weak, path); });
}

// The daemon may take long to answer: the request waits on a worker, never on the UI thread.
void ui_cb_shutdown_stack(const SharedState& state, const WeakWindow& weak) {
  require_worker(spawn_stack_shutdown_worker(state, weak));
}

}  // namespace korvo::launcher
