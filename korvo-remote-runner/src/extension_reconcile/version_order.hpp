#pragma once

#include <string_view>

namespace korvo::runner {

enum class VersionOrder { Less, Equal, Greater, Unorderable };

// Dotted unsigned numbers ("1.10.0", "+3"), the shorter padded with zeros: 1.2 equals 1.2.0 and
// 1.10 is greater than 1.9. Unorderable when either text has a piece that is not a number.
VersionOrder extension_version_compare(std::string_view installed, std::string_view release);

}  // namespace korvo::runner
