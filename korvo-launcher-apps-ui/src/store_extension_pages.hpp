#pragma once

// The application side of the app stores and extensions pages: their rows built from the shared
// state, the install progress the daemon reports, and the list workers.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app_state.hpp"
#include "korvo/protocol/notifications.hpp"
#include "korvo/support/error.hpp"
#include "launcher_window.hpp"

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
Status spawn_list_extensions_worker(const SharedState& state, const WeakWindow& weak);
Status spawn_list_app_stores_worker(const SharedState& state, const WeakWindow& weak);

}  // namespace korvo::launcher
