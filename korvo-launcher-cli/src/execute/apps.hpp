#pragma once

// Installed and running apps: list, install, launch, stop, uninstall, clear data, and the
// daemon's package cache.

#include <string>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/requests.hpp"

namespace korvo::cli {

// "{package}{abi note}\n".
std::string installed_app_line(const protocol::AppSummary& app);
// The request of `launch`: texts as typed, no sinks sent as absent rather than empty.
protocol::request::LaunchApp launch_request(const command::Launch& launch);

Status run_command(const command::ListInstalled&, const DaemonEndpoint& daemon);
Status run_command(const command::ListRunning&, const DaemonEndpoint& daemon);
Status run_command(const command::Install& install, const DaemonEndpoint& daemon);
Status run_command(const command::Launch& launch, const DaemonEndpoint& daemon);
// These four take any answer that is not a failure.
Status run_command(const command::Stop& stop, const DaemonEndpoint& daemon);
Status run_command(const command::Uninstall& uninstall, const DaemonEndpoint& daemon);
Status run_command(const command::ClearData& clear, const DaemonEndpoint& daemon);
Status run_command(const command::PackageCacheRefresh& refresh, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
