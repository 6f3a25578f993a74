// The App Stores and Extensions pages' handlers.
#include "ui_callbacks.hpp"

namespace korvo::launcher {

void ui_cb_open_app_stores(const SharedState&, const WeakWindow&) {}

void ui_cb_launch_store_app(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_install_app_store(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_open_extensions(const SharedState&, const WeakWindow&) {}

void ui_cb_pick_extension_bundle(const SharedState&, const WeakWindow&) {}

void ui_cb_install_extension(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_uninstall_extension(const SharedState&, const WeakWindow&, const QString&) {}

void ui_cb_launch_extension_action(const SharedState&, const WeakWindow&, const QString&, const QString&) {}

}  // namespace korvo::launcher
