#include "main/startup.hpp"

#include <limits.h>
#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>

#include <fmt/format.h>

#include "backend/backend_start.hpp"
#include "backend/components.hpp"
#include "backend/launcher_cli.hpp"
#include "backend/stack_stop.hpp"
#include "extension_reconcile/provisioning.hpp"
#include "korvo/manifest/capsule_roots.hpp"
#include "korvo/manifest/environment.hpp"
#include "korvo/manifest/runner_values.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/termination.hpp"
#include "korvo/support/utf8.hpp"
#include "lomiri_hygiene/desktop_entries.hpp"
#include "lomiri_hygiene/desktop_hints.hpp"
#include "lomiri_hygiene/rotation_lock.hpp"
#include "post_start/capsule_launch.hpp"
#include "post_start/target_launch.hpp"
#include "process_registry/stack_processes.hpp"
#include "session/deck_session.hpp"
#include "session/directories.hpp"
#include "session/environment.hpp"

namespace korvo::runner {
namespace {

constexpr StepResult next() { return Flow::Next; }

StepResult failed(Error error) { return std::unexpected(std::move(error)); }

}  // namespace

void StartupGuard::release(const StopStack& stop, bool terminated) {
  if (copy_ && (terminated || on_failure_) && stop) stop(*copy_);
  copy_.reset();
}

// Reads, parses and places the manifest: its text from the path as given (a regular file of
// bounded size only), then the canonical path's directory as the bundle directory.
StepResult step_read_manifest(Startup& s) {
  auto parsed = manifest::read_launch_manifest_file(s.manifest_path);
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

// Before anything is looked up or signalled by the bundle root: one that holds every process
// is refused here, for a start and a stop alike.
StepResult step_bundle_root(Startup& s) {
  if (auto checked = check_bundle_root(s.manifest.remote_root); !checked) return failed(std::move(checked.error()));
  return next();
}

StepResult step_session_env(Startup& s) {
  if (auto set = manifest::manifest_env_set_capsule_real_home(s.manifest, s.real_home); !set) {
    return failed(std::move(set.error()));
  }
  manifest::manifest_env_pass_host_display(s.manifest, manifest::host_display_env_snapshot());
  return next();
}

StepResult step_termination_signals(Startup& s) {
  std::vector<std::pair<int, std::string_view>> signals = {{SIGTERM, "SIGTERM"}, {SIGINT, "SIGINT"}};
  if (s.env.flatpak_mode()) signals.emplace_back(SIGHUP, "SIGHUP");
  for (auto [signal, name] : signals) {
    if (auto caught = catch_termination_signal(signal); !caught) {
      return failed(caught.error().with_context(fmt::format("register {} handler", name)));
    }
  }
  watch_termination_request(&process_termination_request());
  s.termination = &process_termination_request().flag();
  return next();
}

StepResult step_stop(Startup& s) {
  if (!s.stop) return next();
  if (auto stopped = runner_stop_stack(s.manifest, {s.env, s.clock}); !stopped) return failed(std::move(stopped.error()));
  return Flow::Done;
}

StepResult step_ensure_extensions(Startup& s) {
  if (!runner_arg_ensure_extensions(s.args)) return next();
  if (auto ensured = runner_ensure_required_extensions(s.manifest, {s.env, s.clock}); !ensured) {
    return failed(std::move(ensured.error()));
  }
  return Flow::Done;
}

StepResult step_session_settings(Startup& s) {
  if (auto set = runner_session_settings_from_env(s.manifest, s.env); !set) return failed(std::move(set.error()));
  return next();
}

StepResult step_apparmor(Startup& s) {
  runtime_apparmor_export_profile(s.manifest.env, s.apparmor_profile_dir);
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

StepResult step_deck(Startup& s) {
  if (!s.options.deck) return next();
  if (auto ran = runner_run_deck_session(s.manifest, s.host_audio_dir, {s.env, s.clock}); !ran) {
    return failed(std::move(ran.error()));
  }
  return Flow::Done;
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

// Checked before anything is started, so a bundle without a mobile launcher leaves no stack
// running behind the error.
StepResult step_mobile_launcher_check(Startup& s) {
  if (s.options.mobile && !s.manifest.mobile_ui_binary) {
    return failed(Error(ErrorKind::InvalidInput, "--mobile requires a bundle with a mobile launcher (mobile_ui_binary)"));
  }
  return next();
}

StepResult step_session_start_lock(Startup& s) {
  auto lock = lock_session_start(process_registry_path(s.manifest), runner_bounds(s.env).work, s.clock);
  if (!lock) return failed(std::move(lock.error()));
  s.start_lock = std::move(*lock);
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

StepResult step_stop_replaced_release(Startup& s) {
  if (auto stopped = runner_stop_replaced_release(s.manifest, {s.env, s.clock}); !stopped) {
    return failed(std::move(stopped.error()));
  }
  return next();
}

StepResult step_prepare_session_dirs(Startup& s) {
  if (auto made = runner_prepare_session_dirs(s.manifest, s.env); !made) return failed(std::move(made.error()));
  return next();
}

StepResult step_desktop_hint_hygiene(Startup& s) {
  lomiri_terminate_stale_desktop_hint_holders(s.manifest, false, s.clock);
  return next();
}

StepResult step_rotation_lock(Startup& s) {
  lomiri_engage_rotation_lock(manifest::manifest_home_or_runtime_dir(s.manifest), s.manifest.env, s.env);
  return next();
}

StepResult step_vulkan_staging(Startup& s) {
  if (runner_should_stage_libvulkan_alias(s.manifest, s.env)) {
    LoaderAlias alias = vulkan_stage_libvulkan_alias(s.manifest.remote_root, s.host_vulkan_loaders);
    switch (alias.kind) {
      case LoaderAlias::Kind::Staged: log::info("staged libvulkan.so -> {} (NDK Vulkan loader alias)", alias.text); break;
      case LoaderAlias::Kind::NoHostLoader:
        log::warning("no host libvulkan.so.1 found; NDK Vulkan apps will see no GPU (host must provide the Vulkan loader)");
        break;
      case LoaderAlias::Kind::Failed: log::warn("could not stage libvulkan.so alias: {}", alias.text); break;
      case LoaderAlias::Kind::AlreadyPresent:
      case LoaderAlias::Kind::NoGuestLibDir: break;
    }
  }
  WindowLoaderDir window = vulkan_stage_window_loader_dir(
      s.manifest.remote_root, manifest::manifest_launcher_runtime_dir(s.manifest), s.manifest.env);
  switch (window.kind) {
    case WindowLoaderDir::Kind::Staged: {
      std::string dir = utf8_lossy(window.text);
      auto it = std::find_if(s.manifest.env.begin(), s.manifest.env.end(),
                             [](const manifest::EnvEntry& e) { return e.name == "KORVO_WINDOW_VULKAN_LOADER_DIR"; });
      if (it != s.manifest.env.end()) {
        it->value = dir;
      } else {
        env_list_push(s.manifest.env, "KORVO_WINDOW_VULKAN_LOADER_DIR", dir);
      }
      log::info("staged window-only Vulkan loader domain at {}", dir);
      break;
    }
    case WindowLoaderDir::Kind::LoaderMissing:
      log::warn("bundled window Vulkan loader is missing at {}; korvo-window may use CPU composition fallback",
                window.text);
      break;
    case WindowLoaderDir::Kind::Failed:
      log::warn("could not stage window Vulkan loader domain: {}; korvo-window may use CPU composition fallback",
                window.text);
      break;
    case WindowLoaderDir::Kind::NothingToStage: break;
  }
  return next();
}

StepResult step_desktop_entries(Startup& s) {
  StagedEntry hint = desktop_stage_window_hint_entry(s.manifest);
  if (hint.kind == StagedEntry::Kind::Written) log::info("staged window desktop hint entry {}", hint.text);
  if (hint.kind == StagedEntry::Kind::Failed) log::warn("could not stage window desktop hint entry: {}", hint.text);
  StagedEntry drawer = desktop_stage_launcher_drawer_entry(s.manifest);
  if (drawer.kind == StagedEntry::Kind::Written) log::info("staged launcher drawer entry {}", drawer.text);
  if (drawer.kind == StagedEntry::Kind::Failed) log::warn("could not stage launcher drawer entry: {}", drawer.text);
  return next();
}

StepResult step_start_backend(Startup& s) {
  auto started = runner_start_backend(s.manifest, s.daemon_command, {s.env, s.clock});
  // A systemd-run that the termination request ended may have started the unit already.
  if (started || started.error().kind == ErrorKind::Interrupted) (void)step_arm_guard(s);
  if (!started) return failed(std::move(started.error()));
  return next();
}

StepResult step_arm_guard(Startup& s) {
  s.guard.arm(s.manifest, s.env.flatpak_mode());
  return next();
}

StepResult step_wait_for_sockets(Startup& s) {
  ReadinessContext context{s.env, s.clock, s.termination, &s.socket_watch};
  for (const std::string& socket :
       {s.manifest.control_socket_path, launcher_protocol_socket_path(s.manifest.control_socket_path)}) {
    if (auto ready = runner_wait_for_control_socket(s.manifest, socket, context); !ready) {
      return failed(std::move(ready.error()));
    }
  }
  // From here a Flatpak-mode stack is the supervisor's: it stops it on a termination request.
  s.supervisor_answers_termination = s.env.flatpak_mode() && s.termination != nullptr;
  return next();
}

StepResult step_read_daemon_pid(Startup& s) {
  if (auto read = runner_read_daemon_pid(s.manifest, s.clock); !read) return failed(std::move(read.error()));
  return next();
}

StepResult step_provision(Startup& s) {
  if (auto provisioned = runner_provision_packages(s.manifest, {s.env, s.clock}); !provisioned) {
    return failed(std::move(provisioned.error()));
  }
  return next();
}

StepResult step_components(Startup& s) {
  const manifest::LaunchManifest& m = s.manifest;
  BackendContext context{s.env, s.clock};
  auto spawn = [&](const std::string& program, const std::vector<std::string>& args, std::string_view name) {
    return runner_spawn_component(program, args, m, name, context);
  };
  if (s.options.desktop) {
    if (auto started = spawn(m.shell_binary, {}, "launcher-shell"); !started) return failed(std::move(started.error()));
    if (auto started = spawn(m.apps_ui_binary, {}, "launcher-apps-ui"); !started) return failed(std::move(started.error()));
    log::line("desktop launcher started (shell + apps UI)");
    return next();
  }
  if (s.options.mobile) {
    // The bundle has a mobile launcher: checked before the stack was started.
    if (auto started = spawn(*m.mobile_ui_binary, runner_mobile_desktop_hint_args(m), "launcher-mobile-ui"); !started) {
      return failed(std::move(started.error()));
    }
    log::line("mobile launcher started");
    return next();
  }
  if (m.capsule && m.capsule->shell_enabled) {
    if (auto started = spawn(m.shell_binary, {}, "launcher-shell"); !started) return failed(std::move(started.error()));
    log::line("Capsule shell adapter started");
  }
  return next();
}

StepResult step_target(Startup& s) {
  const manifest::LaunchManifest& m = s.manifest;
  Status launched;
  if (s.options.desktop) {
    if (s.options.launch_package) launched = runner_launch_package_via_cli(m, *s.options.launch_package, s.env);
  } else if (s.options.mobile || s.options.no_app) {
    // The mobile launcher is the session; a --launch-package is not for it.
  } else if (m.capsule) {
    launched = runner_reconcile_capsule_and_launch_entry(m, s.options.headless, runner_bounds(s.env));
  } else if (launcher_cli_install_command(m)) {
    launched = runner_install_and_launch_target(m, s.options.headless, {s.env, s.clock});
  }
  if (!launched) return failed(std::move(launched.error()));
  return next();
}

StepResult step_finish(Startup& s) {
  s.guard.disarm();
  return Flow::Done;
}

std::span<const StartupStep> runner_startup_steps() {
  // The order of a runner-mode start. The steps of the Flatpak paths take their places between
  // these.
  static constexpr std::array steps = {
      // Preparation, for every start.
      StartupStep{"read manifest", step_read_manifest},
      StartupStep{"real home", step_real_home},
      StartupStep{"host audio runtime directory", step_host_audio_dir},
      StartupStep{"capsule roots", step_capsule_roots},
      StartupStep{"bundle root", step_bundle_root},
      StartupStep{"session environment", step_session_env},
      StartupStep{"termination signals", step_termination_signals},
      // One-shot modes.
      StartupStep{"stop", step_stop},
      StartupStep{"ensure extensions", step_ensure_extensions},
      StartupStep{"Flatpak ADB port", step_flatpak_adb_port},
      StartupStep{"session settings", step_session_settings},
      StartupStep{"AppArmor profile", step_apparmor},
      StartupStep{"Flatpak host prerequisites", step_flatpak_prerequisites},
      StartupStep{"mode flags", step_mode_flags},
      StartupStep{"Deck session", step_deck},
      StartupStep{"run options", step_run_options},
      StartupStep{"mobile launcher check", step_mobile_launcher_check},
      StartupStep{"session start lock", step_session_start_lock},
      StartupStep{"existing Flatpak instance", step_existing_flatpak_instance},
      // A fresh start.
      StartupStep{"daemon command line", step_daemon_command},
      StartupStep{"replaced release", step_stop_replaced_release},
      StartupStep{"session directories", step_prepare_session_dirs},
      StartupStep{"Flatpak ADB port file", step_flatpak_adb_port_file},
      StartupStep{"desktop-hint hygiene", step_desktop_hint_hygiene},
      StartupStep{"rotation lock", step_rotation_lock},
      StartupStep{"Vulkan loader staging", step_vulkan_staging},
      StartupStep{"desktop entries", step_desktop_entries},
      StartupStep{"backend start", step_start_backend},
      StartupStep{"daemon sockets", step_wait_for_sockets},
      StartupStep{"daemon pid", step_read_daemon_pid},
      StartupStep{"provisioning", step_provision},
      StartupStep{"components", step_components},
      StartupStep{"target", step_target},
      StartupStep{"Flatpak supervision", step_flatpak_supervise, true},
      StartupStep{"finish", step_finish},
  };
  return steps;
}

Status run_startup(Startup& startup, std::span<const StartupStep> steps) {
  for (const StartupStep& step : steps) {
    // A request that a step took in its stride (a tool it ran was ended, and it went on without
    // it) still ends the start here, before anything more is started; once the supervisor
    // answers it, nothing more is started either, and the supervisor stops what runs.
    if (termination_requested()) {
      if (!startup.supervisor_answers_termination) {
        startup.guard.release(startup.stop_stack, true);
        return fail(ErrorKind::Interrupted, fmt::format("termination requested before {}", step.name));
      }
      if (!step.answers_termination) continue;
    }
    auto flow = step.run(startup);
    if (!flow && flow.error().kind == ErrorKind::Interrupted && startup.supervisor_answers_termination &&
        !step.answers_termination && termination_requested()) {
      continue;  // the wait the request ended hands the run to the supervisor
    }
    if (!flow) {
      startup.guard.release(startup.stop_stack, termination_requested());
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
  startup.stop_stack = [&startup](const manifest::LaunchManifest& m) {
    watch_termination_request(nullptr);  // a requested termination must not cut the stop short
    (void)runner_stop_stack(m, {startup.env, startup.clock});  // a failed start's clean-up: warnings only
  };
  return run_startup(startup, runner_startup_steps());
}

}  // namespace korvo::runner
