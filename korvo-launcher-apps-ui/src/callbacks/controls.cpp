// The controls sheet's handlers.
#include "ui_callbacks.hpp"

namespace korvo::launcher {

void ui_cb_controls_edit_a(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

void ui_cb_controls_edit_b(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

void ui_cb_controls_edit_c(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

void ui_cb_controls_edit_d(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

void ui_cb_controls_edit_e(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

void ui_cb_controls_edit_f(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_controls_edit_g(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_controls_edit_h(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_assign_input_profile(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

void ui_cb_clear_app_input_profile(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_create_profile_from_template(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

void ui_cb_import_input_profile(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

void ui_cb_open_controls_editor(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_copy_profile_json(const SharedState&, const WeakWindow&) {}

}  // namespace korvo::launcher
