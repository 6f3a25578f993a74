#pragma once

// The device identity pages' rules without Qt: the profile ids the pages speak, the choice of one
// scope (all apps, or one package) in the daemon's settings, what a page shows of it, and what a
// choice on a page sends.

#include <optional>
#include <string>
#include <string_view>

#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/requests.hpp"

namespace korvo::launcher {

// "platform-default" (no profile), "default", "host", a preset's id or "custom".
std::string device_identity_profile_id(const std::optional<protocol::DeviceIdentityProfile>& profile);

// The choice of one scope: the global one without a package, else the package's own override
// (none: no profile and no suffix).
struct DeviceIdentitySelection {
  std::optional<protocol::DeviceIdentityProfile> profile;
  bool append_korvo_suffix = false;
  friend bool operator==(const DeviceIdentitySelection&, const DeviceIdentitySelection&) = default;
};
DeviceIdentitySelection device_identity_selection(const protocol::LauncherDeviceIdentitySettings& settings,
                                                  const std::optional<std::string>& package);

// What one page shows of a scope: the profile's id, the suffix, and a custom profile's fields
// with blanks taken away (every field absent for any other choice).
struct DeviceIdentityView {
  std::string selected_id = "platform-default";
  bool append_korvo_suffix = false;
  protocol::DeviceIdentityOverride fields;
  friend bool operator==(const DeviceIdentityView&, const DeviceIdentityView&) = default;
};
DeviceIdentityView device_identity_view(const protocol::LauncherDeviceIdentitySettings& settings,
                                        const std::optional<std::string>& package);

// The custom form's four texts as typed, each present even when empty; the other fields absent.
protocol::DeviceIdentityOverride custom_identity_from_form(std::string model, std::string manufacturer,
                                                           std::string brand, std::string device);

// A choice on a page: the profile the id names, with the scope's stored suffix (a choice never
// changes the suffix). None when there is nothing to send: "custom", whose values come from the
// custom form, and any id outside the page's table.
struct DeviceIdentityChoice {
  std::optional<protocol::DeviceIdentityProfile> profile;
  bool append_korvo_suffix = false;
  friend bool operator==(const DeviceIdentityChoice&, const DeviceIdentityChoice&) = default;
};
std::optional<DeviceIdentityChoice> prepare_device_identity_request(
    const protocol::LauncherDeviceIdentitySettings& settings, const std::optional<std::string>& package,
    std::string_view profile_id);

// One change for the daemon. Without a package it sets the global profile (none: the platform
// default); with one, it sets the package's profile, or with no profile clears the package's own
// so that the app follows the global one.
struct DeviceIdentityRequest {
  std::optional<std::string> package_name;
  std::optional<protocol::DeviceIdentityProfile> profile;
  bool append_korvo_suffix = false;
};
protocol::AdminRequestPayload device_identity_request_payload(DeviceIdentityRequest request);

}  // namespace korvo::launcher
