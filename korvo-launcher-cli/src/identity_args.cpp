#include "identity_args.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>

#include "korvo/protocol/identity_values.hpp"
#include "setting_args.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

using protocol::DeviceIdentityOverride;
using protocol::DeviceIdentityProfile;
namespace identity = protocol::device_identity;
using protocol::identity_override_is_empty;
using protocol::parse_identity_preset_name;
using protocol::resolve_identity_override_fields;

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

}  // namespace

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
        word_list(protocol::identity_preset_ids)));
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

std::string describe_identity_profile(const DeviceIdentityProfile& profile) {
  struct Describe {
    std::string operator()(const identity::Default&) const { return "default (Ostrane Korvo)"; }
    std::string operator()(const identity::HostAndroid&) const { return "host (real host device)"; }
    std::string operator()(const identity::Predefined& p) const {
      return fmt::format("{} ({})", protocol::identity_preset_id(p.value), protocol::identity_preset_label(p.value));
    }
    std::string operator()(const identity::Custom& c) const {
      auto fields = resolve_identity_override_fields(c.value);
      return fmt::format("custom (model={} manufacturer={})", shown(fields.model.value_or("<inherit>")),
                         shown(fields.manufacturer.value_or("<inherit>")));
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
    fmt::format_to(std::back_inserter(out), "\napp {}: {} suffix={}", shown(app.package_name),
                   describe_identity_profile(app.profile), app.append_korvo_suffix);
  }
  return out;
}

}  // namespace korvo::cli
