#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/manifest/live_process.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/wait_clock.hpp"

namespace korvo::runner {

using manifest::ProcessRecord;

// The registry of the processes the runner started, `runner-processes.json`. Every update is a
// read-modify-write under an exclusive lock on `<file>.lock`, and the new list replaces the file
// by a rename, so two runners never lose each other's records and a reader never meets half a
// file.
inline constexpr std::string_view kRegistryFileName = "runner-processes.json";
// Thousands of records; a larger file is refused as unreadable.
inline constexpr std::size_t kRegistryMaxBytes = 1024 * 1024;

// `runner-processes.json` beside the control socket, or in the bundle root when the control
// socket path has no directory part at all.
std::string process_registry_path(const manifest::LaunchManifest& manifest);

// The file's exact layout: "[]" for no record; otherwise one record per five lines, two-space
// indentation, no final newline.
std::string format_process_registry(const std::vector<ProcessRecord>& records);

// The records in file order; a missing file is an empty list. Anything but a regular file of at
// most kRegistryMaxBytes is refused unread ("{path} is not a regular file").
Result<std::vector<ProcessRecord>> read_process_registry(const std::string& path);
Status write_process_registry(const std::string& path, const std::vector<ProcessRecord>& records);

// Another runner holds the lock only for one update, or for one start and its record: far less
// than this, after which the wait gives up.
inline constexpr std::chrono::seconds kRegistryLockTimeout{10};
inline constexpr std::chrono::milliseconds kRegistryLockPoll{20};

// The exclusive lock on `<file>.lock`, held while this lives.
class RegistryLock {
 public:
  explicit RegistryLock(UniqueFd fd) : fd_(std::move(fd)) {}

 private:
  UniqueFd fd_;
};

// Waits for the lock at most kRegistryLockTimeout ("process registry {lock file} is still locked
// by another runner after 10s", kind TimedOut), or until a watched termination request is raised.
Result<RegistryLock> lock_process_registry(const std::string& path, const WaitClock& clock);

// Beside the registry: held by one start of the session from before it looks for a running
// instance until its start-up is over, so that two starts at once follow one another and the
// second meets the first's session as it is, running or gone.
inline constexpr std::string_view kSessionStartLockFileName = "runner-start.lock";

// The exclusive lock on the session's start lock file, held while this lives.
class SessionStartLock {
 public:
  explicit SessionStartLock(UniqueFd fd) : fd_(std::move(fd)) {}

 private:
  UniqueFd fd_;
};

// Waits for the start lock of the session whose registry is `registry_path` at most `bound` (the
// other start's whole start-up: "session start lock {lock file} is still held by another runner
// after {bound}", kind TimedOut), or until a watched termination request is raised.
Result<SessionStartLock> lock_session_start(const std::string& registry_path, std::chrono::milliseconds bound,
                                            const WaitClock& clock);

// Records the running process `pid` (replacing an earlier record of that pid) when its
// executable lies inside `root`. An unreadable registry is set aside as `<file>.corrupt` with a
// warning before a fresh one is written. The first form takes the lock for the update, the
// second is for a caller that holds it already.
Status record_process(const std::string& path, std::uint32_t pid, std::string_view root,
                      const WaitClock& clock = WaitClock::system());
Status record_process(const RegistryLock& held, const std::string& path, std::uint32_t pid, std::string_view root);

// After a stop of `root`: keeps only the records of other roots whose process still runs, and
// removes the file when none is left.
Status clear_process_registry(const std::string& path, std::string_view root,
                              const WaitClock& clock = WaitClock::system());

// Same pid, same start time and same executable (a " (deleted)" suffix of the live link
// dropped); any failure to read the process means not live.
bool process_record_is_live(const ProcessRecord& record);
bool process_record_is_live_within(const ProcessRecord& record, std::string_view root);

// Sends `signal` to the recorded process only while it is still that process: the process is
// pinned by a pidfd before its identity is checked, so a pid reused in between is never hit.
// True when the signal was delivered.
bool signal_recorded_process(const ProcessRecord& record, std::string_view root, int signal);
// The same for any process: `still_same` tells, once the pid is pinned, whether it is still
// the process meant.
bool signal_pinned_process(std::int32_t pid, const std::function<bool()>& still_same, int signal);

// The records still live inside `root` once each has had up to `timeout` to end (a signalled
// process is not gone the moment the signal is sent).
std::vector<ProcessRecord> records_live_after(const std::vector<ProcessRecord>& records, std::string_view root,
                                              std::chrono::milliseconds timeout);

}  // namespace korvo::runner
