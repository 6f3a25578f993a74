#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/manifest/live_process.hpp"

namespace korvo::manifest {

// The processes of the set (walked in ascending order) that still run a program inside `root`,
// with the deleted suffix dropped from their executable. Processes that cannot be read are left
// out silently.
std::vector<ProcessRecord> collect_live_processes_within(std::set<std::uint32_t> pids,
                                                         std::string_view root);

// "1.2.3" as 1, 2, 3: every "."-separated piece an unsigned 64-bit decimal (one leading "+"
// allowed); none when any piece is not.
std::optional<std::vector<std::uint64_t>> extension_version_numbers(std::string_view version);

// A copy of `list` with every element equal to `from` (whole, byte for byte) replaced by `to`.
std::vector<std::string> text_list_replace_equal(const std::vector<std::string>& list,
                                                 std::string_view from, std::string_view to);

// The daemon's arguments with the runner's graphics backend: only the value that follows a
// "--graphics-backend" argument and equals the manifest's backend is replaced, so that other
// arguments that happen to have the same text stay as they are.
std::vector<std::string> daemon_args_with_graphics_backend(const std::vector<std::string>& daemon_args,
                                                           std::string_view manifest_backend,
                                                           std::string_view runner_backend);

}  // namespace korvo::manifest
