#pragma once

// The run-status marks that show a tile as starting or stopping between the user's action and
// the daemon's word, and the rules that settle them: the launch and stop handlers, the launch
// worker, the refresh worker and the shell-event reader all go through these. Each takes one
// field's lock at a time; a broken field is read as empty and left alone.

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "korvo/protocol/notifications.hpp"
#include "korvo/protocol/responses.hpp"
#include "korvo/support/error.hpp"

namespace korvo::launcher {

// A launch mark this old at a refresh is given up on.
inline constexpr std::chrono::seconds launch_mark_limit{45};

// Adds the package to the launches in flight: false when it was there already (the click is
// dropped). A broken set lets every click through.
bool launch_request_begin(LauncherAppState& state, const std::string& package);
void launch_request_end(LauncherAppState& state, const std::string& package);

// Whether a running app has exactly this package (its launcher package is not asked).
bool is_running_package(const LauncherAppState& state, const std::string& package);

// Marks the package launching as of `now`, replacing an earlier mark.
void launch_mark_set(LauncherAppState& state, const std::string& package, std::chrono::steady_clock::time_point now);

// The outcome of a LaunchApp exchange: a failure or a surface settles the mark, a launch without
// a surface keeps it with its display session, any other answer leaves it.
void launch_mark_record_result(LauncherAppState& state, const std::string& package,
                               const Result<protocol::AdminResponsePayload>& result);

// A runtime that exits or stops settles the marks of its session; one that comes to the front
// settles those of its package or session. True when a mark went.
bool launch_marks_apply_notification(LauncherAppState& state, const protocol::AdminNotificationPayload& payload);

// After a refresh: marks `launch_mark_limit` or older (whole seconds) go, and so do those whose
// app the new list shows running.
void launch_marks_prune(LauncherAppState& state, const std::vector<protocol::RunningAppSummary>& running,
                        std::chrono::steady_clock::time_point now);

// After a refresh: only the stopping packages that still run by their own package name stay.
void stopping_packages_retain_running(LauncherAppState& state,
                                      const std::vector<protocol::RunningAppSummary>& running);

// The running entries of the package in exactly that display session go.
void running_apps_remove_session(LauncherAppState& state, const std::string& package, const std::string& session);

// The packages marked launching; empty when the field is broken.
std::set<std::string> launching_packages_snapshot(const LauncherAppState& state);

}  // namespace korvo::launcher
