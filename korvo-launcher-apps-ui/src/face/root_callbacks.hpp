#pragma once

// The root window's 74 callbacks, declared once in the root's declaration order: name, kind,
// parameters, and the parameter names to pass on. LauncherWindow makes of each row a
// Q_INVOKABLE slot and its installer on_<callback>(handler).
//
// Kinds: app (the UI invokes it), sheet (an option sheet calls it), sheet_package (an option
// sheet calls it through SheetCalls, which puts loaded_settings_package first), tick (a root
// timer's; the root handles it itself).

#include <QString>

#include <functional>
#include <utility>

#include <QtGlobal>

// C(callback, kind, (parameters), (arguments))
#define KORVO_ROOT_CALLBACKS(C)                                                                           \
  C(set_abi_preference, sheet_package, (const QString& package, const QString& abi_id), (package, abi_id)) \
  C(clear_app_data, app, (const QString& package), (package))                                              \
  C(launch_app, app, (const QString& package), (package))                                                  \
  C(open_app_settings, app, (const QString& package), (package))                                           \
  C(open_app_permissions, app, (const QString& package), (package))                                        \
  C(refresh_app_settings, app, (const QString& package), (package))                                        \
  C(stop_app, app, (const QString& package), (package))                                                    \
  C(uninstall_app, app, (const QString& package), (package))                                               \
  C(set_audio_diagnostics, app, (bool requested), (requested))                                             \
  C(confirm_accepted, app, (), ())                                                                         \
  C(copy_bundle_path, app, (), ())                                                                         \
  C(copy_logs, app, (), ())                                                                                \
  C(create_diagnostic_archive, app, (), ())                                                                \
  C(set_permission_denied, sheet, (int row), (row))                                                        \
  C(close_app_settings, app, (), ())                                                                       \
  C(apply_app_custom_identity, sheet_package,                                                              \
    (const QString& package, const QString& model, const QString& manufacturer, const QString& brand,      \
     const QString& device),                                                                               \
    (package, model, manufacturer, brand, device))                                                         \
  C(set_app_device_identity, sheet_package, (const QString& package, const QString& profile_id),           \
    (package, profile_id))                                                                                 \
  C(set_app_device_name_suffix, sheet_package, (const QString& package, bool append), (package, append))   \
  C(select_permissions_tab, sheet, (int tab), (tab))                                                       \
  C(copy_archive_path, app, (const QString& path), (path))                                                 \
  C(open_archive_directory, app, (const QString& path), (path))                                            \
  C(share_archive, app, (const QString& path), (path))                                                     \
  C(launch_extension_action, app, (const QString& extension_id, const QString& action_id),                 \
    (extension_id, action_id))                                                                             \
  C(install_unsigned_package, app, (const QString& path), (path))                                          \
  C(uninstall_extension, app, (const QString& extension_id), (extension_id))                               \
  C(apply_global_custom_identity, app,                                                                     \
    (const QString& model, const QString& manufacturer, const QString& brand, const QString& device),      \
    (model, manufacturer, brand, device))                                                                  \
  C(set_global_device_identity, app, (const QString& profile_id), (profile_id))                            \
  C(set_global_device_name_suffix, app, (bool append), (append))                                           \
  C(show_apps, app, (), ())                                                                                \
  C(set_permission_granted, sheet, (int row), (row))                                                       \
  C(set_graphics_backend, sheet_package, (const QString& package, const QString& renderer_id),             \
    (package, renderer_id))                                                                                \
  C(set_graphics_diagnostics, app, (bool requested), (requested))                                          \
  C(controls_edit_e, sheet_package, (const QString& package, const QString& action_set_id),                \
    (package, action_set_id))                                                                              \
  C(controls_edit_f, sheet_package, (const QString& package), (package))                                   \
  C(controls_edit_d, sheet_package, (const QString& package, const QString& binding_id),                   \
    (package, binding_id))                                                                                 \
  C(controls_edit_b, sheet_package, (const QString& package, const QString& binding_id),                   \
    (package, binding_id))                                                                                 \
  C(clear_app_input_profile, sheet_package, (const QString& package), (package))                           \
  C(controls_edit_c, sheet_package, (const QString& package, const QString& controller_json),              \
    (package, controller_json))                                                                            \
  C(open_controls_editor, sheet_package, (const QString& package), (package))                              \
  C(copy_profile_json, sheet, (), ())                                                                      \
  C(import_input_profile, sheet_package, (const QString& package, const QString& json), (package, json))   \
  C(controls_edit_a, sheet_package, (const QString& package, const QString& name), (package, name))        \
  C(assign_input_profile, sheet_package, (const QString& package, const QString& profile_id),              \
    (package, profile_id))                                                                                 \
  C(create_profile_from_template, sheet_package, (const QString& package, const QString& template_id),     \
    (package, template_id))                                                                                \
  C(controls_edit_h, sheet_package, (const QString& package), (package))                                   \
  C(controls_edit_g, sheet_package, (const QString& package), (package))                                   \
  C(install_from_files, app, (), ())                                                                       \
  C(pick_extension_bundle, app, (), ())                                                                    \
  C(close_logs, app, (), ())                                                                               \
  C(switcher_enter_tick, tick, (), ())                                                                     \
  C(switcher_hold_tick, tick, (), ())                                                                      \
  C(switcher_exit_tick, tick, (), ())                                                                      \
  C(app_settings_filter, sheet, (const QString& filter), (filter))                                         \
  C(quit_launcher, app, (), ())                                                                            \
  C(refresh_apps, app, (), ())                                                                             \
  C(set_render_resolution, sheet_package, (const QString& package, const QString& resolution_id),          \
    (package, resolution_id))                                                                              \
  C(report_problem, app, (), ())                                                                           \
  C(set_permission_ask, sheet, (int row), (row))                                                           \
  C(app_grid_filter, app, (const QString& text), (text))                                                   \
  C(set_app_op_allow, sheet, (int row), (row))                                                             \
  C(set_app_op_ask, sheet, (int row), (row))                                                               \
  C(set_app_op_deny, sheet, (int row), (row))                                                              \
  C(install_app_store, app, (const QString& store_id), (store_id))                                         \
  C(open_app_store, app, (const QString& store_id), (store_id))                                            \
  C(switcher_activate, app, (), ())                                                                        \
  C(hide_switcher, app, (), ())                                                                            \
  C(switcher_close_app, app, (), ())                                                                       \
  C(switcher_configure, app, (), ())                                                                       \
  C(switcher_move, app, (int delta), (delta))                                                              \
  C(show_switcher, app, (), ())                                                                            \
  C(show_extensions, app, (), ())                                                                          \
  C(open_device_identity, app, (), ())                                                                     \
  C(refresh_logs, app, (), ())                                                                             \
  C(show_settings, app, (), ())                                                                            \
  C(show_app_stores, app, (), ())

namespace korvo::launcher {

enum class CallbackKind { app, sheet, sheet_package, tick };

// One callback's handler. Invoking takes the handler out for the call and puts it back, so a
// handler that installs a handler on its own callback is caught; without a handler, nothing
// happens.
template <class Signature>
class CallbackSlot;

template <class... Args>
class CallbackSlot<void(Args...)> {
 public:
  using Handler = std::function<void(Args...)>;

  void set(Handler handler) { handler_ = std::move(handler); }
  bool has_handler() const { return bool(handler_); }

  template <class... Given>
  void invoke(Given&&... args) {
    Handler running = std::exchange(handler_, nullptr);
    if (!running) return;
    running(std::forward<Given>(args)...);
    if (handler_) qFatal("Callback Handler set while called");
    handler_ = std::move(running);
  }

 private:
  Handler handler_;
};

}  // namespace korvo::launcher
