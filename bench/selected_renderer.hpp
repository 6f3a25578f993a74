#pragma once

// The renderer a launcher's output says it selected.

#include <string>
#include <string_view>

namespace korvo::bench {

// "software" or "opengl", from the launcher's "selected Qt … renderer" line; empty without one.
inline std::string selected_renderer(const std::string& output) {
  constexpr std::string_view selected = "korvo-launcher-apps-ui: selected Qt ";
  const std::size_t at = output.find(selected);
  if (at == std::string::npos) return "";
  const std::size_t from = at + selected.size();
  return output.substr(from, output.find(' ', from) - from);
}

}  // namespace korvo::bench
