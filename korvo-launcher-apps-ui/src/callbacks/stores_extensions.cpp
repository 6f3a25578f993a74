// The App Stores and Extensions pages' handlers. None waits for the daemon: each starts its
// worker, whose result reaches the page through a new publication.
#include "file_chooser.hpp"
#include "store_extension_pages.hpp"
#include "ui_callbacks.hpp"
#include "workers.hpp"

namespace korvo::launcher {

void ui_cb_open_app_stores(const SharedState& state, const WeakWindow& weak) {
  toggle_page(state, weak, LauncherPage::app_stores);
}

void ui_cb_launch_store_app(const SharedState& state, const WeakWindow& weak, const QString& store_id) {
  require_worker(spawn_open_app_store_worker(state, weak, store_id.toStdString()));
}

void ui_cb_install_app_store(const SharedState& state, const WeakWindow& weak, const QString& store_id) {
  require_worker(spawn_install_app_store_worker(state, weak, store_id.toStdString()));
}

void ui_cb_open_extensions(const SharedState& state, const WeakWindow& weak) {
  toggle_page(state, weak, LauncherPage::extensions);
}

// A cancelled chooser leaves no trace.
void ui_cb_pick_extension_bundle(const SharedState& state, const WeakWindow& weak) {
  LauncherWindow* root = weak.upgrade();
  if (root == nullptr) return;
  pick_extension_bundle_file(*root, [state, weak](std::optional<std::filesystem::path> picked) {
    if (picked) require_worker(spawn_install_extension_worker(state, weak, std::move(*picked), false));
  });
}

// The untrusted bundle's prompt was accepted: the same bundle again, unsigned allowed.
void ui_cb_install_extension(const SharedState& state, const WeakWindow& weak, const QString& path) {
  require_worker(spawn_install_extension_worker(state, weak, path.toStdString(), true));
}

void ui_cb_uninstall_extension(const SharedState& state, const WeakWindow& weak, const QString& extension_id) {
  require_worker(spawn_uninstall_extension_worker(state, weak, extension_id.toStdString()));
}

void ui_cb_launch_extension_action(const SharedState& state, const WeakWindow& weak, const QString& extension_id,
                                   const QString& action_id) {
  require_worker(
      spawn_launch_extension_action_worker(state, weak, extension_id.toStdString(), action_id.toStdString()));
}

}  // namespace korvo::launcher
