/*
 * Builds getprop's listing in one pass over the sorted map; an empty table gives an empty string.
 */
#include "property_listing.hpp"

#include <fmt/format.h>

#include <iterator>

namespace korvo::cli {

std::string property_map_format_getprop(const PropertyTable& table) {
  std::string out;
  for (const auto& [name, value] : table) fmt::format_to(std::back_inserter(out), "[{}]: [{}]\n", name, value);
  return out;
}

}  // namespace korvo::cli
