#include "executor.hpp"

#include <fmt/format.h>

#include <type_traits>

#include "daemon_start.hpp"
#include "execute/families.hpp"
#include "grammar.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/log.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;

Status unexpected_payload(const p::AdminResponsePayload& payload) {
  return fail(ErrorKind::InvalidData, fmt::format("unexpected admin payload: {}", p::text_form(payload)));
}

Status run_status(const std::string& admin_socket) {
  auto reply = transport::send_admin_request(admin_socket, p::request::GetStatusSummary{});
  if (!reply) return std::unexpected(reply.error());
  auto* summary = reply->get_if<p::response::StatusSummary>();
  if (summary == nullptr) return unexpected_payload(*reply);
  print("daemon pid={} installed_apps={} running_apps={}\n", summary->value.daemon_pid,
        summary->value.installed_app_count, summary->value.running_app_count);
  return {};
}

Status run_shutdown(const std::string& admin_socket) {
  auto reply = transport::send_admin_request(admin_socket, p::request::Shutdown{});
  if (!reply) return std::unexpected(reply.error());
  if (!reply->holds_alternative<p::response::Ack>()) return unexpected_payload(*reply);
  return {};
}

template <class C, class... Of>
inline constexpr bool is_one_of = (std::is_same_v<C, Of> || ...);

template <class C>
inline constexpr bool is_controls_command =
    is_one_of<C, command::ControlsList, command::ControlsShow, command::ControlsCreate, command::ControlsSave,
              command::ControlsImport, command::ControlsExport, command::ControlsValidate, command::ControlsDelete,
              command::ControlsAssignments, command::ControlsAssign, command::ControlsClear, command::ControlsEdit>;
template <class C>
inline constexpr bool is_synthetic_gamepads_command =
    is_one_of<C, command::SyntheticGamepadsSet, command::SyntheticGamepadsButton, command::SyntheticGamepadsAxes,
              command::SyntheticGamepadsState, command::SyntheticGamepadsClearRumble>;
template <class C>
inline constexpr bool is_graphics_command =
    is_one_of<C, command::GraphicsListProfiles, command::GraphicsShow, command::GraphicsSetApp,
              command::GraphicsClearApp, command::GraphicsSetGlobal, command::GraphicsSetGlobalResolution,
              command::GraphicsSetAppResolution>;
template <class C>
inline constexpr bool is_extensions_command = is_one_of<C, command::ExtensionsList, command::ExtensionsInstall,
                                                        command::ExtensionsSetLive, command::ExtensionsUninstall>;

bool is_app_flow(const CliCommand& command) {
  return std::holds_alternative<command::AppLaunch>(command) || std::holds_alternative<command::AppEntry>(command) ||
         std::holds_alternative<command::AppLauncherUi>(command);
}

}  // namespace

Status run_daemon_command(const CliCommand& command, const std::string& admin_socket) {
  if (std::holds_alternative<command::Status>(command)) return run_status(admin_socket);
  if (std::holds_alternative<command::Shutdown>(command)) return run_shutdown(admin_socket);
  const DaemonEndpoint daemon{admin_socket};
  return std::visit(
      [&]<class C>(const C& chosen) -> Status {
        if constexpr (is_controls_command<C>) {
          return execute_controls_command(command, daemon);
        } else if constexpr (is_synthetic_gamepads_command<C>) {
          return execute_synthetic_gamepads_command(command, daemon);
        } else if constexpr (is_graphics_command<C>) {
          return execute_graphics_command(command, daemon);
        } else if constexpr (std::is_same_v<C, command::Performance>) {
          return execute_performance_command(chosen.command, daemon);
        } else if constexpr (is_extensions_command<C>) {
          return run_command(chosen, daemon);
        } else {
          // The reports of the other commands come with their own families.
          return fail("this command is not available in this build of korvo");
        }
      },
      command);
}

Status execute_command(std::vector<std::string> args) {
  ArgCursor cursor(std::move(args));
  auto command = parse_command_line(cursor);
  if (!command) return fail(std::move(command.error()));
  if (is_app_flow(*command)) return fail("app commands are not available in this build of korvo");

  auto paths = transport::resolve_launcher_paths();
  if (!paths) return std::unexpected(paths.error());

  if (std::holds_alternative<command::Start>(*command)) {
    if (auto st = ensure_daemon_running(*paths); !st) return st;
    write_stdout_lines("daemon is running\n");
    return {};
  }
  auto admin_socket = transport::discover_admin_endpoint(paths->bootstrap_socket);
  if (!admin_socket) {
    if (std::holds_alternative<command::Shutdown>(*command) && transport::is_daemon_unreachable_error(admin_socket.error())) {
      log::info("launcher daemon is not running (nothing listens at {}); nothing to shut down",
                paths->bootstrap_socket);
      return {};
    }
    return std::unexpected(admin_socket.error());
  }
  return run_daemon_command(*command, *admin_socket);
}

}  // namespace korvo::cli
