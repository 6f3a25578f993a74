#include "identity_args.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "korvo/support/utf8.hpp"
#include "setting_args.hpp"

namespace korvo::cli {
namespace {

using protocol::DeviceIdentityOverride;
using protocol::DeviceIdentityProfile;
using protocol::PredefinedDeviceIdentity;
namespace identity = protocol::device_identity;


constexpr std::array<std::pair<std::string_view, PredefinedDeviceIdentity>, 5> preset_words{{
    {"pixel9", PredefinedDeviceIdentity::GooglePixel9},
    {"pixel6", PredefinedDeviceIdentity::GooglePixel6},
    {"galaxy-s24", PredefinedDeviceIdentity::SamsungGalaxyS24},
    {"redmi-note-13", PredefinedDeviceIdentity::XiaomiRedmiNote13},
    {"oneplus12", PredefinedDeviceIdentity::OnePlus12},
}};

// Indexed by PredefinedDeviceIdentity.
constexpr std::array<std::string_view, 5> preset_display_names{
    "Google Pixel 9", "Google Pixel 6", "Samsung Galaxy S24", "Xiaomi Redmi Note 13", "OnePlus 12"};

using Field = std::optional<std::string> DeviceIdentityOverride::*;

constexpr std::array<std::pair<std::string_view, Field>, 9> field_options{{
    {"--manufacturer", &DeviceIdentityOverride::manufacturer},
    {"--brand", &DeviceIdentityOverride::brand},
    {"--model", &DeviceIdentityOverride::model},
    {"--device", &DeviceIdentityOverride::device},
    {"--product", &DeviceIdentityOverride::product},
    {"--board", &DeviceIdentityOverride::board},
    {"--fingerprint", &DeviceIdentityOverride::build_fingerprint},
    {"--build-id", &DeviceIdentityOverride::build_id},
    {"--build-incremental", &DeviceIdentityOverride::build_incremental},
}};

constexpr std::array<Field, 12> all_fields{
    &DeviceIdentityOverride::manufacturer,      &DeviceIdentityOverride::brand,
    &DeviceIdentityOverride::model,             &DeviceIdentityOverride::device,
    &DeviceIdentityOverride::product,           &DeviceIdentityOverride::board,
    &DeviceIdentityOverride::build_fingerprint, &DeviceIdentityOverride::build_id,
    &DeviceIdentityOverride::build_incremental, &DeviceIdentityOverride::soc_manufacturer,
    &DeviceIdentityOverride::soc_model,         &DeviceIdentityOverride::board_platform};

std::string_view preset_word(PredefinedDeviceIdentity preset) {
  for (const auto& [word, value] : preset_words) {
    if (value == preset) return word;
  }
  return "";
}

}  // namespace

std::optional<PredefinedDeviceIdentity> parse_identity_preset_name(std::string_view text) {
  return match_word(preset_words, text);
}

Parsed<IdentityArgs> parse_identity_args(ArgCursor& args) {
  auto word = args.require_value("profile");
  if (!word) return std::unexpected(std::move(word.error()));
  IdentityArgs out;
  if (*word == "default") {
    out.profile = identity::Default{};
  } else if (*word == "host") {
    out.profile = identity::HostAndroid{};
  } else if (*word == "custom") {
    out.profile = identity::Custom{};
  } else if (*word == "reset" || *word == "platform-default") {
    out.profile = std::nullopt;
  } else if (auto preset = parse_identity_preset_name(*word)) {
    out.profile = identity::Predefined{{*preset}};
  } else {
    return parse_error(fmt::format(
        "unknown identity profile `{}` (expected default, host, platform-default, custom, or one of: {})", *word,
        word_list(preset_words)));
  }
  auto* custom = out.profile ? std::get_if<identity::Custom>(&*out.profile) : nullptr;
  while (auto arg = args.next()) {
    if (*arg == "--suffix") {
      out.append_korvo_suffix = true;
      continue;
    }
    auto field = match_word(field_options, *arg);
    if (!field) return parse_error(fmt::format("unexpected argument: {}", *arg));
    if (custom == nullptr) return parse_error(fmt::format("{} is only valid with the `custom` profile", *arg));
    auto value = args.require_value(std::string_view(*arg).substr(2));
    if (!value) return std::unexpected(std::move(value.error()));
    custom->value.*(*field) = std::move(*value);
  }
  if (custom != nullptr && identity_override_is_empty(custom->value)) {
    return parse_error("custom profile requires at least one field (e.g. --model)");
  }
  return out;
}

DeviceIdentityOverride resolve_identity_override_fields(const DeviceIdentityOverride& fields) {
  DeviceIdentityOverride out;
  for (Field field : all_fields) {
    const auto& value = fields.*field;
    if (!value) continue;
    std::string_view trimmed = trim_unicode_whitespace(*value);
    if (!trimmed.empty()) out.*field = std::string(trimmed);
  }
  return out;
}

bool identity_override_is_empty(const DeviceIdentityOverride& fields) {
  return resolve_identity_override_fields(fields) == DeviceIdentityOverride{};
}

std::string describe_identity_profile(const DeviceIdentityProfile& profile) {
  struct Describe {
    std::string operator()(const identity::Default&) const { return "default (Ostrane Korvo)"; }
    std::string operator()(const identity::HostAndroid&) const { return "host (real host device)"; }
    std::string operator()(const identity::Predefined& p) const {
      return fmt::format("{} ({})", preset_word(p.value), preset_display_names[static_cast<std::size_t>(p.value)]);
    }
    std::string operator()(const identity::Custom& c) const {
      auto fields = resolve_identity_override_fields(c.value);
      return fmt::format("custom (model={} manufacturer={})", fields.model.value_or("<inherit>"),
                         fields.manufacturer.value_or("<inherit>"));
    }
  };
  return std::visit(Describe{}, profile);
}

std::string print_identity_settings(const protocol::LauncherDeviceIdentitySettings& settings) {
  std::string out = fmt::format(
      "global: {} suffix={}",
      settings.global_profile ? describe_identity_profile(*settings.global_profile) : "<platform default>",
      settings.global_append_korvo_suffix);
  for (const auto& app : settings.app_overrides) {
    fmt::format_to(std::back_inserter(out), "\napp {}: {} suffix={}", app.package_name,
                   describe_identity_profile(app.profile), app.append_korvo_suffix);
  }
  return out;
}

}  // namespace korvo::cli
