#pragma once

// An app's runtime permissions and app ops, read and set.

#include <string>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/protocol/permissions.hpp"

namespace korvo::cli {

// "{permission} {state}\n" and "{op} {mode}\n"; the record's package is not printed.
std::string permission_line(const protocol::PermissionRecord& record);
std::string app_op_line(const protocol::AppOpRecord& record);

Status run_command(const command::Permissions& command, const DaemonEndpoint& daemon);
Status run_command(const command::SetPermission& command, const DaemonEndpoint& daemon);
Status run_command(const command::AppOps& command, const DaemonEndpoint& daemon);
Status run_command(const command::SetAppOp& command, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
