#include "korvo/protocol/identity_values.hpp"

#include <string>

#include "korvo/support/utf8.hpp"

namespace korvo::protocol {

namespace {

// Indexed by PredefinedDeviceIdentity.
constexpr std::array<std::string_view, 5> preset_labels{"Google Pixel 9", "Google Pixel 6", "Samsung Galaxy S24",
                                                        "Xiaomi Redmi Note 13", "OnePlus 12"};

}  // namespace

std::optional<PredefinedDeviceIdentity> parse_identity_preset_name(std::string_view text) {
  for (const auto& [id, preset] : identity_preset_ids)
    if (id == text) return preset;
  return std::nullopt;
}

std::string_view identity_preset_id(PredefinedDeviceIdentity preset) {
  for (const auto& [id, value] : identity_preset_ids)
    if (value == preset) return id;
  return {};
}

std::string_view identity_preset_label(PredefinedDeviceIdentity preset) {
  const auto index = static_cast<std::size_t>(preset);
  return index < preset_labels.size() ? preset_labels[index] : std::string_view();
}

DeviceIdentityOverride resolve_identity_override_fields(const DeviceIdentityOverride& fields) {
  DeviceIdentityOverride out;
  for (IdentityField field : identity_override_fields) {
    const std::optional<std::string>& value = fields.*field;
    if (!value) continue;
    const std::string_view trimmed = trim_unicode_whitespace(*value);
    if (!trimmed.empty()) out.*field = std::string(trimmed);
  }
  return out;
}

bool identity_override_is_empty(const DeviceIdentityOverride& fields) {
  return resolve_identity_override_fields(fields) == DeviceIdentityOverride{};
}

}  // namespace korvo::protocol
