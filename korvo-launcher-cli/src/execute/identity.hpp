#pragma once

// The Android device identity the runtime shows apps, globally and per app.

#include <optional>
#include <string>

#include "command.hpp"
#include "execute/answer.hpp"
#include "korvo/protocol/identity.hpp"

namespace korvo::cli {

// "{id}: {display name} (model={} device={})\n".
std::string predefined_profile_line(const protocol::PredefinedProfileInfo& info);
// "{package}: {profile} suffix={}\n", or the line saying the global profile applies.
std::string app_identity_line(const std::optional<protocol::AppDeviceIdentityOverride>& override_);

Status run_command(const command::IdentityListProfiles&, const DaemonEndpoint& daemon);
Status run_command(const command::IdentityShow&, const DaemonEndpoint& daemon);
Status run_command(const command::IdentityGetApp& command, const DaemonEndpoint& daemon);
// The changes print the whole identity settings the daemon answers with.
Status run_command(const command::IdentitySet& command, const DaemonEndpoint& daemon);
Status run_command(const command::IdentitySetApp& command, const DaemonEndpoint& daemon);
Status run_command(const command::IdentityClearApp& command, const DaemonEndpoint& daemon);

}  // namespace korvo::cli
