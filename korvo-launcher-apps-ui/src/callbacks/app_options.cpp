// The per-app options view's handlers.
#include "ui_callbacks.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

void ui_cb_open_app_settings(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_app_settings_select(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_open_app_settings_page2(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_close_app_settings(const SharedState& state, const WeakWindow& weak) {
  state->selected_app.set(std::nullopt);
  post_app_settings_closing(weak);
}

// The tab is written on a later turn of the event loop, not inside the callback.
void ui_cb_select_app_settings_page(const WeakWindow& weak, int tab) {
  post_to_window(weak, [tab](LauncherWindow& root) { root.set_permissions_tab(tab); });
}

}  // namespace korvo::launcher
