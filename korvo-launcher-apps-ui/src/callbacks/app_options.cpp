// The per-app options view's handlers.
#include "app_settings_page.hpp"
#include "controls_page.hpp"
#include "device_identity_page.hpp"
#include "ui_callbacks.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

namespace {

// Selects the app, posts the opening and starts the loads, whose pages thus arrive after the
// view has opened.
void open_app_settings(const SharedState& state, const WeakWindow& weak, const QString& package, int permissions_tab) {
  std::string name = package.toStdString();
  state->selected_app.set(name);
  post_app_settings_opening(weak, {.package = package, .permissions_tab = permissions_tab});
  load_app_options(state, weak, std::move(name));
}

}  // namespace

void ui_cb_open_app_settings(const SharedState& state, const WeakWindow& weak, const QString& package) {
  open_app_settings(state, weak, package, 0);
}

void ui_cb_app_settings_select(const SharedState& state, const WeakWindow& weak, const QString& package) {
  open_app_settings(state, weak, package, 0);
}

void ui_cb_open_app_settings_page2(const SharedState& state, const WeakWindow& weak, const QString& package) {
  open_app_settings(state, weak, package, 2);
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
