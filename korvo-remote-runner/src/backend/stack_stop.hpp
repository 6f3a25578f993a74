#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "backend/readiness.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"
#include "process_registry/registry.hpp"

namespace korvo::runner {

inline constexpr std::chrono::milliseconds kStopGrace{500};
// How long a process may take to go once SIGKILL reached it before it counts as a survivor.
inline constexpr std::chrono::milliseconds kKillSettle{1000};

using RecordSignal = std::function<bool(const ProcessRecord&, std::string_view root, int signal)>;

struct StopContext {
  const ProcessEnv& env;
  const WaitClock& clock;
  RecordSignal signal = signal_recorded_process;
  std::chrono::milliseconds kill_settle = kKillSettle;
};

// The root a recorded process must run from to be ended: inside a pinned Flatpak deployment the
// branch directory every commit shares, else the bundle root.
std::string stop_liveness_root(const manifest::LaunchManifest& manifest, const ProcessEnv& env);

// Signals every record, last to first, that is still the recorded process inside `root`.
void runner_kill_process(const std::vector<ProcessRecord>& records, std::string_view root, int signal,
                         const RecordSignal& send = signal_recorded_process);

// Stops a session's stack: rotation lock back, the daemon asked to shut down, TERM then KILL to
// every recorded process of the stack, the registry cleared, stale hint holders ended, the user
// unit stopped. Every step runs whatever the earlier ones did; the result is an error when the
// registry could not be read or a recorded process is still running after the KILL.
Status runner_stop_stack(const manifest::LaunchManifest& manifest, const StopContext& context);

// Before a fresh start: stops the stack of another release whose daemon still owns this
// runtime directory. Its problems are warnings; the fresh start goes on.
Status runner_stop_replaced_release(const manifest::LaunchManifest& manifest, const StopContext& context);

}  // namespace korvo::runner
