#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace korvo::error_tracking::detail {

// The build's endpoint setting, and whether the environment may replace it.
std::string_view configured_dsn();
bool dsn_environment_override_enabled();

// The value of an environment variable when it is set and valid UTF-8.
std::optional<std::string_view> environment_text(const char* name);

// Appends `text` as a JSON string literal.
void append_json_string(std::string& out, std::string_view text);

// Replaces every occurrence of `needle` (not empty), left to right, without overlaps.
std::string replace_all(std::string_view text, std::string_view needle, std::string_view with);

}  // namespace korvo::error_tracking::detail
