#include "device_identity.hpp"

#include <utility>

#include "korvo/protocol/identity_values.hpp"

namespace korvo::launcher {

namespace p = protocol;
namespace identity = p::device_identity;
namespace req = p::request;

std::string device_identity_profile_id(const std::optional<p::DeviceIdentityProfile>& profile) {
  if (!profile) return "platform-default";
  struct Id {
    std::string operator()(const identity::Default&) const { return "default"; }
    std::string operator()(const identity::Predefined& preset) const {
      return std::string(p::identity_preset_id(preset.value));
    }
    std::string operator()(const identity::Custom&) const { return "custom"; }
    std::string operator()(const identity::HostAndroid&) const { return "host"; }
  };
  return std::visit(Id{}, *profile);
}

DeviceIdentitySelection device_identity_selection(const p::LauncherDeviceIdentitySettings& settings,
                                                  const std::optional<std::string>& package) {
  if (!package) return {settings.global_profile, settings.global_append_korvo_suffix};
  for (const p::AppDeviceIdentityOverride& app : settings.app_overrides)
    if (app.package_name == *package) return {app.profile, app.append_korvo_suffix};
  return {};
}

DeviceIdentityView device_identity_view(const p::LauncherDeviceIdentitySettings& settings,
                                        const std::optional<std::string>& package) {
  DeviceIdentitySelection selection = device_identity_selection(settings, package);
  DeviceIdentityView view{.selected_id = device_identity_profile_id(selection.profile),
                          .append_korvo_suffix = selection.append_korvo_suffix,
                          .fields = {}};
  if (const auto* custom = selection.profile ? std::get_if<identity::Custom>(&*selection.profile) : nullptr)
    view.fields = p::resolve_identity_override_fields(custom->value);
  return view;
}

p::DeviceIdentityOverride custom_identity_from_form(std::string model, std::string manufacturer, std::string brand,
                                                    std::string device) {
  p::DeviceIdentityOverride fields;
  fields.model = std::move(model);
  fields.manufacturer = std::move(manufacturer);
  fields.brand = std::move(brand);
  fields.device = std::move(device);
  return fields;
}

std::optional<DeviceIdentityChoice> prepare_device_identity_request(const p::LauncherDeviceIdentitySettings& settings,
                                                                    const std::optional<std::string>& package,
                                                                    std::string_view profile_id) {
  std::optional<p::DeviceIdentityProfile> profile;
  if (profile_id == "host") {
    profile = identity::HostAndroid{};
  } else if (profile_id == "default") {
    profile = identity::Default{};
  } else if (profile_id == "platform-default") {
    profile = std::nullopt;
  } else if (auto preset = p::parse_identity_preset_name(profile_id)) {
    profile = identity::Predefined{{*preset}};
  } else {
    // "custom" only opens the form, also over a stored custom identity: sending a custom profile
    // without fields would wipe it. Any other text names nothing.
    return std::nullopt;
  }
  return DeviceIdentityChoice{std::move(profile), device_identity_selection(settings, package).append_korvo_suffix};
}

p::AdminRequestPayload device_identity_request_payload(DeviceIdentityRequest request) {
  if (!request.package_name)
    return req::SetGlobalDeviceIdentityProfile{std::move(request.profile), request.append_korvo_suffix};
  if (!request.profile) return req::ClearAppDeviceIdentityProfile{std::move(*request.package_name)};
  return req::SetAppDeviceIdentityProfile{std::move(*request.package_name), std::move(*request.profile),
                                          request.append_korvo_suffix};
}

}  // namespace korvo::launcher
