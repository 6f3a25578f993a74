// The permissions and graphics sheets' handlers.
#include "ui_callbacks.hpp"

namespace korvo::launcher {

void ui_cb_set_permission_a(const SharedState&, const WeakWindow&, int) {}

void ui_cb_set_permission_b(const SharedState&, const WeakWindow&, int) {}

void ui_cb_set_permission_c(const SharedState&, const WeakWindow&, int) {}

void ui_cb_set_app_op_a(const SharedState&, const WeakWindow&, int) {}

void ui_cb_set_app_op_b(const SharedState&, const WeakWindow&, int) {}

void ui_cb_set_app_op_c(const SharedState&, const WeakWindow&, int) {}

void ui_cb_app_settings_filter(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_set_graphics_backend(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

void ui_cb_set_render_resolution(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

void ui_cb_set_abi_preference(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

}  // namespace korvo::launcher
