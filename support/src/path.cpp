/*
 * Takes paths apart and compares them as text alone: the file system is not consulted, so links
 * are not followed and ".." stays an ordinary component. Comparisons go through path_components,
 * while the parent and file name are cut straight from the text. Views cut from a path share the
 * caller's text, which must outlive them.
 */
#include "korvo/support/path.hpp"

namespace korvo {

std::vector<std::string_view> path_components(std::string_view path) {
  std::vector<std::string_view> out;
  // The root is its own component, which keeps "/a" and "a" unequal.
  if (path.starts_with('/')) out.push_back("/");
  for (std::size_t start = 0; start < path.size();) {
    std::size_t slash = path.find('/', start);
    if (slash == std::string_view::npos) slash = path.size();
    std::string_view c = path.substr(start, slash - start);
    if (!c.empty() && c != ".") out.push_back(c);
    start = slash + 1;
  }
  return out;
}

std::string path_join(std::string_view left, std::string_view right) {
  if (right.starts_with('/') || left.empty()) return std::string(right);
  std::string out(left);
  if (!out.ends_with('/')) out.push_back('/');
  out.append(right);
  return out;
}

// Whole components are compared: "/a/b" is a prefix of "/a//b/c" but not of "/a/bc", and an empty
// prefix matches every path.
bool path_starts_with(std::string_view path, std::string_view prefix) {
  auto p = path_components(path);
  auto r = path_components(prefix);
  if (r.size() > p.size()) return false;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (p[i] != r[i]) return false;
  }
  return true;
}

bool path_equal(std::string_view a, std::string_view b) { return path_components(a) == path_components(b); }

std::optional<std::string_view> path_parent(std::string_view path) {
  while (path.size() > 1 && path.ends_with('/')) path.remove_suffix(1);
  if (path.empty() || path == "/") return std::nullopt;
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::string_view{};
  std::string_view parent = path.substr(0, slash);
  while (parent.size() > 1 && parent.ends_with('/')) parent.remove_suffix(1);
  // For "/usr" the cut at index 0 leaves nothing, so the root is returned, unlike "usr", whose
  // parent is the empty view.
  if (parent.empty()) return path.substr(0, 1);
  return parent;
}

std::optional<std::string_view> path_file_name(std::string_view path) {
  while (!path.empty() && path.ends_with('/')) path.remove_suffix(1);
  if (path.empty()) return std::nullopt;
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name == "..") return std::nullopt;
  return name;
}

// The root "/" becomes empty here.
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.ends_with('/')) path.remove_suffix(1);
  return path;
}

}  // namespace korvo
