#pragma once

// The application's handlers of the root window's callbacks and their wiring, declared once:
// one row per wired callback, in wiring order, with its handler and what the handler's closure
// holds (state: the shared state and the window's weak handle; weak: the weak handle alone).
// A handler's parameters are its callback's, after what it holds.

#include <functional>
#include <string_view>

#include "app_state.hpp"
#include "launcher_window.hpp"

// W(group, callback, handler, capture); the groups are wired in this order.
#define KORVO_UI_WIRING(W)                                                            \
  W(controls, controls_edit_a, ui_cb_controls_edit_a, state)                          \
  W(controls, controls_edit_g, ui_cb_controls_edit_g, state)                          \
  W(controls, controls_edit_h, ui_cb_controls_edit_h, state)                          \
  W(controls, controls_edit_f, ui_cb_controls_edit_f, state)                          \
  W(controls, controls_edit_d, ui_cb_controls_edit_d, state)                          \
  W(controls, controls_edit_b, ui_cb_controls_edit_b, state)                          \
  W(controls, controls_edit_e, ui_cb_controls_edit_e, state)                          \
  W(controls, controls_edit_c, ui_cb_controls_edit_c, state)                          \
  W(general, assign_input_profile, ui_cb_assign_input_profile, state)                 \
  W(general, clear_app_input_profile, ui_cb_clear_app_input_profile, state)           \
  W(general, create_profile_from_template, ui_cb_create_profile_from_template, state) \
  W(general, import_input_profile, ui_cb_import_input_profile, state)                 \
  W(general, open_controls_editor, ui_cb_open_controls_editor, state)                 \
  W(general, copy_profile_json, ui_cb_copy_profile_json, state)                       \
  W(settings, open_device_identity, ui_cb_open_device_identity, state)                \
  W(settings, set_global_device_identity, ui_cb_set_global_device_identity, state)    \
  W(settings, set_global_device_name_suffix, ui_cb_device_identity_field_b, state)    \
  W(settings, apply_global_custom_identity, ui_cb_apply_global_custom_identity, state) \
  W(settings, set_app_device_identity, ui_cb_set_app_device_identity, state)          \
  W(settings, set_app_device_name_suffix, ui_cb_device_identity_field_a, state)       \
  W(settings, apply_app_custom_identity, ui_cb_apply_app_custom_identity, state)      \
  W(switcher, show_switcher, ui_cb_refresh_switcher, state)                           \
  W(switcher, switcher_move, ui_cb_switcher_step, state)                              \
  W(switcher, switcher_activate, ui_cb_switcher_activate, state)                      \
  W(switcher, switcher_close_app, ui_cb_switcher_close_entry, state)                  \
  W(switcher, switcher_configure, ui_cb_open_app_controls, state)                     \
  W(switcher, hide_switcher, ui_cb_hide_switcher, weak)                               \
  W(rest, refresh_apps, ui_cb_refresh_apps, state)                                    \
  W(rest, install_from_files, ui_cb_install_picked_files, state)                      \
  W(rest, app_grid_filter, ui_cb_app_grid_filter, state)                              \
  W(rest, launch_app, ui_cb_launch_app, state)                                        \
  W(rest, stop_app, ui_cb_stop_app, state)                                            \
  W(rest, uninstall_app, ui_cb_uninstall_app, state)                                  \
  W(rest, clear_app_data, ui_cb_clear_app_data, state)                                \
  W(rest, open_app_settings, ui_cb_open_app_settings, state)                          \
  W(rest, close_app_settings, ui_cb_close_app_settings, state)                        \
  W(rest, select_permissions_tab, ui_cb_select_app_settings_page, weak)               \
  W(rest, set_permission_granted, ui_cb_set_permission_b, state)                      \
  W(rest, set_permission_denied, ui_cb_set_permission_a, state)                       \
  W(rest, set_permission_ask, ui_cb_set_permission_c, state)                          \
  W(rest, refresh_app_settings, ui_cb_open_app_settings_page2, state)                 \
  W(rest, set_graphics_backend, ui_cb_set_graphics_backend, state)                    \
  W(rest, set_render_resolution, ui_cb_set_render_resolution, state)                  \
  W(rest, set_abi_preference, ui_cb_set_abi_preference, state)                        \
  W(rest, open_app_permissions, ui_cb_app_settings_select, state)                     \
  W(rest, set_app_op_allow, ui_cb_set_app_op_c, state)                                \
  W(rest, set_app_op_deny, ui_cb_set_app_op_b, state)                                 \
  W(rest, set_app_op_ask, ui_cb_set_app_op_a, state)                                  \
  W(rest, app_settings_filter, ui_cb_app_settings_filter, state)                      \
  W(rest, show_app_stores, ui_cb_open_app_stores, state)                              \
  W(rest, open_app_store, ui_cb_launch_store_app, state)                              \
  W(rest, install_app_store, ui_cb_install_app_store, state)                          \
  W(rest, show_extensions, ui_cb_open_extensions, state)                              \
  W(rest, show_settings, ui_cb_open_diagnostics_settings, state)                      \
  W(rest, set_audio_diagnostics, ui_cb_set_audio_diagnostics, state)                  \
  W(rest, set_graphics_diagnostics, ui_cb_set_graphics_diagnostics, state)            \
  W(rest, show_apps, ui_cb_close_pages, state)                                        \
  W(rest, report_problem, ui_cb_load_logs, state)                                     \
  W(rest, quit_launcher, ui_cb_shutdown_stack, state)                                 \
  W(rest, pick_extension_bundle, ui_cb_pick_extension_bundle, state)                  \
  W(rest, install_unsigned_package, ui_cb_install_extension, state)                   \
  W(rest, uninstall_extension, ui_cb_uninstall_extension, state)                      \
  W(rest, launch_extension_action, ui_cb_launch_extension_action, state)              \
  W(rest, refresh_logs, ui_cb_refresh_logs, state)                                    \
  W(rest, close_logs, ui_cb_close_logs, state)                                        \
  W(rest, copy_logs, ui_cb_copy_logs, state)                                          \
  W(rest, copy_bundle_path, ui_cb_copy_bundle_path, state)                            \
  W(rest, create_diagnostic_archive, ui_cb_create_diagnostic_archive, state)          \
  W(rest, open_archive_directory, ui_cb_open_archive_directory, weak)                 \
  W(rest, copy_archive_path, ui_cb_copy_archive_path, weak)                           \
  W(rest, share_archive, ui_cb_share_archive, weak)

