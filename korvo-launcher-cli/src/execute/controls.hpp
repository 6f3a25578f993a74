#pragma once

// `korvo controls`: the daemon's input profiles and their assignment to apps. Each subcommand
// reads or writes at most one file and makes one round trip.

#include "command.hpp"
#include "execute/answer.hpp"

namespace korvo::cli {

Status run_command(const command::ControlsList&, const DaemonEndpoint& daemon);
Status run_command(const command::ControlsShow& c, const DaemonEndpoint& daemon);
// Create, save and import print the profile the daemon answers with.
Status run_command(const command::ControlsCreate& c, const DaemonEndpoint& daemon);
Status run_command(const command::ControlsSave& c, const DaemonEndpoint& daemon);
Status run_command(const command::ControlsImport& c, const DaemonEndpoint& daemon);
Status run_command(const command::ControlsExport& c, const DaemonEndpoint& daemon);
Status run_command(const command::ControlsValidate& c, const DaemonEndpoint& daemon);
Status run_command(const command::ControlsDelete& c, const DaemonEndpoint& daemon);
// Assignments, assign and clear print the assignment table the daemon answers with.
Status run_command(const command::ControlsAssignments&, const DaemonEndpoint& daemon);
Status run_command(const command::ControlsAssign& c, const DaemonEndpoint& daemon);
Status run_command(const command::ControlsClear& c, const DaemonEndpoint& daemon);
Status run_command(const command::ControlsEdit& c, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
