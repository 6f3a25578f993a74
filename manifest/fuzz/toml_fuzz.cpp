// Any bytes: a document or a positioned fault, and a report that can be rendered, never a crash
// or a recursion that the input controls.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "korvo/manifest/flatpak_entry.hpp"
#include "korvo/manifest/launch_manifest.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto doc = korvo::manifest::toml_parse(text);
  if (!doc) {
    if (!doc.error().position || doc.error().position->end > size) __builtin_trap();
    (void)doc.error().report();
    return 0;
  }
  korvo::manifest::TomlValue copy = *doc;
  (void)korvo::manifest::flatpak_entry_from_toml(std::move(copy));
  auto manifest = korvo::manifest::read_launch_manifest(text);
  if (!manifest && manifest.error().text.empty()) __builtin_trap();
  return 0;
}