namespace korvo::launcher {

// A handler's type: what its closure holds, then its callback's parameters.
template <class Signature>
struct HandlerOf;
template <class... Args>
struct HandlerOf<void(Args...)> {
  using state = void(const SharedState& state, const WeakWindow& weak, Args...);
  using weak = void(const WeakWindow& weak, Args...);
};

#define KORVO_DECLARE_HANDLER(group, callback, handler, capture) \
  HandlerOf<LauncherWindow::callback##_signature>::capture handler;
KORVO_UI_WIRING(KORVO_DECLARE_HANDLER)
#undef KORVO_DECLARE_HANDLER

enum class WiringGroup { controls, general, settings, switcher, rest };

// Installs every handler, once, on the UI thread before the event loop runs: the controls edits,
// the first general handlers, the device identity handlers (wire_settings_callbacks), the
// switcher's (wire_switcher_callbacks), then the rest. No closure holds the window itself, so
// dropping the window releases them and their state references.
void wire_ui_callbacks(LauncherWindow& root, const SharedState& state);
void wire_controls_callbacks(LauncherWindow& root, const SharedState& state);
void wire_settings_callbacks(LauncherWindow& root, const SharedState& state);
void wire_switcher_callbacks(LauncherWindow& root, const SharedState& state);

// Tests: called with the callback's and the handler's names each time a wired handler is
// entered; nothing by default. UI thread.
void observe_ui_handlers(std::function<void(std::string_view callback, std::string_view handler)> observer);

}  // namespace korvo::launcher
