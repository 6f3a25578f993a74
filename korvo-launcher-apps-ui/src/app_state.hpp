#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/responses.hpp"
#include "korvo/support/error.hpp"

namespace korvo::launcher {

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

// A launch not yet settled: its display session once the launch answered without a surface.
struct LaunchEntry {
  std::optional<std::string> display_session_id;
  std::chrono::steady_clock::time_point requested;
};

// The row text of one store or extension install, and whether it is still under way (false once
// it failed, waits for a confirmation or reports a phase the launcher does not know).
struct InstallProgress {
  std::string label;
  bool in_progress = false;
  friend bool operator==(const InstallProgress&, const InstallProgress&) = default;
};

// Brings the launcher's window to the front with a token from the desktop (set up on Wayland).
class WindowActivator {
 public:
  virtual ~WindowActivator() = default;
  virtual Status activate(std::string_view token) = 0;
};

// The launcher's shared application record: created once at start-up, held by the UI
// callbacks, the refresh timer, the shell-event reader and every running worker.
struct LauncherAppState {
  // Fixed at start-up; read without a lock.
  std::string admin_socket_path;
  std::string diagnostics_dir;

  Guarded<std::optional<std::string>> status_message;
  Guarded<std::vector<protocol::AppSummary>> installed_apps;
  Guarded<std::vector<protocol::RunningAppSummary>> running_apps;
  // Packages whose stop is under way.
  Guarded<std::set<std::string>> pending_packages;
  // By package name.
  Guarded<std::map<std::string, LaunchEntry>> launching_packages;
  Guarded<std::shared_ptr<WindowActivator>> activator;
  Guarded<bool> logs_open;
  Guarded<bool> app_stores_page_open;
  Guarded<std::vector<protocol::AppStoreEntry>> app_stores;
  // By store id.
  Guarded<std::map<std::string, InstallProgress>> app_store_progress;
  Guarded<bool> extensions_page_open;
  Guarded<std::vector<protocol::ExtensionEntry>> extensions;
  // By install name, operation id or extension id.
  Guarded<std::map<std::string, InstallProgress>> extension_progress;
  // Install name to bundle path, for the installs this launcher started.
  Guarded<std::map<std::string, std::string>> pending_extension_bundles;
};

using SharedState = std::shared_ptr<LauncherAppState>;

// Replaces the status message shown when the pages are next published.
void launcher_set_status_message(LauncherAppState& state, std::string message);

// Removes the launching entries the predicate picks; true when the number of entries changed
// (never when the lock is poisoned).
template <class Pick>
bool settle_launching_packages(LauncherAppState& state, Pick&& pick) {
  bool changed = false;
  state.launching_packages.with([&](std::map<std::string, LaunchEntry>& entries) {
    changed = std::erase_if(entries, [&](const auto& entry) { return pick(entry.first, entry.second); }) > 0;
  });
  return changed;
}

// A flag's value; false when its lock is poisoned.
bool read_flag(const Guarded<bool>& flag);

}  // namespace korvo::launcher
