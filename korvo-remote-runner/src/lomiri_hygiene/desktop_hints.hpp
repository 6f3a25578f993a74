#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/wait_clock.hpp"

namespace korvo::runner {

// A file name of this system's desktop entries ("korvo-window.desktop", "korvo-launcher.desktop",
// "korvo-app-*.desktop", "korvo.*.desktop") directly inside the applications directory.
bool desktop_entry_is_own(std::string_view path, std::string_view applications_dir);

// A hint value that names one of those entries, or with a host package id X an entry
// "X_<something>.desktop" of the applications directory.
bool lomiri_desktop_hint_matches(std::string_view hint, std::string_view applications_dir,
                                 std::optional<std::string_view> host_package_id);

// A process that holds a stale hint, as it was when found: the start time pins it, so the
// signals never reach a process that took its pid over afterwards.
struct HintHolder {
  std::int32_t pid = 0;
  std::uint64_t start_time = 0;
  friend bool operator==(const HintHolder&, const HintHolder&) = default;
};

struct HintSearch {
  std::string applications_dir;
  std::optional<std::string> host_package_id;
  std::optional<std::string> owner_root;  // its processes are spared; none at a stop
  std::vector<std::int32_t> excluded;     // the runner and its ancestors
};

// Holders in the order /proc lists them: processes of the runner's own user with a
// "--desktop_file_hint" argument that matches, or else an APP_ID naming an own entry that exists
// as a regular file.
std::vector<HintHolder> lomiri_find_desktop_hint_holders(const HintSearch& search);

// The runner's pid and up to 63 of its ancestors.
std::vector<std::int32_t> runner_and_ancestor_pids();

std::string pid_to_text(std::int32_t pid);

// With KORVO_UT_APPLICATIONS_DIR in the session environment: ends every stale hint holder with
// TERM (and CONT, so a stopped one sees it). At a stop, holders left after three seconds get KILL.
void lomiri_terminate_stale_desktop_hint_holders(const manifest::LaunchManifest& manifest, bool stopping,
                                                 const WaitClock& clock);

}  // namespace korvo::runner
