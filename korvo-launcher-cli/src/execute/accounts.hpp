#pragma once

// The runtime's Android accounts.

#include <string>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/protocol/status.hpp"

namespace korvo::cli {

// "id={} name={} type={} owner={}" with "<none>" for no owner; no line feed.
std::string format_account_summary(const protocol::AccountSummary& account);

Status run_command(const command::Accounts&, const DaemonEndpoint& daemon);
// Prints its line once the daemon has acknowledged; it does not wait for the result.
Status run_command(const command::ReauthenticateAccount& command, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
