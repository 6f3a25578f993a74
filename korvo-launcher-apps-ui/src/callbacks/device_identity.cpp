// The device identity pages' handlers.
#include "ui_callbacks.hpp"

namespace korvo::launcher {

void ui_cb_open_device_identity(const SharedState&, const WeakWindow&) {}

void ui_cb_set_global_device_identity(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_device_identity_field_b(const SharedState&, const WeakWindow&, bool) {}

void ui_cb_apply_global_custom_identity(const SharedState&, const WeakWindow&, const QString&, const QString&,
                                        const QString&, const QString&) {}

void ui_cb_set_app_device_identity(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

void ui_cb_device_identity_field_a(const SharedState&, const WeakWindow&, const QString&, bool) {}

void ui_cb_apply_app_custom_identity(const SharedState&, const WeakWindow&, const QString&, const QString&,
                                     const QString&, const QString&, const QString&) {}

}  // namespace korvo::launcher
