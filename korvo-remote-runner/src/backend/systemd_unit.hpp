#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/process_env.hpp"
#include "korvo/manifest/env_list.hpp"

namespace korvo::runner {

// "korvo-backend-" and the 64-bit FNV-1a hash of the bundle root in 16 hexadecimal digits: one
// unit name per bundle root.
std::string backend_unit_name(std::string_view bundle_root);

// True when a cgroup path of /proc/self/cgroup lies in an app.slice.
bool cgroup_in_app_slice(std::string_view cgroup_text);

// `systemctl --user show --property=Version --value` succeeds.
bool systemd_user_manager_reachable(const ProcessEnv& env);

struct EscapeDecision {
  std::optional<std::string> unit;  // start the backend as this user unit
  std::string reason;
};

// Whether the backend escapes the runner's application scope into a user unit; the cgroup text
// is /proc/self/cgroup's (empty when unreadable). The user manager is asked at most once, and
// only when the answer can change the outcome.
EscapeDecision backend_systemd_escape_decision(std::string_view bundle_root, const ProcessEnv& env,
                                               std::string_view cgroup_text);
EscapeDecision backend_systemd_escape_decision(std::string_view bundle_root, const ProcessEnv& env);

std::vector<std::string> backend_systemd_run_args(std::string_view unit, const manifest::EnvList& env,
                                                  const std::vector<std::string>& command);

// Both ignore every failure.
void systemctl_reset_failed_unit(std::string_view unit, const ProcessEnv& env);
void systemctl_stop_unit(std::string_view unit, const ProcessEnv& env);

}  // namespace korvo::runner
