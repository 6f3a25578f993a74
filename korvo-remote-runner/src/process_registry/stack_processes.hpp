#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "process_registry/registry.hpp"

namespace korvo::runner {

inline constexpr std::string_view kDaemonPidFileName = "launcher-daemon.pid";

// A pid file's text: white space around it dropped, then an unsigned decimal (one "+" allowed);
// the error is the integer-parse text.
std::expected<std::uint32_t, std::string_view> parse_pid_text(std::string_view text);

// The live processes of the stack of `root`, ordered by pid: every recorded process that still
// runs a program inside the root, and all its descendants that do (a descendant running a
// program from elsewhere is left out, its own descendants are not).
Result<std::vector<ProcessRecord>> find_stack_processes(const std::string& registry_path, std::string_view root);

// The root of another release beside `current_root` whose daemon owns `runtime_dir` (its
// executable is `<release>/bin/korvo-launcher-daemon`), or none.
std::optional<std::string> find_replaced_release_daemon(std::string_view runtime_dir, std::string_view current_root);

// Inside a Flatpak deployment, the branch directory that every commit of the branch shares;
// any other root unchanged.
std::string flatpak_normalize_deployment_root(std::string_view root, std::optional<std::string_view> flatpak_id);

// Succeeds when the daemon owning the control socket's directory belongs to this branch.
Status flatpak_check_instance_owner(std::string_view control_socket_path, std::string_view requested_root,
                                    std::optional<std::string_view> flatpak_id);

}  // namespace korvo::runner
