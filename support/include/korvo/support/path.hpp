#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

// The usual join: a "/" between unless the left is empty or ends with one; a right side that is
// absolute replaces the left.
std::string path_join(std::string_view left, std::string_view right);

// True when the components of `prefix` are the first components of `path`: repeated and
// trailing separators and "." components make no difference, and an absolute path never
// begins with a relative one or the other way round. Not a text-prefix test: /a/bc is not
// under /a/b.
bool path_starts_with(std::string_view path, std::string_view prefix);

// The components: "/" first for an absolute path, then every name; empty and "." components
// are dropped.
std::vector<std::string_view> path_components(std::string_view path);

// Component-wise equality, with the same rules as path_starts_with.
bool path_equal(std::string_view a, std::string_view b);

// The path without its last component, trailing separators ignored: "/a/b" gives "/a", "/a"
// gives "/", a bare name gives the empty path, and "" or "/" have no parent at all.
std::optional<std::string_view> path_parent(std::string_view path);

// The text without every trailing "/" ("/" itself gives ""), as paths are written into names
// that append their own separator.
std::string_view without_trailing_slashes(std::string_view path);

// The last component ("b" of "/a/b/"), or none for "", "/" and a path ending in "..".
std::optional<std::string_view> path_file_name(std::string_view path);

}  // namespace korvo
