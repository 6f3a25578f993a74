#pragma once

#include "korvo/support/decimal.hpp"

namespace korvo::manifest::detail {
using korvo::parse_unsigned_decimal;
}  // namespace korvo::manifest::detail
