#include <fmt/format.h>

#include "app_launch/app_commands.hpp"
#include "app_launch/session_wait.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {

Status app_launch(const std::optional<StagedBundle>& bundle, std::string_view package_name,
                  const AppSurroundings& surroundings) {
  auto admin_socket = start_staged_stack(bundle, surroundings.clock);
  if (!admin_socket) return std::unexpected(std::move(admin_socket.error()));
  auto flag = surroundings.termination_flag();
  if (!flag) return std::unexpected(std::move(flag.error()));

  auto reply = transport::send_admin_request(*admin_socket,
                                             protocol::request::LaunchApp{.package_name = std::string(package_name)});
  if (!reply) return std::unexpected(std::move(reply.error()));
  auto* launched = reply->get_if<protocol::response::LaunchedRuntime>();
  if (launched == nullptr) {
    return fail(ErrorKind::InvalidData, fmt::format("unexpected admin payload: {}", protocol::text_form(*reply)));
  }
  print("launched {} pid={}\n", launched->value.package_name, launched->value.pid);
  return wait_for_app_session({.admin_socket = *admin_socket,
                               .package_name = launched->value.package_name,
                               .display_session_id = launched->value.display_session_id,
                               .poll_interval = std::chrono::seconds(1),
                               .termination = *flag},
                              surroundings.clock);
}

Status run_app_launch_command(std::string_view package_name) {
  return app_launch(staged_bundle_env(), package_name, {});
}

}  // namespace korvo::cli
