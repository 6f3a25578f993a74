#pragma once

#include <string>

#include "korvo/support/error.hpp"

namespace korvo::manifest::detail {

// The whole file; the error is the system's description alone, for callers to wrap.
Result<std::string> read_file(const std::string& path);
// The same, refusing text that is not UTF-8 with "stream did not contain valid UTF-8".
Result<std::string> read_file_utf8(const std::string& path);

}  // namespace korvo::manifest::detail
