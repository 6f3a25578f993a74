// The running-app switcher's handlers.
#include "ui_callbacks.hpp"

namespace korvo::launcher {

void ui_cb_refresh_switcher(const SharedState&, const WeakWindow&) {}

void ui_cb_switcher_step(const SharedState&, const WeakWindow&, int) {}

void ui_cb_switcher_activate(const SharedState&, const WeakWindow&) {}

void ui_cb_switcher_close_entry(const SharedState&, const WeakWindow&) {}

void ui_cb_open_app_controls(const SharedState&, const WeakWindow&) {}

// The request ends; the UI fades the layer out by itself. Entries and selection stay.
void ui_cb_hide_switcher(const WeakWindow& weak) {
  if (LauncherWindow* root = weak.upgrade()) root->set_switcher_open(false);
}

}  // namespace korvo::launcher
