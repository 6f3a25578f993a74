#pragma once

// The application's writes into the root window, group by group: the properties that change
// together, in the order the UI relies on. Each apply_ function runs on the UI thread; each post_
// function hands its group to the UI thread as one closure, which does nothing once the window
// is gone. The rules inside the groups are pure functions beside them.

#include <QString>

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include "admin_client.hpp"
#include "app_grid.hpp"
#include "app_state.hpp"
#include "launcher_window.hpp"
#include "records.hpp"
#include "ui_thread.hpp"

namespace korvo::launcher {

// Runs task(root) on the UI thread while the window exists; false when posting is closed.
template <class Task>
bool post_to_window(const WeakWindow& weak, Task task) {
  return ui_thread::post([weak, task = std::move(task)]() mutable {
    if (LauncherWindow* root = weak.upgrade()) task(*root);
  });
}

// Posts apply(root, values…), one group's writes, as one closure.
template <class Apply, class... Values>
bool post_group(const WeakWindow& weak, Apply apply, Values... values) {
  return post_to_window(weak, [apply, ... values = std::move(values)](LauncherWindow& root) mutable {
    apply(root, std::move(values)...);
  });
}

// Start-up, right after the window exists: the image globals, then the presentation flags.
struct ImageGlobals {
  UiImage glow;
  UiImage shadow;
  float shadow_scale = 1.6f;
  UiImage material_a, material_b, material_c;
};
void apply_image_globals(LauncherWindow& root, const ImageGlobals& images);
void apply_image_globals(GlowImage& glow, IconShadow& shadow, IconMaterialImages& materials, const ImageGlobals& images);
void apply_startup_flags(LauncherWindow& root, bool show_diagnostic_actions);

// Page switches: a page shown clears the other two flags (Settings also puts the focus on its
// rail entry and its first row); a page hidden writes its own flag alone. Apps clears all three,
// whatever `visible` says.
enum class LauncherPage { apps, app_stores, extensions, settings };
void apply_page_switch(LauncherWindow& root, LauncherPage page, bool visible = true);
void post_page_switch(const WeakWindow& weak, LauncherPage page, bool visible = true);

// The app grid with the status line, the installing flag and both diagnostics switches. The
// prepared entries, with their decoded tile images in `icons` (one per entry, or none at all),
// become the model's rows on the UI thread, which reads no file for them. Without `known` the
// daemon's list has not been read yet: no rows are then no empty list, and are not published.
struct AppGridPublication {
  std::vector<AppGridEntry> entries;
  std::vector<QImage> icons;
  QString message;
  bool installing = false;
  bool known = true;
  DiagnosticsSettingState audio;
  DiagnosticsSettingState graphics;
  friend bool operator==(const AppGridPublication&, const AppGridPublication&) = default;
};
// The first non-empty grid of the session moves the focus to its first tile, while the focus is
// still on the rail's first entry.
struct FirstGridFocus {
  bool applies = false;  // this publication spends the session's one first-grid turn
  bool moves = false;    // and moves the focus
};
FirstGridFocus first_grid_focus(bool rows_empty, bool applied_before, int focus_zone, int rail_focus_index);
void apply_app_grid(LauncherWindow& root, LauncherAppState& state, AppGridPublication publication);
void post_app_grid(const SharedState& state, const WeakWindow& weak, AppGridPublication publication);

// The drop-to-install overlay, shown while files are dragged over the window.
void post_drop_overlay(const WeakWindow& weak, bool shown);

// An action the user started has failed: the error dialog with a heading that says what failed
// ("Couldn't open Racer") and its text, the heading and the message before the flag. A later
// failure replaces the one shown. Only actions the user started that have no place of their own
// say so this way; the periodic refreshes stay silent, and a load a page shows stays on its page.
void apply_failure(LauncherWindow& root, const QString& heading, const QString& text);
void post_failure(const WeakWindow& weak, std::string_view heading, std::string_view text);

// Opening the per-app options view (from the switcher's configure: the switcher closes first and
// the controls sheet opens), and closing it.
struct AppSettingsOpening {
  QString package;
  int permissions_tab = 0;
  bool from_switcher = false;
};
void apply_app_settings_opening(LauncherWindow& root, const AppSettingsOpening& opening);
void post_app_settings_opening(const WeakWindow& weak, AppSettingsOpening opening);
void apply_app_settings_closing(LauncherWindow& root);
void post_app_settings_closing(const WeakWindow& weak);

// The per-app settings page: permission rows, then the graphics sheet's texts and flags.
struct AppSettingsPublication {
  std::vector<PermissionRow> permission_rows;
  std::vector<SpecialPermissionRow> special_permission_rows;
  QString graphics_backend = QStringLiteral("auto");
  QString render_resolution = QStringLiteral("inherit");
  QString global_render_resolution = QStringLiteral("app");
  QString abi_preference = QStringLiteral("auto");
  QString selected_native_abi;
  QString native_code_mode = QStringLiteral("pure-java");
  bool abi_setting_available = false;
  bool force_x86_64_available = false;
  bool force_arm64_v8a_available = false;
};
void apply_app_settings(LauncherWindow& root, AppSettingsPublication publication);
void post_app_settings(const WeakWindow& weak, AppSettingsPublication publication);

// The controls sheet, for one package and one request generation; without an open profile the
// editor's texts and sections are empty.
struct ControlsPublication {
  QString package;
  std::uint64_t generation = 0;
  std::vector<ControlsProfileRow> profile_rows;
  QString assigned_profile = QStringLiteral("No profile");
  QString profile_json;
  bool editable = false;
  QString profile_name;
  QString editor_text_b;
  QString editor_text_a;
  QString active_action_set;
  std::vector<ControlsEditorListItem> binding_rows, action_rows, activator_rows, calibration_rows, controller_rows,
      touch_layout_rows;
};
// Only the newest load for the app whose settings were last requested is shown.
bool controls_publication_applies(std::uint64_t generation, std::uint64_t current_generation, const QString& package,
                                  const QString& loaded_settings_package);
// False, writing nothing, when the publication is stale.
bool apply_controls(LauncherWindow& root, const LauncherAppState& state, ControlsPublication publication);
void post_controls(const SharedState& state, const WeakWindow& weak, ControlsPublication publication);
// A status line of the controls sheet, for the app whose settings were last requested only.
void post_controls_status(const WeakWindow& weak, QString package, QString text);
// The controls sheet's status line set to a message, counted as one more: the same text again is
// a new message, which the sheet brings into view again.
void show_controls_status(LauncherWindow& root, const QString& text);

// Both device identity pages, the global one's values, then the app's (the page of the app whose
// options are open, else the global values again). A text absent from the settings is empty.
struct DeviceIdentityPageModel {
  QString global_selected_id = QStringLiteral("platform-default");
  QString app_selected_id = QStringLiteral("platform-default");
  QString global_manufacturer, global_brand, global_model, global_device;
  QString app_manufacturer, app_brand, app_model, app_device;
  bool host_identity_available = false;
  bool global_append_suffix = false;
  bool app_append_suffix = false;
};
void apply_device_identity(LauncherWindow& root, const DeviceIdentityPageModel& model);
void post_device_identity(const WeakWindow& weak, DeviceIdentityPageModel model);
// The global page shown or hidden.
void post_identity_open(const WeakWindow& weak, bool open);
// A choice that sent nothing marks "custom" on its page, until the next page model.
enum class IdentityScope { global, app };
void post_identity_custom(const WeakWindow& weak, IdentityScope scope);

// The diagnostic archive: its start and its outcome (an error text on failure).
using ArchiveOutcome = std::expected<DiagnosticArchiveReply, std::string>;
int saturated_count(std::uint32_t count);
void apply_archive_start(LauncherWindow& root);
void apply_archive_end(LauncherWindow& root, const ArchiveOutcome& outcome);
void post_archive_start(const WeakWindow& weak);
void post_archive_end(const WeakWindow& weak, ArchiveOutcome outcome);
// The result line of the dialog's open-directory and copy-path actions on an archive: shown only
// by the dialog that asked, open, finished and showing that archive still (a result that comes
// once a new archive has started, or the dialog has closed, is dropped).
void post_archive_detail(const WeakWindow& weak, QString archive_path, QString text);

// The logs view shown or hidden with its session text.
void apply_logs_view(LauncherWindow& root, bool open, const QString& session);
void post_logs_view(const WeakWindow& weak, bool open, QString session);
void post_logs_text(const WeakWindow& weak, QString text);

// The switcher's rows and selection; moving the selection wraps around.
int switcher_moved_index(int current, int delta, int count);
void apply_switcher_rows(LauncherWindow& root, std::vector<SwitcherRow> rows, int selected_index);
void post_switcher_rows(const WeakWindow& weak, std::vector<SwitcherRow> rows, int selected_index);

// The prompt for an untrusted extension bundle (LauncherWindow::request_install_unsigned_confirmation).
void post_install_unsigned_confirmation(const WeakWindow& weak, QString path, QString name, QString detail);

// The eight properties of a diagnostics switch, from a snapshot of its state.
enum class DiagnosticsKind { audio, graphics };
struct DiagnosticsProperties {
  bool enabled = false, active = false, loaded = false, loading = false, saving = false, restart_needed = false;
  QString status;
  QString error;
  friend bool operator==(const DiagnosticsProperties&, const DiagnosticsProperties&) = default;
};
DiagnosticsProperties diagnostics_properties(const DiagnosticsSettingState& state);
void apply_diagnostics(LauncherWindow& root, DiagnosticsKind kind, const DiagnosticsSettingState& state);
void post_diagnostics(const WeakWindow& weak, DiagnosticsKind kind, DiagnosticsSettingState state);
// "Load detailed audio diagnostics failed: …" and the like.
enum class DiagnosticsStep { load, save };
std::string diagnostics_failure_text(DiagnosticsStep step, DiagnosticsKind kind, std::string_view error);

}  // namespace korvo::launcher
