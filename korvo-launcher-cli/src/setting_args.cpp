/*
 * Translates between command-line words and the protocol's setting values. Each setting has one
 * table of words and values: match_word finds the value for a typed word, word_of the word for a
 * value, and word_list names the choices in an error, so these uses cannot drift apart. Functions
 * that take an ArgCursor consume words and return complete parse errors, while those that take
 * plain text return an empty optional or an error. Nothing here keeps state or applies a setting.
 */
#include "setting_args.hpp"

#include <fmt/format.h>

#include "korvo/protocol/enum_names.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

using protocol::AbiPreference;
using protocol::AppOpMode;
using protocol::GraphicsCompatProfile;
using protocol::GraphicsPreference;
using protocol::PermissionState;
using protocol::PredefinedGraphicsProfile;
using protocol::RenderResolutionPolicy;
namespace compat = protocol::graphics_compat;

// The count in the type must grow with each new row. A count larger than the rows would compile
// and leave an entry with an empty word. The order here is also the order in which the error
// message lists the words.
constexpr std::array<std::pair<std::string_view, GraphicsPreference>, 3> preference_words{{
    {"default", GraphicsPreference::Default},
    {"prefer-gles", GraphicsPreference::PreferGles},
    {"prefer-vulkan", GraphicsPreference::PreferVulkan},
}};

// Host is the one profile that is not predefined; it stands first.
constexpr std::array<std::pair<std::string_view, std::optional<PredefinedGraphicsProfile>>, 5> profile_words{{
    {"host", std::nullopt},
    {"adreno830", PredefinedGraphicsProfile::Adreno830},
    {"adreno740", PredefinedGraphicsProfile::Adreno740},
    {"mali-g720", PredefinedGraphicsProfile::MaliG720},
    {"xclipse950", PredefinedGraphicsProfile::SamsungXclipse950},
}};

constexpr std::array<std::pair<std::string_view, RenderResolutionPolicy>, 2> resolution_words{{
    {"native", RenderResolutionPolicy::NativeWindow},
    {"app", RenderResolutionPolicy::AppControlled},
}};

// Several words may stand for one value, three of them for ForceX86_64. The table is used only to
// read words; the name given out comes from abi_preference_wire_name.
constexpr std::array<std::pair<std::string_view, AbiPreference>, 6> abi_words{{
    {"auto", AbiPreference::Auto},
    {"x86_64", AbiPreference::ForceX86_64},
    {"force-x86_64", AbiPreference::ForceX86_64},
    {"force-x86-64", AbiPreference::ForceX86_64},
    {"arm64-v8a", AbiPreference::ForceArm64V8a},
    {"force-arm64-v8a", AbiPreference::ForceArm64V8a},
}};

// Used in both directions, so each state has exactly one word; a second word for a state would
// make the way back ambiguous.
constexpr std::array<std::pair<std::string_view, PermissionState>, 3> permission_words{{
    {"undecided", PermissionState::Undecided},
    {"granted", PermissionState::Granted},
    {"denied", PermissionState::Denied},
}};

constexpr std::array<std::pair<std::string_view, AppOpMode>, 3> app_op_words{{
    {"allow", AppOpMode::Allow},
    {"deny", AppOpMode::Deny},
    {"ask", AppOpMode::Ask},
}};

// Three spellings for each side, read by parse_live_mode_arg. Its error text spells the choices
// out by hand, so a new word has to be added there too.
constexpr std::array<std::pair<std::string_view, bool>, 6> live_words{{
    {"on", true},
    {"true", true},
    {"enabled", true},
    {"off", false},
    {"false", false},
    {"disabled", false},
}};

}  // namespace

Parsed<protocol::LauncherDisplayConfig> parse_display_size_args(ArgCursor& args) {
  auto width = args.require_u32("width");
  if (!width) return std::unexpected(std::move(width.error()));
  auto height = args.require_u32("height");
  if (!height) return std::unexpected(std::move(height.error()));
  auto density = args.require_u32("density_dpi");
  if (!density) return std::unexpected(std::move(density.error()));
  // Left-over words are refused before the three numbers are judged together, so an extra word is
  // reported ahead of an unsuitable size.
  if (auto end = args.expect_end(); !end) return std::unexpected(std::move(end.error()));
  // Which sizes are acceptable is decided by launcher_display_config_new, not here; its reason is
  // passed on as a parse error.
  auto config = protocol::launcher_display_config_new(*width, *height, *density);
  if (!config) return parse_error(std::move(config.error().text));
  return *config;
}

std::optional<GraphicsPreference> parse_graphics_preference_word(std::string_view text) {
  return match_word(preference_words, text);
}

std::optional<GraphicsCompatProfile> parse_graphics_profile_word(std::string_view text) {
  auto profile = match_word(profile_words, text);
  // The result has two layers. An empty outer optional means the word is unknown; a present one
  // holding an empty inner optional means host. Both must be tested, in this order, before the
  // double dereference below.
  if (!profile) return std::nullopt;
  if (!*profile) return GraphicsCompatProfile(compat::Host{});
  return GraphicsCompatProfile(compat::Predefined{{**profile}});
}

