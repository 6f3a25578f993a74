/*
 * Launches one installed app through the staged stack, or through the ordinary daemon when there
 * is no bundle, and stays in the foreground until its session ends.
 */
#include "app_launch/app_commands.hpp"
#include "app_launch/session_wait.hpp"
#include "execute/answer.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {

Status app_launch(const std::optional<StagedBundle>& bundle, std::string_view package_name,
                  const AppSurroundings& surroundings) {
  auto admin_socket = start_staged_stack(bundle, surroundings.clock);
  if (!admin_socket) return std::unexpected(std::move(admin_socket.error()));
  // Caught before the launch is requested, so a signal during the request is kept for the wait to
  // answer.
  auto flag = surroundings.termination_flag();
  if (!flag) return std::unexpected(std::move(flag.error()));

  auto launched = request_value<protocol::response::LaunchedRuntime>(
      DaemonEndpoint{*admin_socket}, protocol::request::LaunchApp{.package_name = std::string(package_name)});
  if (!launched) return std::unexpected(std::move(launched.error()));
  print("launched {} pid={}\n", shown(launched->package_name), launched->pid);
  // The wait below can block for a long time, and the line would otherwise sit in the buffer.
  flush_stdout();
  return wait_for_app_session({.admin_socket = *admin_socket,
                               .package_name = launched->package_name,
                               .display_session_id = launched->display_session_id,
                               .poll_interval = std::chrono::seconds(1),
                               .termination = *flag},
                              surroundings.clock);
}

Status run_app_launch_command(std::string_view package_name) {
  return app_launch(staged_bundle_env(), package_name, {});
}

}  // namespace korvo::cli
