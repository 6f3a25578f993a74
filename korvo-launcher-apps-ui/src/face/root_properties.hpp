/*
 * Holds X-macro tables: each macro takes another macro's name and applies it once per row, so one
 * row yields whatever code the caller's macro builds from it. Property rows pass a type, a name
 * and a default. The diagnostics table also pastes a kind in front of its names, so the kind audio
 * gives audio_diagnostics_enabled, and apply_diagnostics pastes the matching setter names by hand.
 * Renaming a row therefore renames its setter for C++ callers and its property for QML. Rows are
 * joined by backslashes, which is why section notes inside a table use block comments: a line
 * comment would swallow the rows after it.
 */
#pragma once

// The root window's properties, declared once: type, name and default. LauncherWindow makes of
// each row a Q_PROPERTY of that name (the name QML uses), its getter, its setter set_<name>
// (which emits <name>_changed only when the value changes) and its default. The bound
// properties of the shell (apps_page_active, grid_columns, the dialog texts, the hint models…)
// are the shell's own bindings and are not declared here.

#include <QString>

// P(type, name, default)

// The eight properties of one diagnostics switch (audio or graphics).
#define KORVO_DIAGNOSTICS_PROPERTIES(P, kind)       \
  P(bool, kind##_diagnostics_enabled, false)        \
  P(bool, kind##_diagnostics_active, false)         \
  P(bool, kind##_diagnostics_loaded, false)         \
  P(bool, kind##_diagnostics_loading, false)        \
  P(bool, kind##_diagnostics_saving, false)         \
  P(bool, kind##_diagnostics_restart_needed, false) \
  P(QString, kind##_diagnostics_status, QString())  \
  P(QString, kind##_diagnostics_error, QString())

// What the application writes (and, for a few, reads back).
#define KORVO_ROOT_APPLICATION_PROPERTIES(P)                                   \
  /* Window, navigation and page flags. */                                     \
  P(bool, desktop_mode, true)                                                  \
  P(bool, show_diagnostic_actions, false)                                      \
  P(int, focus_zone, 0)                                                        \
  P(int, rail_focus_index, 0)                                                  \
  P(int, selected_app_index, 0)                                                \
  P(int, settings_list_focus_index, 0)                                         \
  P(bool, app_stores_open, false)                                              \
  P(bool, extensions_open, false)                                              \
  P(bool, settings_open, false)                                                \
  P(bool, identity_open, false)                                                \
  P(bool, logs_open, false)                                                    \
  P(bool, switcher_open, false)                                                \
  P(bool, drop_overlay_shown, false)                                           \
  P(bool, installing_shown, false)                                             \
  /* Per-app options view. */                                                  \
  P(bool, app_settings_open, false)                                            \
  P(QString, settings_package, QString())                                      \
  P(QString, loaded_settings_package, QString())                               \
  P(QString, option_page, QString())                                           \
  P(int, permissions_tab, 0)                                                   \
  /* Graphics sheet. */                                                        \
  P(QString, app_graphics_backend, QStringLiteral("auto"))                     \
  P(QString, app_render_resolution, QStringLiteral("inherit"))                 \
  P(QString, global_render_resolution, QStringLiteral("app"))                  \
  P(QString, app_native_code_mode, QStringLiteral("pure-java"))                \
  P(QString, app_abi_preference, QStringLiteral("auto"))                       \
  P(QString, app_selected_native_abi, QString())                               \
  P(bool, app_abi_setting_available, false)                                    \
  P(bool, app_force_arm64_v8a_available, false)                                \
  P(bool, app_force_x86_64_available, false)                                   \
  /* Device identity pages. */                                                 \
  P(QString, app_identity_profile, QStringLiteral("platform-default"))         \
  P(QString, app_identity_manufacturer, QString())                             \
  P(QString, app_identity_brand, QString())                                    \
  P(QString, app_identity_model, QString())                                    \
  P(QString, app_identity_device, QString())                                   \
  P(bool, app_identity_append_suffix, false)                                   \
  P(QString, global_identity_profile, QStringLiteral("platform-default"))      \
  P(QString, global_identity_manufacturer, QString())                          \
  P(QString, global_identity_brand, QString())                                 \
  P(QString, global_identity_model, QString())                                 \
  P(QString, global_identity_device, QString())                                \
  P(bool, global_identity_append_suffix, false)                                \
  P(bool, identity_state_flag, false)                                          \
  /* Controls sheet. */                                                        \
  P(QString, controls_assigned_profile, QStringLiteral("No profile"))          \
  P(bool, controls_editable, false)                                            \
  P(QString, controls_profile_name, QString())                                 \
  P(QString, controls_profile_json, QString())                                 \
  P(QString, controls_active_action_set, QString())                            \
  P(QString, controls_editor_text_a, QString())                                \
  P(QString, controls_editor_text_b, QString())                                \
  P(QString, controls_status, QString())                                       \
  P(int, controls_status_posts, 0)                                             \
  /* Settings page diagnostics. */                                             \
  KORVO_DIAGNOSTICS_PROPERTIES(P, audio)                                       \
  KORVO_DIAGNOSTICS_PROPERTIES(P, graphics)                                    \
  /* Lists and overlays. */                                                    \
  P(QString, app_grid_message, QString())                                      \
  P(int, switcher_selected_index, 0)                                           \
  P(QString, logs_text, QString())                                             \
  P(QString, logs_session, QString())                                          \
  P(bool, archive_dialog_open, false)                                          \
  P(bool, archive_busy, false)                                                 \
  P(QString, archive_path, QString())                                          \
  P(int, archive_warning_count, 0)                                             \
  P(QString, archive_error, QString())                                         \
  P(QString, archive_detail, QString())                                        \
  /* Confirmation and error dialogs. */                                        \
  P(bool, confirm_open, false)                                                 \
  P(QString, confirm_action, QString())                                        \
  P(QString, confirm_path, QString())                                          \
  P(QString, confirm_name, QString())                                          \
  P(QString, confirm_detail, QString())                                        \
  P(bool, error_open, false)                                                   \
  P(QString, error_title, QStringLiteral("Couldn't start the extension"))      \
  P(QString, error_message, QString())

// Declared on the root and written only by the UI.
#define KORVO_ROOT_UI_PROPERTIES(P)                         \
  P(QString, confirm_package, QString())                    \
  P(bool, switcher_visible, false)                          \
  P(bool, switcher_entered, false)                          \
  P(bool, switcher_key_block, false)                        \
  P(bool, escape_held, false)                               \
  P(bool, escape_hold_fired, false)                         \
  P(bool, app_menu_open, false)                             \
  P(QString, app_menu_kind, QString())                      \
  P(bool, app_menu_running, false)                          \
  P(bool, app_menu_stopping, false)                         \
  P(QString, app_menu_extension_id, QString())              \
  P(bool, app_menu_extension_can_uninstall, false)          \
  P(bool, app_menu_extension_uninstall_blocked, false)      \
  P(qreal, app_menu_x, 0.0)                                 \
  P(qreal, app_menu_y, 0.0)                                 \
  P(QString, app_search_text, QString())                    \
  P(int, search_focus_request, 0)                           \
  P(int, toolbar_focus_index, 0)                            \
  P(int, list_focus_index, 0)                               \
  P(int, settings_focus_row, 0)                             \
  P(int, selection_serial, 0)

// The full property list is the application's rows followed by the UI's, so a row added to either
// table reaches the users of this one too. Both halves expand into the same set of names, so a
// name may stand in just one of them; a repeated row would generate the same members twice. P has
// to accept exactly three arguments. A default with a comma outside parentheses would be split
// into a fourth, while QStringLiteral("auto") and QString() pass as one.
#define KORVO_ROOT_PROPERTIES(P)        \
  KORVO_ROOT_APPLICATION_PROPERTIES(P) \
  KORVO_ROOT_UI_PROPERTIES(P)

// The list models: M(Record, name). The application replaces a model's rows whole with
// set_<name>(rows); the model object stays.
#define KORVO_ROOT_MODELS(M)                             \
  M(AppTileData, app_grid_rows)                          \
  M(StoreListRow, app_store_rows)                        \
  M(ExtensionListRow, extension_rows)                    \
  M(SwitcherRow, switcher_rows)                          \
  M(PermissionRow, permission_rows)                      \
  M(SpecialPermissionRow, special_permission_rows)       \
  M(ControlsProfileRow, controls_profile_rows)           \
  M(ControlsEditorListItem, controls_binding_rows)       \
  M(ControlsEditorListItem, controls_action_rows)        \
  M(ControlsEditorListItem, controls_activator_rows)     \
  M(ControlsEditorListItem, controls_calibration_rows)   \
  M(ControlsEditorListItem, controls_controller_rows)    \
  M(ControlsEditorListItem, controls_touch_layout_rows)

// The root's three timers, in the order launcher_window_update_timers treats them:
// T(timer, interval in ms, tick callback).
#define KORVO_ROOT_TIMERS(T)                          \
  T(hold_to_switch_timer, 300, switcher_hold_tick)    \
  T(switcher_enter_timer, 32, switcher_enter_tick)    \
  T(switcher_exit_timer, 240, switcher_exit_tick)
