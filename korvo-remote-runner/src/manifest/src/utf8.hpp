#pragma once

#include "korvo/support/utf8.hpp"

namespace korvo::manifest::detail {

using korvo::Utf8Char;
using korvo::utf8_append;
using korvo::utf8_decode;
using korvo::utf8_lossy;
using korvo::utf8_valid;

}  // namespace korvo::manifest::detail
