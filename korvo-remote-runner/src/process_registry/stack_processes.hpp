#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/manifest/live_process.hpp"
#include "process_registry/registry.hpp"

namespace korvo::runner {

// Shared with the command-line client, which makes the same check before it starts a stack.
using manifest::find_replaced_release_daemon;
using manifest::kDaemonPidFileName;
using manifest::read_daemon_pid_file;
using manifest::parse_pid_text;

// A bundle root is the filter that keeps every process of someone else out of a stop: one that
// resolves to "/" (or to no directory at all, as "" does) would let every process in, so it is
// refused with an error naming the setting before anything is looked at or signalled.
Status check_bundle_root(std::string_view remote_root);

// The live processes of the stack of `root`, ordered by pid: every recorded process that still
// runs a program inside the root, and all its descendants that do (a descendant running a
// program from elsewhere is left out, its own descendants are not).
Result<std::vector<ProcessRecord>> find_stack_processes(const std::string& registry_path, std::string_view root);

// Inside a Flatpak deployment, the branch directory that every commit of the branch shares;
// any other root unchanged.
std::string flatpak_normalize_deployment_root(std::string_view root, std::optional<std::string_view> flatpak_id);

// Succeeds when the daemon owning the control socket's directory belongs to this branch.
Status flatpak_check_instance_owner(std::string_view control_socket_path, std::string_view requested_root,
                                    std::optional<std::string_view> flatpak_id);

}  // namespace korvo::runner
