// The per-app options view's handlers.
#include "app_settings_page.hpp"
#include "controls_page.hpp"
#include "device_identity_page.hpp"
#include "ui_callbacks.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

namespace {

// Selects the app, posts the opening and starts the loads, whose pages thus arrive after the
// view has opened; the controls sheet's page is loaded only when the view opens on its options.
// The identity settings are loaded too: the identity sheet and its handlers work from the stored
// choice of this app, and a stale or never-loaded one would show another app's choice and turn a
// suffix switch into a clear of the app's own profile.
void open_app_settings(const SharedState& state, const WeakWindow& weak, const QString& package, int permissions_tab,
                       bool with_controls) {
  std::string name = package.toStdString();
  state->selected_app.set(name);
  post_app_settings_opening(weak, {.package = package, .permissions_tab = permissions_tab});
  spawn_load_app_settings_worker(state, name, weak);
  spawn_load_device_identity_worker(state, weak);
  if (with_controls) launcher_spawn_generation_worker(state, name, weak);
}

}  // namespace

void ui_cb_open_app_settings(const SharedState& state, const WeakWindow& weak, const QString& package) {
  open_app_settings(state, weak, package, 0, true);
}

void ui_cb_app_settings_select(const SharedState& state, const WeakWindow& weak, const QString& package) {
  open_app_settings(state, weak, package, 0, false);
}

void ui_cb_open_app_settings_page2(const SharedState& state, const WeakWindow& weak, const QString& package) {
  open_app_settings(state, weak, package, 2, false);
}

void ui_cb_close_app_settings(const SharedState& state, const WeakWindow& weak) {
  state->selected_app.set(std::nullopt);
  post_app_settings_closing(weak);
}

// The tab is written on a later turn of the event loop, not inside the callback.
void ui_cb_select_app_settings_page(const WeakWindow& weak, int tab) {
  post_to_window(weak, [tab](LauncherWindow& root) { root.set_permissions_tab(tab); });
}

}  // namespace korvo::launcher
