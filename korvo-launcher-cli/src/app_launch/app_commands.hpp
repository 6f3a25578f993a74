#pragma once

// The `app` commands: launch an installed app, enter a Capsule product, open the launcher UI,
// each from the staged bundle around this korvo.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app_launch/session_wait.hpp"
#include "app_launch/staged_bundle.hpp"
#include "korvo/manifest/env_list.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/wait_clock.hpp"

namespace korvo::cli {

// What the commands take from the process, so that tests can give their own.
struct AppSurroundings {
  WaitClock clock = WaitClock::system();
  std::function<Result<const std::atomic<bool>*>()> termination_flag = install_termination_signal_handlers;
};

Status run_app_launch_command(std::string_view package_name);
Status app_launch(const std::optional<StagedBundle>& bundle, std::string_view package_name,
                  const AppSurroundings& surroundings);

Status run_app_entry_command(bool headless);
Status app_entry(const std::optional<StagedBundle>& bundle, bool headless, const AppSurroundings& surroundings);
// The file's SHA-256, as 64 lowercase hexadecimal digits, is exactly `expected`.
Status verify_managed_capsule_input(const std::string& path, std::string_view expected);

// Returns only on failure: on success the process has become the launcher UI.
Status run_launcher_ui_command();
// The program: launcher_ui_binary, else mobile_ui_binary, else the bundle's mobile UI.
std::string launcher_ui_program(const StagedBundle& bundle);
// The desktop entry the launcher window belongs to: korvo-launcher.desktop or APP_ID's entry in
// the applications directory, else the explicit hint; none for an empty manifest env.
std::optional<std::string> launcher_ui_desktop_hint(const manifest::EnvList& env,
                                                    std::optional<std::string_view> app_id);

}  // namespace korvo::cli
