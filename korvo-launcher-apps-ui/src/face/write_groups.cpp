/*
 * Writes related root window properties together, one function per group, so that each group's
 * order and conditions live in one place. The apply_ functions take the window and set its
 * properties directly; the post_ functions hand the same kind of work to post_group or
 * post_to_window with a weak window handle and arguments they own. Results that can come in late,
 * such as controls pages, controls statuses and archive details, are compared with the window's
 * current state inside the posted call and dropped if they no longer match. The small functions
 * without a window argument hold the decisions and arithmetic the groups rely on.
 */
#include "write_groups.hpp"

#include <climits>
#include <functional>
#include <utility>

#include <fmt/format.h>

#include "app_grid_icons.hpp"

namespace korvo::launcher {

// Picks the three image holders out of the window and leaves the writing to the overload below,
// which needs no window.
void apply_image_globals(LauncherWindow& root, const ImageGlobals& images) {
  apply_image_globals(root.glow_image(), root.icon_shadow(), root.icon_material_images(), images);
}

void apply_image_globals(GlowImage& glow, IconShadow& shadow, IconMaterialImages& materials, const ImageGlobals& images) {
  glow.set_image(images.glow);
  shadow.set_image(images.shadow);
  shadow.set_scale(images.shadow_scale);
  materials.set_material_a(images.material_a);
  materials.set_material_c(images.material_c);
  materials.set_material_b(images.material_b);
}

void apply_startup_flags(LauncherWindow& root, bool show_diagnostic_actions) {
  root.set_desktop_mode(true);
  root.set_show_diagnostic_actions(show_diagnostic_actions);
}

// Opening one of the three overlay pages closes the other two, so at most one stays open after the
// call. Closing a page clears just its own flag and leaves the others as they are. The apps page
// has no flag of its own: it is what remains when the three are false, so visible is not looked at
// for it.
void apply_page_switch(LauncherWindow& root, LauncherPage page, bool visible) {
  switch (page) {
    case LauncherPage::app_stores:
      root.set_app_stores_open(visible);
      if (!visible) return;
      root.set_extensions_open(false);
      root.set_settings_open(false);
      return;
    case LauncherPage::extensions:
      root.set_extensions_open(visible);
      if (!visible) return;
      root.set_app_stores_open(false);
      root.set_settings_open(false);
      return;
    case LauncherPage::settings:
      root.set_settings_open(visible);
      if (!visible) return;
      root.set_app_stores_open(false);
      root.set_extensions_open(false);
      // Opening settings also puts the focus on the rail and resets the settings list to its first
      // entry; the other pages leave the focus where it was.
      root.set_focus_zone(LauncherShell::Rail);
      root.set_rail_focus_index(3);
      root.set_settings_list_focus_index(0);
      return;
    case LauncherPage::apps:
      root.set_app_stores_open(false);
      root.set_extensions_open(false);
      root.set_settings_open(false);
      return;
  }
}

void post_page_switch(const WeakWindow& weak, LauncherPage page, bool visible) {
  post_group(weak, [](LauncherWindow& root, LauncherPage p, bool v) { apply_page_switch(root, p, v); }, page, visible);
}

// Decides what the first grid with rows does to the focus. It applies once, and moves the focus
// only if that still rests on rail entry 0. For example, a first list arriving with the focus on
// rail entry 2 gives applies true and moves false, so the focus stays with the user.
FirstGridFocus first_grid_focus(bool rows_empty, bool applied_before, int focus_zone, int rail_focus_index) {
  if (rows_empty || applied_before) return {};
  return {.applies = true, .moves = focus_zone == LauncherShell::Rail && rail_focus_index == 0};
}

// Publishes the grid together with its message, install flag and both diagnostics groups, then
// settles the initial focus. An empty list that is not yet known leaves the model's rows
// untouched, while its message and flags are still written.
void apply_app_grid(LauncherWindow& root, LauncherAppState& state, AppGridPublication publication) {
  // Taken before the entries are used for the rows, since both the publishing test and the focus
  // decision need it later.
  const bool empty = publication.entries.empty();
  std::vector<AppTileData> rows;
  rows.reserve(publication.entries.size());
  // The icon list may be shorter than the entry list: with five entries and three icons, the last
  // two rows get a null image instead of an index past the end.
  for (std::size_t i = 0; i < publication.entries.size(); ++i)
    rows.push_back(app_grid_item_to_ui(publication.entries[i], i < publication.icons.size() ? publication.icons[i] : QImage()));
  // Until the daemon's list is known, the grid stays unpublished: "No apps installed" waits.
  if (publication.known || !empty) root.set_app_grid_rows(std::move(rows));
  root.set_app_grid_message(publication.message);
  root.set_installing_shown(publication.installing);
  apply_diagnostics(root, DiagnosticsKind::audio, publication.audio);
  apply_diagnostics(root, DiagnosticsKind::graphics, publication.graphics);
  const FirstGridFocus focus =
      first_grid_focus(empty, state.grid_focus_applied.load(), root.focus_zone(), root.rail_focus_index());
  if (!focus.applies) return;
  // Recorded even when the focus does not move, so a later refresh cannot pull the focus into the
  // grid. An empty list returns above and does not use up this one chance.
  state.grid_focus_applied = true;
  if (!focus.moves) return;
  root.set_focus_zone(LauncherShell::AppGrid);
  root.set_selected_app_index(0);
}

void post_app_grid(const SharedState& state, const WeakWindow& weak, AppGridPublication publication) {
  // The lambda is mutable so that it can move the publication on into the rows, which makes it
  // good for a single call. It holds its own copy of state, as it may not rely on the caller's
  // reference.
  post_to_window(weak, [state, publication = std::move(publication)](LauncherWindow& root) mutable {
    apply_app_grid(root, *state, std::move(publication));
  });
}

void post_drop_overlay(const WeakWindow& weak, bool shown) {
  post_to_window(weak, [shown](LauncherWindow& root) { root.set_drop_overlay_shown(shown); });
}

void apply_failure(LauncherWindow& root, const QString& heading, const QString& text) {
  root.set_error_title(heading);
  root.set_error_message(text);
  // Opened last, so the dialog already has its new heading and text when it appears.
  root.set_error_open(true);
}

// Both views are converted to owned strings before posting, so the caller's buffers need to last
// only for this call.
void post_failure(const WeakWindow& weak, std::string_view heading, std::string_view text) {
  post_group(weak, apply_failure, QString::fromUtf8(heading.data(), qsizetype(heading.size())),
             QString::fromUtf8(text.data(), qsizetype(text.size())));
}

// Coming from the switcher closes it and selects the controls page; otherwise option_page keeps
// the value it had.
void apply_app_settings_opening(LauncherWindow& root, const AppSettingsOpening& opening) {
  if (opening.from_switcher) root.set_switcher_open(false);
  root.set_app_settings_open(true);
  // This is the package that SheetCalls passes to the root's callbacks and that late controls
  // results are compared with, so results for another app stop matching from here on.
  root.set_loaded_settings_package(opening.package);
  root.set_settings_package(opening.package);
  root.set_permissions_tab(opening.permissions_tab);
  if (opening.from_switcher) root.set_option_page(QStringLiteral("controls"));
}

void post_app_settings_opening(const WeakWindow& weak, AppSettingsOpening opening) {
  post_group(weak, apply_app_settings_opening, std::move(opening));
}

// Clears settings_package but not loaded_settings_package, so sheet calls and controls results
// continue to refer to the app loaded last until another one is opened.
void apply_app_settings_closing(LauncherWindow& root) {
  root.set_app_settings_open(false);
  root.set_settings_package(QString());
}

void post_app_settings_closing(const WeakWindow& weak) { post_group(weak, apply_app_settings_closing); }

// The publication is taken by value so that its row lists can be moved into the models; the
// remaining values are plain property writes.
void apply_app_settings(LauncherWindow& root, AppSettingsPublication publication) {
  root.set_permission_rows(std::move(publication.permission_rows));
  root.set_special_permission_rows(std::move(publication.special_permission_rows));
  root.set_app_graphics_backend(publication.graphics_backend);
  root.set_app_render_resolution(publication.render_resolution);
  root.set_global_render_resolution(publication.global_render_resolution);
  root.set_app_abi_preference(publication.abi_preference);
  root.set_app_selected_native_abi(publication.selected_native_abi);
  root.set_app_native_code_mode(publication.native_code_mode);
  root.set_app_abi_setting_available(publication.abi_setting_available);
  root.set_app_force_x86_64_available(publication.force_x86_64_available);
  root.set_app_force_arm64_v8a_available(publication.force_arm64_v8a_available);
}

void post_app_settings(const WeakWindow& weak, AppSettingsPublication publication) {
  post_group(weak, apply_app_settings, std::move(publication));
}

// Both tests must hold. A result of generation 4 is refused once the counter stands at 5, even for
// the same app, and a result of the current generation is refused if another app's package is
// loaded.
bool controls_publication_applies(std::uint64_t generation, std::uint64_t current_generation, const QString& package,
                                  const QString& loaded_settings_package) {
  return generation == current_generation && package == loaded_settings_package;
}

// Returns false before the first write when the publication is out of date, so the sheet never
// shows a mixture of two pages. The generation is read at the time of the call, not when the
// publication was made.
bool apply_controls(LauncherWindow& root, const LauncherAppState& state, ControlsPublication publication) {
  if (!controls_publication_applies(publication.generation, state.request_generation.load(), publication.package,
                                    root.loaded_settings_package()))
    return false;
  root.set_controls_profile_rows(std::move(publication.profile_rows));
  root.set_controls_assigned_profile(publication.assigned_profile);
  root.set_controls_profile_json(publication.profile_json);
  root.set_controls_editable(publication.editable);
  root.set_controls_profile_name(publication.profile_name);
  root.set_controls_editor_text_b(publication.editor_text_b);
  root.set_controls_editor_text_a(publication.editor_text_a);
  root.set_controls_active_action_set(publication.active_action_set);
  root.set_controls_binding_rows(std::move(publication.binding_rows));
  root.set_controls_action_rows(std::move(publication.action_rows));
  root.set_controls_activator_rows(std::move(publication.activator_rows));
  root.set_controls_calibration_rows(std::move(publication.calibration_rows));
  root.set_controls_controller_rows(std::move(publication.controller_rows));
  root.set_controls_touch_layout_rows(std::move(publication.touch_layout_rows));
  // A page that loaded leaves no old status behind.
  root.set_controls_status(QString());
  return true;
}

void post_controls(const SharedState& state, const WeakWindow& weak, ControlsPublication publication) {
  post_to_window(weak, [state, publication = std::move(publication)](LauncherWindow& root) mutable {
    // The check runs here, in the posted call, so a request or app change made between posting and
    // running still discards the page. The result is ignored because a discarded page needs no
    // follow-up.
    apply_controls(root, *state, std::move(publication));
  });
}

// The package travels with the text and is compared when the call runs, so a message about one app
// does not appear on another app's sheet.
void post_controls_status(const WeakWindow& weak, QString package, QString text) {
  post_to_window(weak, [package = std::move(package), text = std::move(text)](LauncherWindow& root) {
    if (package == root.loaded_settings_package()) show_controls_status(root, text);
  });
}

// Setting the same text again emits no change signal, so the counter is what tells the UI that a
// message was posted once more. Two equal messages in a row leave controls_status alone but take
// controls_status_posts from, say, 6 to 7 to 8.
void show_controls_status(LauncherWindow& root, const QString& text) {
  root.set_controls_status(text);
  // Past the largest count it starts again: a change all the same.
  root.set_controls_status_posts(root.controls_status_posts() == INT_MAX ? 0 : root.controls_status_posts() + 1);
}

// Copies the global and the per-app identity from one model, so both halves of the page come from
// the same snapshot.
void apply_device_identity(LauncherWindow& root, const DeviceIdentityPageModel& m) {
  root.set_identity_state_flag(m.host_identity_available);
  root.set_global_identity_profile(m.global_selected_id);
  root.set_global_identity_append_suffix(m.global_append_suffix);
  root.set_global_identity_model(m.global_model);
  root.set_global_identity_manufacturer(m.global_manufacturer);
  root.set_global_identity_brand(m.global_brand);
  root.set_global_identity_device(m.global_device);
  root.set_app_identity_profile(m.app_selected_id);
  root.set_app_identity_append_suffix(m.app_append_suffix);
  root.set_app_identity_model(m.app_model);
  root.set_app_identity_manufacturer(m.app_manufacturer);
  root.set_app_identity_brand(m.app_brand);
  root.set_app_identity_device(m.app_device);
}

void post_device_identity(const WeakWindow& weak, DeviceIdentityPageModel model) {
  post_group(weak, apply_device_identity, std::move(model));
}

void post_identity_open(const WeakWindow& weak, bool open) {
  post_to_window(weak, [open](LauncherWindow& root) { root.set_identity_open(open); });
}

// Switches only the selected profile of one scope to "custom"; the manufacturer, brand, model and
// device values stay as they were.
void post_identity_custom(const WeakWindow& weak, IdentityScope scope) {
  post_to_window(weak, [scope](LauncherWindow& root) {
    if (scope == IdentityScope::global) root.set_global_identity_profile(QStringLiteral("custom"));
    else root.set_app_identity_profile(QStringLiteral("custom"));
  });
}

// The comparison is made in unsigned, before the cast, so a count above INT_MAX is capped rather
// than turned negative: 3000000000 gives 2147483647, and 12 stays 12.
int saturated_count(std::uint32_t count) { return count > std::uint32_t(INT_MAX) ? INT_MAX : int(count); }

// Wipes the previous run's path, warnings, error and detail, so the dialog opens in its busy state
// with nothing left of an older result. The empty path also stops a late detail of the earlier
// archive from matching.
void apply_archive_start(LauncherWindow& root) {
  root.set_archive_dialog_open(true);
  root.set_archive_busy(true);
  root.set_archive_path(QString());
  root.set_archive_warning_count(0);
  root.set_archive_error(QString());
  root.set_archive_detail(QString());
}

// Each branch writes both sides of the result: success clears the error, failure clears the path
// and the warning count. The detail text is left alone, since it comes separately through
// post_archive_detail.
void apply_archive_end(LauncherWindow& root, const ArchiveOutcome& outcome) {
  root.set_archive_busy(false);
  if (outcome) {
    root.set_archive_path(QString::fromStdString(outcome->path));
    root.set_archive_warning_count(saturated_count(outcome->warning_count));
    root.set_archive_error(QString());
  } else {
    root.set_archive_path(QString());
    root.set_archive_warning_count(0);
    root.set_archive_error(QString::fromStdString(outcome.error()));
  }
}

void post_archive_start(const WeakWindow& weak) { post_group(weak, apply_archive_start); }

void post_archive_end(const WeakWindow& weak, ArchiveOutcome outcome) {
  post_group(weak, apply_archive_end, std::move(outcome));
}

void post_archive_detail(const WeakWindow& weak, QString archive_path, QString text) {
  post_to_window(weak, [archive_path = std::move(archive_path), text = std::move(text)](LauncherWindow& root) {
    // A detail is accepted only for the finished archive on display. If it runs before
    // apply_archive_end, busy is still true and it is dropped, so it has to be posted after the
    // end. A closed dialog or a different path drops it too.
    if (root.archive_dialog_open() && !root.archive_busy() && root.archive_path() == archive_path)
      root.set_archive_detail(text);
  });
}

void apply_logs_view(LauncherWindow& root, bool open, const QString& session) {
  root.set_logs_open(open);
  root.set_logs_session(session);
}

void post_logs_view(const WeakWindow& weak, bool open, QString session) {
  post_group(weak, apply_logs_view, open, std::move(session));
}

void post_logs_text(const WeakWindow& weak, QString text) {
  post_to_window(weak, [text = std::move(text)](LauncherWindow& root) { root.set_logs_text(text); });
}

// Steps through the switcher in a ring. With five rows, index 4 plus 1 gives 0, and index 0 minus
// 1 gives -1, which becomes 4.
int switcher_moved_index(int current, int delta, int count) {
  // No rows gives index 0 and keeps the remainder below from dividing by zero.
  if (count <= 0) return 0;
  // The sum is made in long long, because two large int values could overflow. The remainder takes
  // the sign of the sum, so a negative one needs count added once.
  const long long moved = (static_cast<long long>(current) + delta) % count;
  return int(moved < 0 ? moved + count : moved);
}

void apply_switcher_rows(LauncherWindow& root, std::vector<SwitcherRow> rows, int selected_index) {
  // Rows go in before the index, so that the index refers to the new list when its change is
  // signalled.
  root.set_switcher_rows(std::move(rows));
  root.set_switcher_selected_index(selected_index);
}

void post_switcher_rows(const WeakWindow& weak, std::vector<SwitcherRow> rows, int selected_index) {
  post_group(weak, apply_switcher_rows, std::move(rows), selected_index);
}

void post_install_unsigned_confirmation(const WeakWindow& weak, QString path, QString name, QString detail) {
  // std::mem_fn makes the member function callable with the window as its first argument, the same
  // form as the free functions passed to post_group elsewhere.
  post_group(weak, std::mem_fn(&LauncherWindow::request_install_unsigned_confirmation), std::move(path),
             std::move(name), std::move(detail));
}

// Derives what the settings page shows from the raw state. A restart is needed only when a loaded,
// idle setting differs from the one in force: enabled true with active false, not loading and not
// saving, gives restart_needed true. The error text is passed on whatever the status says, and is
// empty when there is none.
DiagnosticsProperties diagnostics_properties(const DiagnosticsSettingState& s) {
  DiagnosticsProperties p{.enabled = s.enabled,
                          .active = s.active,
                          .loaded = s.loaded,
                          .loading = s.loading,
                          .saving = s.saving,
                          .restart_needed = s.enabled != s.active && !s.loading && !s.saving && s.loaded,
                          .status = {},
                          .error = QString::fromStdString(s.error_text.value_or(""))};
  // The order is the priority: work in progress hides the values, and a setting that was not
  // loaded is reported before enabled and active are compared. The restart text is thereby reached
  // in exactly the cases where restart_needed is true.
  if (s.loading)
    p.status = QStringLiteral("Loading current setting\u2026");
  else if (s.saving)
    p.status = QStringLiteral("Saving setting\u2026");
  else if (!s.loaded)
    p.status = QStringLiteral("Current setting unavailable.");
  else if (s.enabled != s.active)
    p.status = QStringLiteral("Restart Korvo to apply the saved setting.");
  else if (s.enabled)
    p.status = QStringLiteral("Active for this session.");
  else
    p.status = QStringLiteral("Off for this session.");
  return p;
}

void apply_diagnostics(LauncherWindow& root, DiagnosticsKind kind, const DiagnosticsSettingState& state) {
  const DiagnosticsProperties p = diagnostics_properties(state);
// The kind is pasted into the setter names, so it must be a literal word known at compile time;
// the function's own kind can only choose between the two expansions. A property added to
// KORVO_DIAGNOSTICS_PROPERTIES needs its line here as well, or it keeps its default.
#define KORVO_WRITE_DIAGNOSTICS(kind)                         \
  root.set_##kind##_diagnostics_enabled(p.enabled);           \
  root.set_##kind##_diagnostics_active(p.active);             \
  root.set_##kind##_diagnostics_loaded(p.loaded);             \
  root.set_##kind##_diagnostics_loading(p.loading);           \
  root.set_##kind##_diagnostics_saving(p.saving);             \
  root.set_##kind##_diagnostics_restart_needed(p.restart_needed); \
  root.set_##kind##_diagnostics_status(p.status);             \
  root.set_##kind##_diagnostics_error(p.error);
  if (kind == DiagnosticsKind::audio) {
    KORVO_WRITE_DIAGNOSTICS(audio)
  } else {
    KORVO_WRITE_DIAGNOSTICS(graphics)
  }
#undef KORVO_WRITE_DIAGNOSTICS
}

void post_diagnostics(const WeakWindow& weak, DiagnosticsKind kind, DiagnosticsSettingState state) {
  post_group(weak, apply_diagnostics, kind, std::move(state));
}

// Builds one sentence from step, kind and cause: a save of the graphics switch that fails with
// "disk full" gives "Save detailed graphics diagnostics failed: disk full".
std::string diagnostics_failure_text(DiagnosticsStep step, DiagnosticsKind kind, std::string_view error) {
  return fmt::format("{} detailed {} diagnostics failed: {}", step == DiagnosticsStep::load ? "Load" : "Save",
                     kind == DiagnosticsKind::audio ? "audio" : "graphics", error);
}

}  // namespace korvo::launcher