std::optional<RenderResolutionPolicy> parse_render_resolution_word(std::string_view text) {
  return match_word(resolution_words, text);
}

std::string_view graphics_preference_word(GraphicsPreference preference) {
  return word_of(preference_words, preference);
}

// The way back wraps the value in an optional to match the table's type. Whatever is not
// Predefined takes the word of the empty entry, host.
std::string_view graphics_profile_word(const GraphicsCompatProfile& profile) {
  if (const auto* predefined = std::get_if<compat::Predefined>(&profile)) {
    return word_of(profile_words, std::optional(predefined->value));
  }
  return word_of(profile_words, std::optional<PredefinedGraphicsProfile>());
}

std::string_view render_resolution_word(RenderResolutionPolicy policy) { return word_of(resolution_words, policy); }

// The words in table order, host first. The 5 is repeated from the table: if only the table grows,
// the new last words are left out here without any error.
std::array<std::string_view, 5> graphics_profile_word_list() {
  std::array<std::string_view, 5> out;
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = profile_words[i].first;
  return out;
}

Parsed<RenderResolutionPolicy> render_resolution_choice_parse_cli(std::string_view text) {
  if (auto policy = parse_render_resolution_word(text)) return *policy;
  return parse_error(
      fmt::format("unknown render resolution `{}` (expected one of: {})", text, word_list(resolution_words)));
}

// The preference is required and comes first; --profile with its value is optional. It may be
// repeated, and the last one counts, though an unknown profile in an earlier one still fails the
// parse.
Parsed<GraphicsArgs> parse_graphics_args(ArgCursor& args) {
  auto word = args.require_value("preference");
  if (!word) return std::unexpected(std::move(word.error()));
  GraphicsArgs out;
  auto preference = parse_graphics_preference_word(*word);
  if (!preference) {
    return parse_error(fmt::format("unknown graphics preference `{}` (expected one of: {})", *word,
                                   word_list(preference_words)));
  }
  out.preference = *preference;
  // Set before the loop, so a command without --profile carries the host profile.
  out.compat_profile = compat::Host{};
  while (auto arg = args.next()) {
    if (*arg != "--profile") return parse_error(fmt::format("unexpected argument: {}", *arg));
    auto value = args.require_value("profile");
    if (!value) return std::unexpected(std::move(value.error()));
    auto profile = parse_graphics_profile_word(*value);
    if (!profile) {
      return parse_error(fmt::format("unknown graphics profile `{}` (expected one of: {})", *value,
                                     word_list(profile_words)));
    }
    out.compat_profile = std::move(*profile);
  }
  return out;
}

// The error is a view, which is sound because it points at a string literal that lives as long as
// the program. A message built at run time would dangle, so the rejected word is not included; the
// same holds for the two parsers below.
std::expected<PermissionState, std::string_view> parse_permission_state(std::string_view text) {
  if (auto v = match_word(permission_words, text)) return *v;
  return std::unexpected("unknown permission state");
}

std::expected<AbiPreference, std::string_view> parse_abi_preference(std::string_view text) {
  if (auto v = match_word(abi_words, text)) return *v;
  return std::unexpected("unknown ABI preference");
}

std::expected<AppOpMode, std::string_view> parse_app_op_mode(std::string_view text) {
  if (auto v = match_word(app_op_words, text)) return *v;
  return std::unexpected("unknown app op mode");
}

std::string_view permission_state_word(PermissionState state) { return word_of(permission_words, state); }

std::string_view app_op_mode_word(AppOpMode mode) { return word_of(app_op_words, mode); }

// Takes one word and does not check that it was the last, so anything after it is left for the
// caller to read or refuse.
Parsed<bool> parse_live_mode_arg(ArgCursor& args) {
  auto word = args.require_value("live_mode");
  if (!word) return std::unexpected(std::move(word.error()));
  if (auto v = match_word(live_words, *word)) return *v;
  return parse_error(fmt::format("invalid live_mode `{}` (use on/off, true/false, or enabled/disabled)", *word));
}

// A width of 1920, a height of 1080 and a density of 320 give 1920x1080@320dpi.
std::string display_config_text(const protocol::LauncherDisplayConfig& display) {
  return fmt::format("{}x{}@{}dpi", display.width, display.height, display.density_dpi);
}

std::string describe_display_settings(const protocol::LauncherDisplaySettings& settings) {
  std::string out = "default " + display_config_text(settings.default_display);
  for (const auto& app : settings.app_overrides) {
    // The line feed goes before each override, not after, so the text never ends in one. With no
    // overrides the result is the default line alone.
    fmt::format_to(std::back_inserter(out), "\noverride {} {}", shown(app.package_name), display_config_text(app.display));
  }
  return out;
}

// Asks the protocol for the name, since abi_words has several words for some values and no single
// one to give back.
std::string_view abi_preference_wire_name(AbiPreference preference) { return protocol::enum_wire_name(preference); }

}  // namespace korvo::cli
