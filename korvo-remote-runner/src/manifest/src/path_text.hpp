#pragma once

#include "korvo/support/path.hpp"

namespace korvo::manifest::detail {
using korvo::path_join;
using korvo::path_starts_with;
}  // namespace korvo::manifest::detail
