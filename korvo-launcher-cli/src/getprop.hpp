#pragma once

// The getprop personality: the Android properties programs in the app runtime ask for, from a
// generic device of the product, the device identity the runtime hands to the guest, the selected
// native ABI and the guest's time zone.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korvo/support/error.hpp"

namespace korvo::cli {

// The table as built, in insertion order: 48 defaults, 8 ABI entries, the time zone; no name
// twice. getprop sorts it by name afterwards.
using PropertyEntries = std::vector<std::pair<std::string, std::string>>;

// `identity_json` is a JSON array of [name, value] string pairs replacing defaults; a malformed
// one changes nothing and writes one warning line to standard error. The ABI selection is the
// text of KORVO_SELECTED_NATIVE_ABI; the time zone is the guest's zone name.
PropertyEntries build_property_table(std::optional<std::string_view> identity_json,
                                   std::optional<std::string_view> selected_native_abi, std::string_view timezone);
// The same with the zone of the environment (detect_timezone).
PropertyEntries build_property_table(std::optional<std::string_view> identity_json,
                                   std::optional<std::string_view> selected_native_abi);

// The arguments after the program name: none lists every property, NAME prints one value (or an
// empty line), NAME DEFAULT prints the value or DEFAULT; -T and -Z are refused.
Status run_getprop(const std::vector<std::string>& args);

}  // namespace korvo::cli
