// The running-app switcher's handlers. The entries are a snapshot of the state's app lists taken
// when the switcher opens; only closing an entry changes them until the next opening. Everything
// runs on the UI thread and asks the daemon nothing itself: launching and stopping go through the
// root's own callbacks. The icons are the ones the grid's publications decoded: no file is read.
#include <algorithm>

#include "icon_store.hpp"
#include "app_settings_page.hpp"
#include "controls_page.hpp"
#include "ui_callbacks.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;

// "All apps" first, then one entry per running app in the list's order, duplicates kept.
std::vector<SwitcherEntry> build_switcher_entries(const std::vector<p::RunningAppSummary>& running,
                                                  const std::vector<p::AppSummary>& installed) {
  std::vector<SwitcherEntry> entries;
  entries.reserve(running.size() + 1);
  entries.push_back({.title = "All apps", .is_home = true, .accent_colour = default_accent});
  for (const p::RunningAppSummary& app : running) {
    SwitcherEntry entry{.package_name = app.package_name, .title = app.package_name};
    const auto found = std::ranges::find(installed, app.package_name, &p::AppSummary::package_name);
    if (found != installed.end()) {
      entry.title = grid_display_name(*found);
      entry.icon_path = p::owned(found->icon_path());
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

void finish_switcher_entries(LauncherAppState& state, std::vector<SwitcherEntry>& entries) {
  for (SwitcherEntry& entry : entries)
    if (!entry.is_home) entry.accent_colour = icon_for(state.icons, entry.icon_path).accent;
}

std::vector<SwitcherRow> switcher_rows_from_entries(LauncherAppState& state, const std::vector<SwitcherEntry>& entries) {
  std::vector<SwitcherRow> rows;
  rows.reserve(entries.size());
  for (const SwitcherEntry& entry : entries) {
    UiImage icon(icon_for(state.icons, entry.icon_path).image);
    const bool has_icon = !icon.is_null();
    rows.push_back({.label = QString::fromStdString(entry.title),
                    .app_id = QString::fromStdString(entry.package_name),
                    .icon = std::move(icon),
                    .accent = QColor(entry.accent_colour.red, entry.accent_colour.green, entry.accent_colour.blue),
                    .has_icon = has_icon,
                    .is_home = entry.is_home});
  }
  return rows;
}

// Takes a copy: publishing runs bindings and handlers at once, and one of them may reach a
// switcher handler, which would wait for the switcher's lock if it were still held.
void collect_switcher_rows(LauncherWindow& root, LauncherAppState& state, const SwitcherEntries& switcher) {
  apply_switcher_rows(root, switcher_rows_from_entries(state, switcher.entries), int(switcher.selected_index));
}

// The package of the selected entry, unless the selection is home or outside the list.
std::optional<std::string> selected_package(const SwitcherEntries& switcher) {
  if (switcher.selected_index >= switcher.entries.size()) return std::nullopt;
  const SwitcherEntry& entry = switcher.entries[switcher.selected_index];
  if (entry.is_home) return std::nullopt;
  return entry.package_name;
}

// Removes the selected app entry; the selection stays on its index (so on the entry that
// followed) or moves to the new last entry.
void switcher_remove_entry(SwitcherEntries& switcher) {
  if (!selected_package(switcher)) return;
  switcher.entries.erase(switcher.entries.begin() + std::ptrdiff_t(switcher.selected_index));
  if (switcher.selected_index >= switcher.entries.size())
    switcher.selected_index = switcher.entries.empty() ? 0 : switcher.entries.size() - 1;
}

}  // namespace

// A broken app list counts as empty; a broken switcher lock shows the new rows without keeping
// them.
void ui_cb_refresh_switcher(const SharedState& state, const WeakWindow& weak) {
  LauncherWindow* root = weak.upgrade();
  if (!root) return;
  const auto installed = state->installed_apps.read();
  const auto running = state->running_apps.read();
  SwitcherEntries fresh{.entries = build_switcher_entries(running, installed), .selected_index = 0};
  finish_switcher_entries(*state, fresh.entries);
  collect_switcher_rows(*root, *state, fresh);
  state->switcher_entries.set(std::move(fresh));
  root->set_switcher_open(true);
}

void ui_cb_switcher_step(const SharedState& state, const WeakWindow& weak, int delta) {
  LauncherWindow* root = weak.upgrade();
  if (!root) return;
  int selected = 0;
  const bool kept = state->switcher_entries.with([&](SwitcherEntries& switcher) {
    selected = switcher_moved_index(int(switcher.selected_index), delta, int(switcher.entries.size()));
    switcher.selected_index = std::size_t(selected);
  });
  if (kept) root->set_switcher_selected_index(selected);
}

// The switcher closes in any case; an app entry is then launched as from the grid.
void ui_cb_switcher_activate(const SharedState& state, const WeakWindow& weak) {
  LauncherWindow* root = weak.upgrade();
  if (!root) return;
  std::optional<std::string> package;
  state->switcher_entries.with([&](SwitcherEntries& switcher) { package = selected_package(switcher); });
  root->set_switcher_open(false);
  if (package) launcher_window_invoke_launch_app(*root, QString::fromStdString(*package));
}

// The entry goes at once, before the daemon has stopped the app; the switcher stays open.
void ui_cb_switcher_close_entry(const SharedState& state, const WeakWindow& weak) {
  LauncherWindow* root = weak.upgrade();
  if (!root) return;
  std::optional<std::string> package;
  state->switcher_entries.with([&](SwitcherEntries& switcher) { package = selected_package(switcher); });
  if (!package) return;
  launcher_window_invoke_stop_app(*root, QString::fromStdString(*package));
  std::optional<SwitcherEntries> changed;
  state->switcher_entries.with([&](SwitcherEntries& switcher) {
    switcher_remove_entry(switcher);
    changed = switcher;
  });
  if (changed) collect_switcher_rows(*root, *state, *changed);
}

// The app under the switcher's selection opens on its controls sheet, at once: the switcher
// closes and the options view opens in the same turn.
void ui_cb_open_app_controls(const SharedState& state, const WeakWindow& weak) {
  LauncherWindow* root = weak.upgrade();
  if (!root) return;
  std::optional<std::string> package;
  state->switcher_entries.with([&](const SwitcherEntries& switcher) { package = selected_package(switcher); });
  if (!package) return;
  state->selected_app.set(*package);
  apply_app_settings_opening(*root, {.package = QString::fromStdString(*package), .from_switcher = true});
  load_app_options(state, weak, *package);
}

// The request ends; the UI fades the layer out by itself. Entries and selection stay.
void ui_cb_hide_switcher(const WeakWindow& weak) {
  if (LauncherWindow* root = weak.upgrade()) root->set_switcher_open(false);
}

}  // namespace korvo::launcher
