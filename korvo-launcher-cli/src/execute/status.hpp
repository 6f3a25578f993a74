#pragma once

// The daemon's own commands: status (also korvo with no words), health and shutdown. start is
// the frame's, since it runs before any endpoint is known.

#include <string>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/protocol/status.hpp"

namespace korvo::cli {

// "daemon pid={} installed_apps={} running_apps={}\n".
std::string status_report(const protocol::DaemonStatusSummary& status);
// One "name=true|false" line per check in a fixed order, docker only when probed, then every
// failure reason.
std::string health_report(const protocol::DeploymentReadinessProbe& probe);

Status run_command(const command::Status&, const DaemonEndpoint& daemon);
// Fails with "deployment is not ready" after the report when the probe is not ready.
Status run_command(const command::Health&, const DaemonEndpoint& daemon);
Status run_command(const command::Shutdown&, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
