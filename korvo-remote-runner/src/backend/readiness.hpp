#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/process_env.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/wait_clock.hpp"

namespace korvo::runner {

using korvo::WaitClock;

inline constexpr std::chrono::seconds kReadinessTimeout{120};
inline constexpr std::chrono::milliseconds kReadinessPoll{100};
inline constexpr std::chrono::seconds kRecordRetryPeriod{2};
inline constexpr std::chrono::milliseconds kRecordRetryInterval{20};
// A process the runner has just started is met first as `setsid` (then as the log sink's shell)
// and is the bundle's program a millisecond or two later: its first retry comes after 1 ms,
// doubling up to kRecordRetryInterval, so that no start waits a whole interval for that.
inline constexpr std::chrono::milliseconds kSpawnRecordFirstRetryInterval{1};

// What the starting steps share: the runner's environment and its clock.
struct BackendContext {
  const ProcessEnv& env;
  const WaitClock& clock;
};

// Wakes a readiness wait as soon as something appears in a watched directory. One is kept for
// the whole start-up: closing an inotify descriptor waits out a kernel grace period (8 to 18 ms
// here), which the start-up should not spend before its launch request.
class SocketDirectoryWatch {
 public:
  // Watches the socket's directory too; without a watch the waits only sleep.
  void add(std::string_view socket_path);
  // At most `interval`: until something appears in a watched directory.
  void wait(const WaitClock& clock, std::chrono::milliseconds interval);

 private:
  UniqueFd fd_;
  bool watching_ = false;
};

struct ReadinessContext {
  const ProcessEnv& env;
  const WaitClock& clock;
  const std::atomic<bool>* termination = nullptr;  // raised by SIGTERM and SIGINT (and in Flatpak mode SIGHUP)
  SocketDirectoryWatch* watch = nullptr;           // none: the wait makes its own
};

// "launcher-protocol.sock" beside the control socket.
std::string launcher_protocol_socket_path(std::string_view control_socket_path);

// Waits until `socket_path` exists (any kind of file), at most two minutes; in Flatpak mode it
// also gives up once no recorded process of the bundle runs any more.
Status runner_wait_for_control_socket(const manifest::LaunchManifest& manifest, std::string_view socket_path,
                                      const ReadinessContext& context);

// Reads the daemon's pid file beside the control socket and records the daemon.
Status runner_read_daemon_pid(const manifest::LaunchManifest& manifest, const WaitClock& clock);

// Records a just-started process, retrying for two seconds while it is not yet visible as the
// bundle's program (a setsid or log sink that has not yet executed the real program).
Status runner_record_process(const manifest::LaunchManifest& manifest, std::uint32_t pid, const WaitClock& clock);

// Starts a detached process that must be recorded, and records it as above (the first retries
// sooner: kSpawnRecordFirstRetryInterval), with the registry locked from before the start until
// the record is written: a runner that dies or gives up while waiting for the lock has started
// nothing, and a process whose record still fails after the retries is ended (its session
// killed, the child reaped) instead of running where no stop finds it. A failed start is
// "{spawn_context}: {system text}".
Status runner_spawn_recorded(const manifest::LaunchManifest& manifest, const SpawnRequest& request,
                             std::string_view spawn_context, const WaitClock& clock);

}  // namespace korvo::runner
