#pragma once

// The application side of the app stores and extensions pages: their rows built from the shared
// state, the install progress the daemon reports, the page toggles and the workers.

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_state.hpp"
#include "korvo/protocol/notifications.hpp"
#include "korvo/support/error.hpp"
#include "launcher_window.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

std::string install_progress_label(protocol::ExtensionInstallPhase phase, std::uint8_t percent,
                                   const std::optional<std::string>& detail);
std::string store_install_progress_label(protocol::AppStoreInstallPhase phase, std::uint8_t percent,
                                         const std::optional<std::string>& detail);
// The letter of a row's icon tile: the first character of the trimmed name in upper case (one to
// three characters), "?" for a blank name.
std::string display_initial(std::string_view name);

struct ExtensionViewRow {
  std::string id, display_name, version, status_detail, action_id, action_label, progress_label, initial;
  bool installed = false, live_enabled = false, running = false, in_progress = false;
  friend bool operator==(const ExtensionViewRow&, const ExtensionViewRow&) = default;
};

struct StoreViewRow {
  std::string id, display_name, short_description, progress_label, initial;
  std::optional<std::string> icon_path;
  bool installed = false, in_progress = false;
  friend bool operator==(const StoreViewRow&, const StoreViewRow&) = default;
};

// Running extensions first, then by lower-cased name; an install the daemon does not list yet
// follows as a row of its own.
std::vector<ExtensionViewRow> extension_items(const std::vector<protocol::ExtensionEntry>& extensions,
                                           const std::map<std::string, InstallProgress>& progress);
// Installed stores first, then by lower-cased name; progress of an unlisted store shows nowhere.
std::vector<StoreViewRow> app_store_items(const std::vector<protocol::AppStoreEntry>& stores,
                                          const std::map<std::string, InstallProgress>& progress);

// The reader's steps for an extension notification: first the pending bundle and the
// confirmation prompt, then the progress entry (true when the install is done).
void apply_extension_notification(LauncherAppState& state, const WeakWindow& weak,
                                  const protocol::notification::ExtensionInstallProgress& event);
bool apply_extension_install_progress(LauncherAppState& state,
                                      const protocol::notification::ExtensionInstallProgress& event);
// True when the store's install is done.
bool apply_app_store_install_progress(LauncherAppState& state,
                                      const protocol::notification::AppStoreInstallProgress& event);

// Build the page's rows from the state and post them to the UI thread, where they replace the
// root window's rows.
void publish_extensions_page(LauncherAppState& state, const WeakWindow& weak);
void publish_app_stores_page(LauncherAppState& state, const WeakWindow& weak);

// Reload the list into the state (a failure leaves the old list and writes one line) and
// publish the page.
void worker_list_extensions(const SharedState& state, const WeakWindow& weak);
void worker_list_app_stores(const SharedState& state, const WeakWindow& weak);
// Each list reloads one at a time: a request while one runs is one more after it.
Status spawn_list_extensions_worker(const SharedState& state, const WeakWindow& weak);
Status spawn_list_app_stores_worker(const SharedState& state, const WeakWindow& weak);

// The name an install of the bundle waits under: the file stem when the path ends in a file name
// whose stem is UTF-8 and not blank (used untrimmed), else "extension".
std::string extension_install_name(const std::filesystem::path& bundle);

// Registers the install under its install name (pending bundle, "Validating bundle..."), shows
// it at once and sends InstallExtension (live, allow_unsigned as given). A refused request
// becomes "Install failed: …" on its row; any answer leaves the progress to the notifications.
void worker_install_extension(const std::filesystem::path& bundle, const std::string& install_name,
                              bool allow_unsigned, const SharedState& state, const WeakWindow& weak);
Status spawn_install_extension_worker(const SharedState& state, const WeakWindow& weak, std::filesystem::path bundle,
                                      bool allow_unsigned);
// UninstallExtension: on Ack its progress entry goes, "Uninstalled {id}" and a relist; else the
// status says why and the page is published again.
void worker_uninstall_extension(const std::string& extension_id, const SharedState& state, const WeakWindow& weak);
Status spawn_uninstall_extension_worker(const SharedState& state, const WeakWindow& weak, std::string extension_id);
// LaunchExtensionAction: "Launched extension action {action} for {package}" or why not.
void worker_launch_extension_action(const std::string& extension_id, const std::string& action_id,
                                    const SharedState& state, const WeakWindow& weak);
Status spawn_launch_extension_action_worker(const SharedState& state, const WeakWindow& weak,
                                            std::string extension_id, std::string action_id);
// "Resolving latest version..." at once, then InstallAppStore; a refused request becomes
// "Install failed: …" on the store's row. A running install may be started again.
void worker_install_app_store(const std::string& store_id, const SharedState& state, const WeakWindow& weak);
Status spawn_install_app_store_worker(const SharedState& state, const WeakWindow& weak, std::string store_id);
// Launches the package of the installed store with that id; nothing for any other id.
Status spawn_open_app_store_worker(const SharedState& state, const WeakWindow& weak, const std::string& store_id);

// A page entry toggles its page: opening clears the other two flags and starts the page's list
// worker, if it has one; closing writes its own flag alone. UI thread.
void toggle_page(const SharedState& state, const WeakWindow& weak, LauncherPage page);

}  // namespace korvo::launcher
