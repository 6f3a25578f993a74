#pragma once

#include <QImage>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "app_grid.hpp"
#include "host_identity_probe.hpp"
#include "icon_stamps.hpp"
#include "icon_store.hpp"
#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/permissions.hpp"
#include "korvo/protocol/responses.hpp"
#include "korvo/protocol/settings.hpp"
#include "korvo/support/error.hpp"
#include "workers.hpp"

namespace korvo::launcher {

// The grid as its publication last posted it (app_workers.cpp).
struct PostedAppGrid;

// One field of the shared state with its own lock. A thread that fails while holding the lock
// poisons it: later users find the field unusable, leave it alone and go on.
template <class T>
class Guarded {
 public:
  Guarded() = default;
  explicit Guarded(T value) : value_(std::move(value)) {}

  // Runs fn(T&) under the lock. False, without running it, when the field is poisoned.
  template <class F>
  bool with(F&& fn) {
    std::lock_guard lock(mutex_);
    if (poisoned_) return false;
    try {
      std::forward<F>(fn)(value_);
    } catch (...) {
      poisoned_ = true;
      throw;
    }
    return true;
  }

  // A copy of the value; its empty value when poisoned.
  T read() const { return get().value_or(T{}); }

  // A copy of the value; nothing when poisoned.
  std::optional<T> get() const {
    std::lock_guard lock(mutex_);
    if (poisoned_) return std::nullopt;
    return value_;
  }

  // Replaces the value; false when poisoned.
  bool set(T value) {
    return with([&](T& current) { current = std::move(value); });
  }

 private:
  mutable std::mutex mutex_;
  bool poisoned_ = false;
  T value_{};
};

// The order in which the reloads of one list were asked. Reloads run at once (the refresh tick, a
// page opening, the end of an install), and their answers can come back in any order: an answer
// lands only when no reload asked after it has landed, so a slow answer never puts back an older
// list over a newer one.
class ReloadOrder {
 public:
  // The ticket of a reload, taken before it asks the daemon.
  std::uint64_t ask() { return asked_.fetch_add(1, std::memory_order_relaxed) + 1; }
  // Runs apply() when reload `ticket` is newer than every one landed so far, one at a time;
  // whether it ran.
  template <class F>
  bool land(std::uint64_t ticket, F&& apply) {
    std::lock_guard lock(mutex_);
    if (ticket <= landed_) return false;
    landed_ = ticket;
    std::forward<F>(apply)();
    return true;
  }

 private:
  std::atomic<std::uint64_t> asked_ = 0;
  std::mutex mutex_;
  std::uint64_t landed_ = 0;
};

// A launch not yet settled: its display session once the launch answered without a surface.
struct LaunchMark {
  std::optional<std::string> display_session_id;
  std::chrono::steady_clock::time_point marked_at;
};

// The row text of one store or extension install, and whether it is still under way (false once
// it failed, waits for a confirmation or reports a phase the launcher does not know).
struct InstallProgress {
  std::string label;
  bool in_progress = false;
  friend bool operator==(const InstallProgress&, const InstallProgress&) = default;
};

// One diagnostics switch as the daemon last reported it, and what is under way for it.
struct DiagnosticsSettingState {
  std::optional<std::string> error_text;
  bool enabled = false;
  bool active = false;
  bool loaded = false;
  bool loading = false;
  bool saving = false;
  friend bool operator==(const DiagnosticsSettingState&, const DiagnosticsSettingState&) = default;
};

// One entry of the running-app switcher; the home entry ("All apps") has no package.
struct SwitcherEntry {
  std::string package_name;
  std::string title;
  std::optional<std::string> icon_path;
  bool is_home = false;
  Rgb accent_colour;
};

struct SwitcherEntries {
  std::vector<SwitcherEntry> entries;
  std::size_t selected_index = 0;
};

// Brings the launcher's window to the front with a token from the desktop (set up on Wayland).
class WindowActivator {
 public:
  virtual ~WindowActivator() = default;
  virtual Status activate(std::string_view token) = 0;
  // A token for an app the launcher starts, so the desktop lets it take the focus; none when the
  // desktop gives none.
  virtual std::optional<std::string> activation_token() = 0;
};

// The Wayland drag-and-drop receiver, kept alive for the life of the state.
class DropReceiver {
 public:
  virtual ~DropReceiver() = default;
};

// One package's permission and app-op changes waiting to be sent, oldest first; `draining` while a
// worker works through them.
struct PackageChanges {
  std::deque<std::function<void()>> waiting;
  bool draining = false;
};

// What a grid publication is built from, but for the installed list, which its reply stands for,
// and the icon files, whose stamps tell their changes: a refresh that finds it as last published
// publishes nothing.
struct GridInputs {
  std::string installed_reply;
  std::vector<protocol::RunningAppSummary> running;
  std::set<std::string> stopping;
  std::set<std::string> launching;
  std::string message;
  bool installing = false;
  std::string filter;
  bool known = false;
  DiagnosticsSettingState audio;
  DiagnosticsSettingState graphics;
  friend bool operator==(const GridInputs&, const GridInputs&) = default;
};

// The launcher's shared application record: created once at start-up, held by the UI
// callbacks, the refresh timer, the shell-event reader and every running worker. Each field has
// its own lock; code holds one at a time and none across a daemon request, a thread start, a
// file access or a post to the UI thread (the controls-edit lock excepted).
struct LauncherAppState {
  // Fixed at start-up; read without a lock.
  std::string admin_socket_path;
  std::string diagnostics_dir;
  // Where the device identity pages' probe of the host looks.
  HostIdentitySources host_identity;

