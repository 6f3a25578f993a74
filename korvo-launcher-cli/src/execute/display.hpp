#pragma once

// The virtual display apps see (the default and per-app sizes) and an app's native ABI choice.

#include <string>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/protocol/display.hpp"

namespace korvo::cli {

Status run_command(const command::DisplayShow&, const DaemonEndpoint& daemon);
Status run_command(const command::DisplayEffective& command, const DaemonEndpoint& daemon);
// The three changes print the whole settings the daemon answers with.
Status run_command(const command::DisplaySetDefault& command, const DaemonEndpoint& daemon);
Status run_command(const command::DisplaySetApp& command, const DaemonEndpoint& daemon);
Status run_command(const command::DisplayClearApp& command, const DaemonEndpoint& daemon);
Status run_command(const command::AbiGetApp& command, const DaemonEndpoint& daemon);
// The ABI changes print what was asked for, not what the answer holds.
Status run_command(const command::AbiSetApp& command, const DaemonEndpoint& daemon);
Status run_command(const command::AbiClearApp& command, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
