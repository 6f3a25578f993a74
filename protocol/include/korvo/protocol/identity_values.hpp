#pragma once

// The words and rules of device identity values that every user of the protocol shares: the ids
// and labels of the predefined devices, and what a custom identity's texts come to once blanks
// are taken away.

#include <array>
#include <optional>
#include <string_view>
#include <utility>

#include "korvo/protocol/identity.hpp"

namespace korvo::protocol {

// The id of each predefined device, in declaration order.
inline constexpr std::array<std::pair<std::string_view, PredefinedDeviceIdentity>, 5> identity_preset_ids{{
    {"pixel9", PredefinedDeviceIdentity::GooglePixel9},
    {"pixel6", PredefinedDeviceIdentity::GooglePixel6},
    {"galaxy-s24", PredefinedDeviceIdentity::SamsungGalaxyS24},
    {"redmi-note-13", PredefinedDeviceIdentity::XiaomiRedmiNote13},
    {"oneplus12", PredefinedDeviceIdentity::OnePlus12},
}};

// The exact, case-sensitive id of a predefined device; none for any other text.
std::optional<PredefinedDeviceIdentity> parse_identity_preset_name(std::string_view text);
std::string_view identity_preset_id(PredefinedDeviceIdentity preset);
// "Google Pixel 9" and the like.
std::string_view identity_preset_label(PredefinedDeviceIdentity preset);

// The twelve fields in declaration order.
using IdentityField = std::optional<std::string> DeviceIdentityOverride::*;
inline constexpr std::array<IdentityField, 12> identity_override_fields{
    &DeviceIdentityOverride::manufacturer,      &DeviceIdentityOverride::brand,
    &DeviceIdentityOverride::model,             &DeviceIdentityOverride::device,
    &DeviceIdentityOverride::product,           &DeviceIdentityOverride::board,
    &DeviceIdentityOverride::build_fingerprint, &DeviceIdentityOverride::build_id,
    &DeviceIdentityOverride::build_incremental, &DeviceIdentityOverride::soc_manufacturer,
    &DeviceIdentityOverride::soc_model,         &DeviceIdentityOverride::board_platform};

// Each field trimmed of Unicode white space; a field left empty becomes absent.
DeviceIdentityOverride resolve_identity_override_fields(const DeviceIdentityOverride& fields);
// No field holds anything but white space.
bool identity_override_is_empty(const DeviceIdentityOverride& fields);

}  // namespace korvo::protocol