  Guarded<std::vector<protocol::AppSummary>> installed_apps;
  // The daemon's reply that list was read from, so that the same reply is not read again.
  Guarded<std::string> installed_apps_reply;
  Guarded<std::vector<protocol::RunningAppSummary>> running_apps;
  // Packages whose stop is under way.
  Guarded<std::set<std::string>> stopping_packages;
  // Launches from the grid whose window has not come up yet, by package name.
  Guarded<std::map<std::string, LaunchMark>> launching_packages;
  // Packages with a launch request in flight.
  Guarded<std::set<std::string>> launch_requests;
  Guarded<std::optional<std::string>> foreground_package;
  Guarded<std::optional<std::string>> status_message;
  Guarded<bool> install_in_progress;
  Guarded<std::string> app_grid_filter;
  Guarded<std::vector<protocol::PermissionRecord>> app_permissions;
  Guarded<std::string> permission_filter;
  Guarded<std::vector<protocol::AppOpRecord>> app_ops;
  Guarded<std::optional<protocol::GraphicsBackend>> app_graphics_backend;
  Guarded<protocol::LauncherGraphicsPolicySettings> graphics_policy;
  // The package whose options view is open.
  Guarded<std::optional<std::string>> selected_app;
  // By package: its permission and app-op changes run one after another, in click order.
  Guarded<std::map<std::string, PackageChanges>> settings_changes;
  Guarded<std::vector<protocol::LogRecord>> logs;
  Guarded<bool> logs_view_open;
  Guarded<bool> identity_page_open;
  Guarded<protocol::LauncherDeviceIdentitySettings> device_identity;
  Guarded<DiagnosticsSettingState> audio_diagnostics;
  Guarded<DiagnosticsSettingState> graphics_diagnostics;
  Guarded<std::shared_ptr<DropReceiver>> drop_receiver;
  Guarded<std::shared_ptr<WindowActivator>> activator;
  Guarded<bool> app_stores_page_open;
  Guarded<bool> settings_page_open;
  Guarded<std::vector<protocol::AppStoreEntry>> app_stores;
  // By store id.
  Guarded<std::map<std::string, InstallProgress>> app_store_progress;
  Guarded<bool> extensions_page_open;
  Guarded<std::vector<protocol::ExtensionEntry>> extensions;
  // By install name, operation id or extension id.
  Guarded<std::map<std::string, InstallProgress>> extension_progress;
  // Install name to bundle path, for the installs this launcher started.
  Guarded<std::map<std::string, std::string>> pending_extension_bundles;
  // The tiles' icons and accents, for the grid and the switcher.
  IconStore icons;
  // The store rows' icons: each file's own picture, unframed.
  IconStore store_icons{IconStore::Decode::Picture};
  // The grid's icon stamps, kept while nothing changes in the icons' folders.
  IconStamps icon_stamps;
  // How many tiles a screen shows at most: a publication meeting more new icons decodes those
  // first (none: all at once).
  std::atomic<std::size_t> first_screen_tiles = 0;
  Guarded<SwitcherEntries> switcher_entries;
  // Each list reloads one at a time; a tick or a page opening while one runs is one more after it.
  SerialJob apps_refresh;
  SerialJob app_stores_refresh;
  SerialJob extensions_refresh;
  SerialJob logs_refresh;
  // The grid's publications, one at a time and a frame apart, so a burst of run-state
  // notifications becomes a few publications; the grid as last posted, which only they touch.
  SerialJob grid_publication{std::chrono::milliseconds(16)};
  std::shared_ptr<PostedAppGrid> posted_app_grid;
  // What the last whole publication was built from.
  Guarded<std::optional<GridInputs>> published_grid_inputs;
  // Set once the daemon's app list has been read: before it, an empty grid is no empty list.
  std::atomic<bool> app_lists_known = false;
  // The reloads of the app lists, the stores, the extensions and the logs.
  ReloadOrder app_lists_order;
  ReloadOrder app_stores_order;
  ReloadOrder extensions_order;
  ReloadOrder logs_order;
  // The opening's loads and each change's reload of these two can overlap.
  ReloadOrder graphics_policy_order;
  ReloadOrder graphics_backend_order;
  // Held for the whole run of one controls edit, so edits run one at a time.
  std::mutex controls_edit_lock;
  // The newest controls-page load; never 0 once taken.
  std::atomic<std::uint64_t> request_generation = 0;
  // Set once, the first time a non-empty app grid reaches the window.
  std::atomic<bool> grid_focus_applied = false;
  std::atomic<bool> archive_in_progress = false;
};

using SharedState = std::shared_ptr<LauncherAppState>;

// Replaces the status message shown when the pages are next published.
void launcher_set_status_message(LauncherAppState& state, std::string message);

// A flag's value; false when its lock is poisoned.
bool read_flag(const Guarded<bool>& flag);

// Takes the next request generation: one more than the last, 1 after the largest value, never 0.
std::uint64_t take_request_generation(LauncherAppState& state);
// Whether the generation is still the newest one taken.
bool is_current_generation(const LauncherAppState& state, std::uint64_t generation);

// The install flag: one package install at a time. A broken flag refuses every later install.
bool install_in_progress_get(const LauncherAppState& state);
bool install_in_progress_try_begin(LauncherAppState& state);
void install_in_progress_end(LauncherAppState& state);

}  // namespace korvo::launcher
