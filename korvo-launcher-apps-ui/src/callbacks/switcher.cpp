// The running-app switcher's handlers.
#include "app_settings_page.hpp"
#include "controls_page.hpp"
#include "ui_callbacks.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

void ui_cb_refresh_switcher(const SharedState&, const WeakWindow&) {}

void ui_cb_switcher_step(const SharedState&, const WeakWindow&, int) {}

void ui_cb_switcher_activate(const SharedState&, const WeakWindow&) {}

void ui_cb_switcher_close_entry(const SharedState&, const WeakWindow&) {}

// The app under the switcher's selection opens on its controls sheet, at once: the switcher
// closes and the options view opens in the same turn.
void ui_cb_open_app_controls(const SharedState& state, const WeakWindow& weak) {
  LauncherWindow* root = weak.upgrade();
  if (!root) return;
  std::optional<std::string> package;
  state->switcher_entries.with([&](const SwitcherEntries& switcher) {
    if (switcher.selected_index < switcher.entries.size() && !switcher.entries[switcher.selected_index].is_home)
      package = switcher.entries[switcher.selected_index].package_name;
  });
  if (!package) return;
  state->selected_app.set(*package);
  apply_app_settings_opening(*root, {.package = QString::fromStdString(*package), .from_switcher = true});
  spawn_load_app_settings_worker(state, *package, weak);
  launcher_spawn_generation_worker(state, *package, weak);
}

// The request ends; the UI fades the layer out by itself. Entries and selection stay.
void ui_cb_hide_switcher(const WeakWindow& weak) {
  if (LauncherWindow* root = weak.upgrade()) root->set_switcher_open(false);
}

}  // namespace korvo::launcher
