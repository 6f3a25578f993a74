#include "execute/permissions.hpp"

#include <fmt/format.h>

#include "setting_args.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {

namespace request = protocol::request;
namespace response = protocol::response;

std::string permission_line(const protocol::PermissionRecord& record) {
  return fmt::format("{} {}\n", shown(record.permission_name), permission_state_word(record.state));
}

std::string app_op_line(const protocol::AppOpRecord& record) {
  return fmt::format("{} {}\n", shown(record.op_name), app_op_mode_word(record.mode));
}

Status run_command(const command::Permissions& command, const DaemonEndpoint& daemon) {
  return print_each<response::Permissions>(daemon, request::GetPermissions{command.package_name}, permission_line);
}

Status run_command(const command::SetPermission& command, const DaemonEndpoint& daemon) {
  return request_ignoring_reply(daemon,
                                request::SetPermission{command.package_name, command.permission_name, command.state});
}

Status run_command(const command::AppOps& command, const DaemonEndpoint& daemon) {
  return print_each<response::AppOps>(daemon, request::GetAppOps{command.package_name}, app_op_line);
}

Status run_command(const command::SetAppOp& command, const DaemonEndpoint& daemon) {
  return request_ignoring_reply(daemon, request::SetAppOp{command.package_name, command.op_name, command.mode});
}

}  // namespace korvo::cli
