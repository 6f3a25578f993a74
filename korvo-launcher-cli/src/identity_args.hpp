#pragma once

// The device identity choice of identity-set and identity-set-app, and its descriptions.

#include <optional>
#include <string>
#include <string_view>

#include "args.hpp"
#include "korvo/protocol/identity.hpp"

namespace korvo::cli {

struct IdentityArgs {
  std::optional<protocol::DeviceIdentityProfile> profile;  // none: the platform default
  bool append_korvo_suffix = false;
};

Parsed<IdentityArgs> parse_identity_args(ArgCursor& args);

std::string describe_identity_profile(const protocol::DeviceIdentityProfile& profile);
std::string print_identity_settings(const protocol::LauncherDeviceIdentitySettings& settings);

}  // namespace korvo::cli
