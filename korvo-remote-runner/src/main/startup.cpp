#include "main/startup.hpp"

#include <limits.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include <fmt/format.h>

#include "backend/backend_start.hpp"
#include "korvo/manifest/capsule_roots.hpp"
#include "korvo/manifest/environment.hpp"
#include "korvo/manifest/runner_values.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "session/directories.hpp"

namespace korvo::runner {
namespace {

constexpr StepResult next() { return Flow::Next; }

StepResult failed(Error error) { return std::unexpected(std::move(error)); }

}  // namespace

void StartupGuard::release(const StopStack& stop) {
  if (copy_ && stop) stop(*copy_);
  copy_.reset();
}

std::optional<manifest::LaunchManifest> runner_config_clone_for_flatpak(const manifest::LaunchManifest& manifest,
                                                                        const ProcessEnv& env) {
  if (!env.flatpak_mode()) return std::nullopt;
  return manifest;
}

// Reads, parses and places the manifest: its text from the path as given, then the canonical
// path's directory as the bundle directory.
StepResult step_read_manifest(Startup& s) {
  auto text = read_file_utf8(s.manifest_path);
  if (!text) return failed(text.error().with_context("read manifest"));
  auto parsed = manifest::read_launch_manifest(*text);
  if (!parsed) return failed(std::move(parsed.error()));
  s.manifest = std::move(*parsed);
  std::unique_ptr<char, decltype(&::free)> canonical(::realpath(s.manifest_path.c_str(), nullptr), &::free);
  if (!canonical) return failed(Error::from_errno(errno, "resolve manifest path"));
  auto dir = path_parent(canonical.get());
  if (!dir) return failed(Error(ErrorKind::InvalidInput, "manifest path has no parent directory"));
  s.bundle_dir = std::string(*dir);
  return next();
}

StepResult step_real_home(Startup& s) {
  auto home = runner_real_home(s.env);
  if (!home) return failed(std::move(home.error()));
  s.real_home = std::move(*home);
  return next();
}

StepResult step_host_audio_dir(Startup& s) {
  s.host_audio_dir = manifest::host_audio_runtime_dir(s.env.get("KORVO_HOST_AUDIO_RUNTIME_DIR"),
                                                      s.env.get("XDG_RUNTIME_DIR"),
                                                      fmt::format("/run/user/{}", s.env.uid()));
  return next();
}

StepResult step_capsule_roots(Startup& s) {
  auto roots = runner_capsule_roots_from_env(s.env);
  if (!roots) return failed(std::move(roots.error()));
  s.capsule_roots = *roots;
  Status expanded =
      s.capsule_roots
          ? manifest::manifest_expand_path_tokens(s.manifest, s.bundle_dir, s.capsule_roots->state_root,
                                                  s.capsule_roots->runtime_root, s.real_home)
          : manifest::manifest_resolve_default_capsule_roots(s.manifest, s.bundle_dir, s.real_home,
                                                             s.env.get("XDG_RUNTIME_DIR"));
  if (!expanded) return failed(std::move(expanded.error()));
  return next();
}

StepResult step_session_env(Startup& s) {
  if (auto set = manifest::manifest_env_set_capsule_real_home(s.manifest, s.real_home); !set) {
    return failed(std::move(set.error()));
  }
  manifest::manifest_env_pass_host_display(s.manifest, manifest::host_display_env_snapshot());
  return next();
}

StepResult step_session_settings(Startup& s) {
  if (auto set = runner_session_settings_from_env(s.manifest, s.env); !set) return failed(std::move(set.error()));
  return next();
}

StepResult step_mode_flags(Startup& s) {
  s.options.desktop = runner_arg_desktop(s.args);
  s.options.mobile = runner_arg_mobile(s.args);
  s.options.deck = runner_arg_deck(s.args);
  if (int(s.options.desktop) + int(s.options.mobile) + int(s.options.deck) > 1) {
    return failed(Error(ErrorKind::InvalidInput, "--desktop, --mobile, and --deck are mutually exclusive"));
  }
  return next();
}

StepResult step_run_options(Startup& s) {
  RunOptions& o = s.options;
  if (o.desktop || o.mobile) {
    o.no_app = true;  // the launchers are the session; no target application
    o.headless = false;
  } else {
    o.no_app = runner_arg_no_app(s.args);
    bool windowed = runner_arg_windowed(s.args);
    o.headless = (windowed || runner_arg_headless(s.args)) ? !windowed : s.manifest.headless;
  }
  o.graphics_backend = runner_arg_value(s.args, "--graphics-backend");
  o.launch_package = runner_arg_value(s.args, "--launch-package");
  return next();
}

StepResult step_daemon_command(Startup& s) {
  std::vector<std::string> args =
      s.options.graphics_backend
          ? manifest::daemon_args_with_graphics_backend(s.manifest.daemon_args, s.manifest.graphics_backend,
                                                        *s.options.graphics_backend)
          : s.manifest.daemon_args;
  args = audio_adapter_args(daemon_args_without_null_audio(args, s.options.headless), s.host_audio_dir);
  auto forwarded = std::find(args.begin(), args.end(), "--audio-adapter-host-runtime-dir");
  if (forwarded != args.end() && forwarded + 1 != args.end()) {
    log::info("host audio runtime forwarded as {}", s.host_audio_dir.value_or("<none>"));
  }
  s.daemon_command = daemon_command_line(s.manifest, args);
  s.daemon_args = std::move(args);
  return next();
}

StepResult step_prepare_session_dirs(Startup& s) {
  if (auto made = runner_prepare_session_dirs(s.manifest, s.env); !made) return failed(std::move(made.error()));
  return next();
}

StepResult step_start_backend(Startup& s) {
  if (auto started = runner_start_backend(s.manifest, s.daemon_command, {s.env, s.clock}); !started) {
    return failed(std::move(started.error()));
  }
  return next();
}

StepResult step_arm_guard(Startup& s) {
  s.guard.arm(runner_config_clone_for_flatpak(s.manifest, s.env));
  return next();
}

StepResult step_wait_for_sockets(Startup& s) {
  ReadinessContext context{s.env, s.clock, s.termination};
  for (const std::string& socket :
       {s.manifest.control_socket_path, launcher_protocol_socket_path(s.manifest.control_socket_path)}) {
    if (auto ready = runner_wait_for_control_socket(s.manifest, socket, context); !ready) {
      return failed(std::move(ready.error()));
    }
  }
  return next();
}

StepResult step_read_daemon_pid(Startup& s) {
  if (auto read = runner_read_daemon_pid(s.manifest, s.clock); !read) return failed(std::move(read.error()));
  return next();
}

StepResult step_finish(Startup& s) {
  s.guard.disarm();
  return Flow::Done;
}

std::span<const StartupStep> runner_startup_steps() {
  // The order of a runner-mode start. Steps of the stop, extension, Deck, Flatpak, provisioning,
  // host-staging and target-launch paths take their places between these.
  static constexpr std::array steps = {
      // Preparation, for every start.
      StartupStep{"read manifest", step_read_manifest},
      StartupStep{"real home", step_real_home},
      StartupStep{"host audio runtime directory", step_host_audio_dir},
      StartupStep{"capsule roots", step_capsule_roots},
      StartupStep{"session environment", step_session_env},
      // Here: Flatpak signal handlers; the stop and ensure-extensions one-shot modes.
      StartupStep{"session settings", step_session_settings},
      // Here: AppArmor profile, Flatpak host prerequisites.
      StartupStep{"mode flags", step_mode_flags},
      // Here: the Deck session.
      StartupStep{"run options", step_run_options},
      // Here: an already running Flatpak instance.
      StartupStep{"daemon command line", step_daemon_command},
      // Here: stopping a replaced release.
      StartupStep{"session directories", step_prepare_session_dirs},
      // Here: ADB port file, desktop-hint hygiene, rotation lock, Vulkan staging, desktop entries.
      StartupStep{"backend start", step_start_backend},
      StartupStep{"start-up guard", step_arm_guard},
      StartupStep{"daemon sockets", step_wait_for_sockets},
      StartupStep{"daemon pid", step_read_daemon_pid},
      // Here: provisioning, components and target by mode, Flatpak supervision.
      StartupStep{"finish", step_finish},
  };
  return steps;
}

Status run_startup(Startup& startup, std::span<const StartupStep> steps) {
  for (const StartupStep& step : steps) {
    auto flow = step.run(startup);
    if (!flow) {
      startup.guard.release(startup.stop_stack);
      return std::unexpected(std::move(flow.error()));
    }
    if (*flow == Flow::Done) break;
  }
  startup.guard.disarm();
  return {};
}

Status runner_mode_run(const ArgList& args, bool stop, const std::string& manifest_path, const ProcessEnv& env) {
  Startup startup;
  startup.args = args;
  startup.stop = stop;
  startup.manifest_path = manifest_path;
  startup.env = env;
  return run_startup(startup, runner_startup_steps());
}

}  // namespace korvo::runner
