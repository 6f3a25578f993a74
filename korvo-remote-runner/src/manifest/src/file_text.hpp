#pragma once

#include "korvo/support/file.hpp"

namespace korvo::manifest::detail {
using korvo::read_file;
using korvo::read_file_utf8;
}  // namespace korvo::manifest::detail
