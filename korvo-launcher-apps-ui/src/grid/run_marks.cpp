#include "run_marks.hpp"

#include <algorithm>
#include <map>

namespace korvo::launcher {

namespace p = protocol;
namespace n = protocol::notification;
using Marks = std::map<std::string, LaunchMark>;

bool launch_request_begin(LauncherAppState& state, const std::string& package) {
  bool began = true;
  state.launch_requests.with([&](std::set<std::string>& requests) { began = requests.insert(package).second; });
  return began;
}

void launch_request_end(LauncherAppState& state, const std::string& package) {
  state.launch_requests.with([&](std::set<std::string>& requests) { requests.erase(package); });
}

bool is_running_package(const LauncherAppState& state, const std::string& package) {
  const auto running = state.running_apps.read();
  return std::ranges::any_of(running, [&](const p::RunningAppSummary& app) { return app.package_name == package; });
}

void launch_mark_set(LauncherAppState& state, const std::string& package, std::chrono::steady_clock::time_point now) {
  state.launching_packages.with([&](Marks& marks) { marks[package] = LaunchMark{std::nullopt, now}; });
}

void launch_mark_record_result(LauncherAppState& state, const std::string& package,
                               const Result<p::AdminResponsePayload>& result) {
  state.launching_packages.with([&](Marks& marks) {
    if (!result) {
      marks.erase(package);
      return;
    }
    const auto* launched = result->get_if<p::response::LaunchedRuntime>();
    if (launched == nullptr) return;
    if (launched->value.has_renderable_surface) {
      marks.erase(package);
    } else if (auto found = marks.find(package); found != marks.end()) {
      found->second.display_session_id = launched->value.display_session_id;
    }
  });
}

bool launch_marks_apply_notification(LauncherAppState& state, const p::AdminNotificationPayload& payload) {
  const std::string* session = nullptr;
  const std::string* package = nullptr;
  if (const auto* exited = payload.get_if<n::RuntimeExited>()) {
    session = &exited->display_session_id;
  } else if (const auto* stopping = payload.get_if<n::RuntimeStopping>()) {
    session = &stopping->display_session_id;
  } else if (const auto* front = payload.get_if<n::ForegroundPresentationChanged>()) {
    session = &front->display_session_id;
    package = &front->package_name;
  } else {
    return false;
  }
  bool removed = false;
  state.launching_packages.with([&](Marks& marks) {
    removed = std::erase_if(marks, [&](const auto& mark) {
                return mark.second.display_session_id == *session || (package != nullptr && mark.first == *package);
              }) > 0;
  });
  return removed;
}

void launch_marks_prune(LauncherAppState& state, const std::vector<p::RunningAppSummary>& running,
                        std::chrono::steady_clock::time_point now) {
  state.launching_packages.with([&](Marks& marks) {
    std::erase_if(marks, [&](const auto& mark) {
      if (std::chrono::duration_cast<std::chrono::seconds>(now - mark.second.marked_at) >= launch_mark_limit) return true;
      return std::ranges::any_of(running, [&](const p::RunningAppSummary& app) { return running_key(app) == mark.first; });
    });
  });
}

void stopping_packages_retain_running(LauncherAppState& state, const std::vector<p::RunningAppSummary>& running) {
  state.stopping_packages.with([&](std::set<std::string>& stopping) {
    std::erase_if(stopping, [&](const std::string& name) {
      return std::ranges::none_of(running, [&](const p::RunningAppSummary& app) { return app.package_name == name; });
    });
  });
}

void running_apps_remove_session(LauncherAppState& state, const std::string& package, const std::string& session) {
  state.running_apps.with([&](std::vector<p::RunningAppSummary>& running) {
    std::erase_if(running, [&](const p::RunningAppSummary& app) {
      return app.package_name == package && app.display_session_id == session;
    });
  });
}

std::set<std::string> launching_packages_snapshot(const LauncherAppState& state) {
  std::set<std::string> names;
  for (const auto& [name, mark] : state.launching_packages.read()) names.insert(name);
  return names;
}

}  // namespace korvo::launcher
