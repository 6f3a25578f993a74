#pragma once

// The setting values of the command line: display sizes, graphics words, render resolution, ABI,
// permission and app-op words, live mode; and the texts that show display settings and ABI
// preferences back.

#include <array>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "args.hpp"
#include "korvo/protocol/display.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/settings.hpp"

namespace korvo::cli {

// A value looked up by its exact word.
template <class T, std::size_t N>
std::optional<T> match_word(const std::array<std::pair<std::string_view, T>, N>& words, std::string_view text) {
  for (const auto& [word, value] : words) {
    if (word == text) return value;
  }
  return std::nullopt;
}

// The word of a value; the table covers every value it is asked about.
template <class T, std::size_t N>
std::string_view word_of(const std::array<std::pair<std::string_view, T>, N>& words, const T& value) {
  for (const auto& [word, v] : words) {
    if (v == value) return word;
  }
  return {};
}

// "a, b, c": the words of a table in its order, for the error texts.
template <class T, std::size_t N>
std::string word_list(const std::array<std::pair<std::string_view, T>, N>& words) {
  std::string out;
  for (const auto& entry : words) {
    if (!out.empty()) out += ", ";
    out += entry.first;
  }
  return out;
}

Parsed<protocol::LauncherDisplayConfig> parse_display_size_args(ArgCursor& args);

struct GraphicsArgs {
  protocol::GraphicsPreference preference{};
  protocol::GraphicsCompatProfile compat_profile;
};
Parsed<GraphicsArgs> parse_graphics_args(ArgCursor& args);

std::optional<protocol::GraphicsPreference> parse_graphics_preference_word(std::string_view text);
std::optional<protocol::GraphicsCompatProfile> parse_graphics_profile_word(std::string_view text);
std::optional<protocol::RenderResolutionPolicy> parse_render_resolution_word(std::string_view text);
// The same words the other way, as the policy report prints them.
std::string_view graphics_preference_word(protocol::GraphicsPreference preference);
std::string_view graphics_profile_word(const protocol::GraphicsCompatProfile& profile);
std::string_view render_resolution_word(protocol::RenderResolutionPolicy policy);
// "host" first, then the predefined profiles in declaration order.
std::array<std::string_view, 5> graphics_profile_word_list();
// "unknown render resolution `{}` (expected one of: native, app)" for another word.
Parsed<protocol::RenderResolutionPolicy> render_resolution_choice_parse_cli(std::string_view text);

// The short reasons, which the grammar wraps with the value.
std::expected<protocol::PermissionState, std::string_view> parse_permission_state(std::string_view text);
std::expected<protocol::AbiPreference, std::string_view> parse_abi_preference(std::string_view text);
std::expected<protocol::AppOpMode, std::string_view> parse_app_op_mode(std::string_view text);
// The same words the other way, as the permission and app-op reports print them.
std::string_view permission_state_word(protocol::PermissionState state);
std::string_view app_op_mode_word(protocol::AppOpMode mode);

Parsed<bool> parse_live_mode_arg(ArgCursor& args);

// "{width}x{height}@{density}dpi".
std::string display_config_text(const protocol::LauncherDisplayConfig& display);
// "default {w}x{h}@{dpi}dpi", then "override {package} {w}x{h}@{dpi}dpi" per app; no final line feed.
std::string describe_display_settings(const protocol::LauncherDisplaySettings& settings);
std::string_view abi_preference_wire_name(protocol::AbiPreference preference);

}  // namespace korvo::cli
