#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/readiness.hpp"
#include "base/bounds.hpp"
#include "base/process_env.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// Without "--audio-adapter-binary" the list is returned as it is. A session that is not headless
// plays through the audio adapter, so "--null-audio" is dropped.
std::vector<std::string> daemon_args_without_null_audio(const std::vector<std::string>& args, bool headless);

// Replaces every "--audio-adapter-host-runtime-dir" pair by one naming `host_audio_dir`, at the
// end (none when there is no directory); only for a daemon that runs the audio adapter.
std::vector<std::string> audio_adapter_args(const std::vector<std::string>& args,
                                            const std::optional<std::string>& host_audio_dir);

std::vector<std::string> daemon_command_line(const manifest::LaunchManifest& manifest,
                                             const std::vector<std::string>& args);

// Starts the daemon through the log sink: as a transient user unit when the runner must escape
// its application scope, else (or when systemd-run fails) detached under setsid. It does not
// wait for the daemon; the detached process is recorded at once (a unit's daemon is recorded from
// its pid file, and the unit stopped by name).
Status runner_start_backend(const manifest::LaunchManifest& manifest, const std::vector<std::string>& command,
                            const BackendContext& context);
// The same with a decision already made (tests hand in each row of the decision table).
Status runner_start_backend(const manifest::LaunchManifest& manifest, const std::vector<std::string>& command,
                            const BackendContext& context, std::optional<struct EscapeDecision> decision);

// Runs a command with the session environment and standard input from /dev/null for at most
// `bound`, capturing both output streams whatever the status; only a program that cannot be
// started or does not end in time is an error (bounded_run_error).
Result<CapturedOutput> runner_run_captured(const std::vector<std::string>& command,
                                           const manifest::EnvList& session_env, const ProcessEnv& env,
                                           std::chrono::milliseconds bound);
// The same, while `watch` shows the command's work going on (the request's bound: none).
Result<CapturedOutput> runner_run_captured(const std::vector<std::string>& command,
                                           const manifest::EnvList& session_env, const ProcessEnv& env,
                                           const ProgressWatch& watch);

// Runs a command as above; its standard output on success, else the error above or "{} exited
// {}: {}" with its standard error.
Result<std::string> runner_run_command_checked(const std::vector<std::string>& command,
                                               const manifest::EnvList& session_env, const ProcessEnv& env,
                                               std::chrono::milliseconds bound);

// The first KORVO_REMOTE_PROFILE of the session environment that is not blank, else "remote".
std::string remote_profile_from_env(const manifest::LaunchManifest& manifest);

}  // namespace korvo::runner
