#pragma once

#include <atomic>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backend/readiness.hpp"
#include "base/arguments.hpp"
#include "base/process_env.hpp"
#include "flatpak/session.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"
#include "post_start/vulkan_staging.hpp"
#include "process_registry/registry.hpp"
#include "runtime_apparmor/profile.hpp"
#include "session/environment.hpp"

namespace korvo::runner {

// Stops a session's stack (the stop path's entry); the start-up guard calls it.
using StopStack = std::function<void(const manifest::LaunchManifest&)>;

// Holds a copy of the prepared manifest from the moment the backend has started until the
// start-up is over, so that a start that ends early stops the stack again: one ended by a
// termination request in every mode (the user asked for nothing to run), one that failed only
// where the guard is armed for failures too (Flatpak mode; elsewhere a failed start leaves its
// stack for the user to look at).
class StartupGuard {
 public:
  void arm(manifest::LaunchManifest copy, bool on_failure) {
    copy_ = std::move(copy);
    on_failure_ = on_failure;
  }
  bool armed() const { return copy_.has_value(); }
  // Runs the stop on the copy when armed and the run ends by a termination request
  // (`terminated`), or by a failure with the guard armed for failures; leaves the guard empty
  // either way.
  void release(const StopStack& stop, bool terminated);
  void disarm() { copy_.reset(); }

 private:
  std::optional<manifest::LaunchManifest> copy_;
  bool on_failure_ = false;
};

// Everything one runner-mode start knows. Each step reads what earlier steps left here and adds
// its own result, so a test can run any prefix of the list and look at what it did.
struct Startup {
  // Inputs.
  ArgList args;
  bool stop = false;
  std::string manifest_path;
  ProcessEnv env;
  WaitClock clock = WaitClock::system();
  // The termination request's flag, raised by SIGTERM and SIGINT (and in Flatpak mode SIGHUP)
  // once the signal step has run; every wait of the run watches it.
  const std::atomic<bool>* termination = nullptr;
  StopStack stop_stack;                            // what the guard runs; none: nothing to stop
  // In Flatpak mode, from the moment the daemon answers: a termination request is the
  // supervisor's to answer (it stops the stack and its result is the run's), not a failure.
  bool supervisor_answers_termination = false;
  // The paths the host staging steps look at; tests point them into temporary trees.
  std::string apparmor_profile_dir = std::string(kAppArmorProfileDir);
  std::span<const std::string_view> host_vulkan_loaders = kHostVulkanLoaders;
  HostDevicePaths host_devices;

  // Results of the steps, in the order they appear.
  manifest::LaunchManifest manifest;
  std::string bundle_dir;
  std::string real_home;
  std::optional<std::string> host_audio_dir;
  std::optional<CapsuleRootPair> capsule_roots;
  RunOptions options;
  std::vector<std::string> daemon_args;
  std::vector<std::string> daemon_command;
  SocketDirectoryWatch socket_watch;  // kept until the run ends: see its comment
  // From before a fresh start looks for a running instance until its start-up is over (the
  // supervision of a Flatpak session is no part of it).
  std::optional<SessionStartLock> start_lock;
  StartupGuard guard;
};

// Next: go on with the following step. Done: the run is complete (a one-shot mode ran).
enum class Flow { Next, Done };
using StepResult = Result<Flow>;

struct StartupStep {
  std::string_view name;
  StepResult (*run)(Startup&);
  bool answers_termination = false;  // it looks at a raised request itself: the supervisor
};

// The ordered start-up of runner mode.
std::span<const StartupStep> runner_startup_steps();

// Runs the steps in order. The first error ends the run; when the guard is armed for it (see
// StartupGuard) it stops what was started before the error text is returned. A raised
// termination request ends the run before the next step, the armed guard stopping what was
// started, except once the supervisor answers it: then the steps before the supervisor, and a
// failure of theirs that the request caused, are passed over.
Status run_startup(Startup& startup, std::span<const StartupStep> steps);

Status runner_mode_run(const ArgList& args, bool stop, const std::string& manifest_path, const ProcessEnv& env);

// The steps, each usable on its own.
StepResult step_read_manifest(Startup& s);
StepResult step_real_home(Startup& s);
StepResult step_host_audio_dir(Startup& s);
StepResult step_capsule_roots(Startup& s);
StepResult step_session_env(Startup& s);
StepResult step_stop(Startup& s);
StepResult step_ensure_extensions(Startup& s);
StepResult step_session_settings(Startup& s);
StepResult step_apparmor(Startup& s);
StepResult step_mode_flags(Startup& s);
StepResult step_deck(Startup& s);
StepResult step_run_options(Startup& s);
StepResult step_mobile_launcher_check(Startup& s);
// A second start of the session waits here until the first one's start-up is over.
StepResult step_session_start_lock(Startup& s);
StepResult step_daemon_command(Startup& s);
StepResult step_stop_replaced_release(Startup& s);
StepResult step_prepare_session_dirs(Startup& s);
StepResult step_desktop_hint_hygiene(Startup& s);
StepResult step_rotation_lock(Startup& s);
StepResult step_vulkan_staging(Startup& s);
StepResult step_desktop_entries(Startup& s);
// Starts the backend and arms the guard in the same step, so that no termination request can
// end the run between the two and leave the backend running.
StepResult step_start_backend(Startup& s);
StepResult step_arm_guard(Startup& s);
StepResult step_wait_for_sockets(Startup& s);
StepResult step_read_daemon_pid(Startup& s);
StepResult step_provision(Startup& s);
StepResult step_components(Startup& s);
StepResult step_target(Startup& s);
StepResult step_finish(Startup& s);

// SIGTERM and SIGINT, and in Flatpak mode SIGHUP too, only raise the process's termination
// request; the waits of every mode watch it (a child being waited for is ended), so a stop
// request never leaves the runner waiting on something that does not answer.
StepResult step_termination_signals(Startup& s);

// The Flatpak-mode steps (flatpak_steps.cpp); each does nothing outside Flatpak mode.
StepResult step_flatpak_adb_port(Startup& s);
StepResult step_flatpak_prerequisites(Startup& s);
// An instance of the same Flatpak already runs: the launch goes to it and the run ends.
StepResult step_existing_flatpak_instance(Startup& s);
StepResult step_flatpak_adb_port_file(Startup& s);
StepResult step_flatpak_supervise(Startup& s);

}  // namespace korvo::runner
