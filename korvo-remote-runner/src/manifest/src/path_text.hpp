#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvo::manifest::detail {

// The usual join: a "/" between unless the left is empty or ends with one; a right side that is
// absolute replaces the left.
std::string path_join(std::string_view left, std::string_view right);

// True when the components of `prefix` are the first components of `path`: repeated and
// trailing separators and "." components make no difference, and an absolute path never
// begins with a relative one or the other way round. Not a text-prefix test: /a/bc is not
// under /a/b.
bool path_starts_with(std::string_view path, std::string_view prefix);

}  // namespace korvo::manifest::detail
