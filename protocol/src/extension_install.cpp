#include "korvo/protocol/extension_install.hpp"

#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::protocol {

std::string extension_install_label(std::string_view bundle_path) {
  auto name = path_file_name(bundle_path);
  if (name && utf8_valid(*name)) {
    // The part before the last dot, unless that dot opens the name (".hidden" stays whole).
    std::string_view stem = *name;
    if (auto dot = stem.rfind('.'); dot != std::string_view::npos && dot != 0) stem = stem.substr(0, dot);
    if (!trim_unicode_whitespace(stem).empty()) return std::string(stem);
  }
  return "extension";
}

}  // namespace korvo::protocol
