#pragma once

// The Android device an app is told it runs on: one global choice and one per app.

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/json.hpp"

namespace korvo::protocol {

// A custom identity value by value; an absent value is not overridden.
struct DeviceIdentityOverride {
  std::optional<std::string> manufacturer;
  std::optional<std::string> brand;
  std::optional<std::string> model;
  std::optional<std::string> device;
  std::optional<std::string> product;
  std::optional<std::string> board;
  std::optional<std::string> build_fingerprint;
  std::optional<std::string> build_id;
  std::optional<std::string> build_incremental;
  std::optional<std::string> soc_manufacturer;
  std::optional<std::string> soc_model;
  std::optional<std::string> board_platform;
  friend bool operator==(const DeviceIdentityOverride&, const DeviceIdentityOverride&) = default;
};

namespace device_identity {
struct Default : UnitVariant {};  // the product's own built-in identity
struct Predefined : Newtype<PredefinedDeviceIdentity> {};
struct Custom : Newtype<DeviceIdentityOverride> {};
struct HostAndroid : UnitVariant {};
}  // namespace device_identity
using DeviceIdentityProfile = std::variant<device_identity::Default, device_identity::Predefined,
                                           device_identity::Custom, device_identity::HostAndroid>;

struct AppDeviceIdentityOverride {
  std::string package_name;
  DeviceIdentityProfile profile;
  bool append_korvo_suffix = false;
  friend bool operator==(const AppDeviceIdentityOverride&, const AppDeviceIdentityOverride&) = default;
};

// An absent global profile (the platform's default identity) is not the profile Default.
struct LauncherDeviceIdentitySettings {
  std::optional<DeviceIdentityProfile> global_profile;
  bool global_append_korvo_suffix = false;
  std::vector<AppDeviceIdentityOverride> app_overrides;
  friend bool operator==(const LauncherDeviceIdentitySettings&, const LauncherDeviceIdentitySettings&) = default;
};

struct PredefinedProfileInfo {
  PredefinedDeviceIdentity profile = PredefinedDeviceIdentity::GooglePixel9;
  std::string id;
  std::string display_name;
  std::string model;
  std::string device;
  friend bool operator==(const PredefinedProfileInfo&, const PredefinedProfileInfo&) = default;
};

template <>
struct Describe<DeviceIdentityOverride> {
  using T = DeviceIdentityOverride;
  static constexpr std::string_view name = "DeviceIdentityOverride";
  static constexpr auto members = std::tuple{
      optional("manufacturer", &T::manufacturer),
      optional("brand", &T::brand),
      optional("model", &T::model),
      optional("device", &T::device),
      optional("product", &T::product),
      optional("board", &T::board),
      optional("build_fingerprint", &T::build_fingerprint),
      optional("build_id", &T::build_id),
      optional("build_incremental", &T::build_incremental),
      optional("soc_manufacturer", &T::soc_manufacturer),
      optional("soc_model", &T::soc_model),
      optional("board_platform", &T::board_platform)};
};

template <>
struct Describe<DeviceIdentityProfile> {
  static constexpr std::string_view name = "DeviceIdentityProfile";
  static constexpr std::array variants = {variant("Default"), variant("Predefined"), variant("Custom"),
                                          variant("HostAndroid")};
};

template <>
struct Describe<AppDeviceIdentityOverride> {
  using T = AppDeviceIdentityOverride;
  static constexpr std::string_view name = "AppDeviceIdentityOverride";
  static constexpr auto members = std::tuple{required("package_name", &T::package_name),
                                             required("profile", &T::profile),
                                             required("append_korvo_suffix", &T::append_korvo_suffix)};
};

template <>
struct Describe<LauncherDeviceIdentitySettings> {
  using T = LauncherDeviceIdentitySettings;
  static constexpr std::string_view name = "LauncherDeviceIdentitySettings";
  static constexpr auto members = std::tuple{optional("global_profile", &T::global_profile),
                                             required("global_append_korvo_suffix", &T::global_append_korvo_suffix),
                                             required("app_overrides", &T::app_overrides)};
};

template <>
struct Describe<PredefinedProfileInfo> {
  using T = PredefinedProfileInfo;
  static constexpr std::string_view name = "PredefinedProfileInfo";
  static constexpr auto members = std::tuple{required("profile", &T::profile), required("id", &T::id),
                                             required("display_name", &T::display_name),
                                             required("model", &T::model), required("device", &T::device)};
};

}  // namespace korvo::protocol

// The types whose readers and writers records_identity.cpp compiles.
#define KORVO_PROTOCOL_IDENTITY_TYPES(X) \
  X(korvo::protocol::DeviceIdentityOverride)                   \
  X(korvo::protocol::DeviceIdentityProfile)                    \
  X(std::optional<korvo::protocol::DeviceIdentityProfile>)     \
  X(korvo::protocol::AppDeviceIdentityOverride)                \
  X(std::vector<korvo::protocol::AppDeviceIdentityOverride>)   \
  X(std::optional<korvo::protocol::AppDeviceIdentityOverride>) \
  X(korvo::protocol::LauncherDeviceIdentitySettings)           \
  X(korvo::protocol::PredefinedProfileInfo)                    \
  X(std::vector<korvo::protocol::PredefinedProfileInfo>)
KORVO_PROTOCOL_IDENTITY_TYPES(KORVO_JSON_EXTERN_TYPE)
