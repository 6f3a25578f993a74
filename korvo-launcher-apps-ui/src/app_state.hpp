#pragma once

#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>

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

// The launcher's shared application record: created once at start-up, held by the UI
// callbacks, the refresh timer, the shell-event reader and every running worker.
struct LauncherAppState {
  // Fixed at start-up; read without a lock.
  std::string admin_socket_path;
  std::string diagnostics_dir;

  Guarded<std::optional<std::string>> status_message;
  // Packages whose stop is under way.
  Guarded<std::set<std::string>> pending_packages;
  Guarded<bool> logs_open;
  Guarded<bool> app_stores_open;
  Guarded<bool> extensions_open;
};

using SharedState = std::shared_ptr<LauncherAppState>;

// Replaces the status message shown when the pages are next published.
void launcher_set_status_message(LauncherAppState& state, std::string message);

// A flag's value; false when its lock is poisoned.
bool read_flag(const Guarded<bool>& flag);

}  // namespace korvo::launcher
