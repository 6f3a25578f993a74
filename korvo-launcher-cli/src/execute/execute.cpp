#include "execute/execute.hpp"

#include <fmt/format.h>

#include <cstdlib>
#include <type_traits>

#include "app_launch/app_commands.hpp"
#include "args.hpp"
#include "daemon_start.hpp"
#include "execute/accounts.hpp"
#include "execute/apps.hpp"
#include "execute/display.hpp"
#include "execute/extensions.hpp"
#include "execute/controls.hpp"
#include "execute/graphics.hpp"
#include "execute/identity.hpp"
#include "execute/logs.hpp"
#include "execute/permissions.hpp"
#include "execute/status.hpp"
#include "execute/stores.hpp"
#include "execute/synthetic_gamepads.hpp"
#include "grammar.hpp"
#include "performance/execute.hpp"
#include "korvo/error_tracking/error_tracking.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/log.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "korvo/transport/runtime_dir.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {

namespace {

// The flows that start or enter a stack themselves, before any runtime directory is chosen.
std::optional<Status> run_app_flow(const CliCommand& command) {
  if (const auto* launch = std::get_if<command::AppLaunch>(&command))
    return run_app_launch_command(launch->package_name);
  if (const auto* entry = std::get_if<command::AppEntry>(&command)) return run_app_entry_command(entry->headless);
  if (std::holds_alternative<command::AppLauncherUi>(command)) return run_launcher_ui_command();
  return std::nullopt;
}

// KORVO_LAUNCHER_RUNTIME_DIR (any value, even empty) or else the ordinary choice, unless this
// program runs from a staged bundle that names a runtime directory. That one is not created, but
// it is checked as any other when it exists.
Result<transport::LauncherPaths> command_launcher_paths() {
  const bool override_present = std::getenv("KORVO_LAUNCHER_RUNTIME_DIR") != nullptr;
  if (auto staged = staged_launcher_runtime_dir(override_present)) {
    auto paths = transport::launcher_paths(*staged);
    if (!paths) return paths;
    if (auto checked = check_existing_private_runtime_dir(paths->runtime_dir); !checked) {
      return std::unexpected(checked.error());
    }
    return paths;
  }
  return transport::resolve_launcher_paths();
}

}  // namespace

Status execute_command(std::vector<std::string> args) {
  ArgCursor cursor(std::move(args));
  auto command = parse_command_line(cursor);
  if (!command) return fail(std::move(command.error()));
  if (auto flow = run_app_flow(*command)) return std::move(*flow);

  auto paths = command_launcher_paths();
  if (!paths) return std::unexpected(std::move(paths.error()));

  if (std::holds_alternative<command::Start>(*command)) {
    if (auto running = ensure_daemon_running(*paths); !running) return running;
    write_stdout_lines("daemon is running\n");
    return {};
  }

  auto admin_socket = transport::discover_admin_endpoint(paths->bootstrap_socket);
  if (!admin_socket) {
    if (std::holds_alternative<command::Shutdown>(*command) &&
        transport::is_daemon_unreachable_error(admin_socket.error())) {
      log::info("launcher daemon is not running (nothing listens at {}); nothing to shut down", paths->bootstrap_socket);
      return {};
    }
    return std::unexpected(std::move(admin_socket.error()));
  }
  return run_daemon_command(*command, DaemonEndpoint{std::move(*admin_socket)});
}

Status run_daemon_command(const CliCommand& command, const DaemonEndpoint& daemon) {
  return std::visit(
      [&](const auto& chosen) -> Status {
        if constexpr (requires { run_command(chosen, daemon); }) {
          return run_command(chosen, daemon);
        } else {
          using Chosen = std::decay_t<decltype(chosen)>;
          static_assert(std::is_same_v<Chosen, command::Start> || std::is_same_v<Chosen, command::AppLaunch> ||
                            std::is_same_v<Chosen, command::AppEntry> || std::is_same_v<Chosen, command::AppLauncherUi>,
                        "a daemon command without a run_command overload");
          fatal_internal_error("the app flows and start are answered before the daemon is reached");
        }
      },
      command);
}

}  // namespace korvo::cli
