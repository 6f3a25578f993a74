#pragma once

// What getprop reports about the host: the timezone name and the CPU ABI properties.

#include <optional>
#include <string>
#include <string_view>

namespace korvo::cli {

// KORVO_TIMEZONE, TZ, then the zone /etc/localtime links to; "UTC" when none is usable.
std::string detect_timezone();
std::string detect_timezone_from(std::optional<std::string_view> korvo_timezone, std::optional<std::string_view> tz,
                                 const std::string& localtime_link);

// A name fit to report: letters, digits, "+", "-", "/" and "_", not absolute, no "..", not a
// POSIX or leap-second alias directory.
std::optional<std::string> normalize_timezone_name(std::string_view text);
std::optional<std::string> timezone_from_link_target(std::string_view target);

// The value of one ABI property for the host architecture, an arm64-v8a selection making the
// host arm64; none for a name outside the ABI properties.
std::optional<std::string_view> selected_native_abi(std::string_view property, std::string_view host_arch,
                                                    std::optional<std::string_view> selected);
std::optional<std::string_view> abi_property_value(std::string_view property, std::string_view host_arch);

}  // namespace korvo::cli
