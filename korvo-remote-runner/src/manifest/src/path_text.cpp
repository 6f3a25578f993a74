#include "path_text.hpp"

namespace korvo::manifest::detail {
namespace {

std::vector<std::string_view> components(std::string_view path) {
  std::vector<std::string_view> out;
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

}  // namespace

std::string path_join(std::string_view left, std::string_view right) {
  if (right.starts_with('/') || left.empty()) return std::string(right);
  std::string out(left);
  if (!out.ends_with('/')) out.push_back('/');
  out.append(right);
  return out;
}

bool path_starts_with(std::string_view path, std::string_view prefix) {
  auto p = components(path);
  auto r = components(prefix);
  if (r.size() > p.size()) return false;
  for (std::size_t i = 0; i < r.size(); ++i) {
    if (p[i] != r[i]) return false;
  }
  return true;
}

}  // namespace korvo::manifest::detail
