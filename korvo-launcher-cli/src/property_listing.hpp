#pragma once

// The text getprop prints for the whole property table.

#include <map>
#include <string>

namespace korvo::cli {

// Names in ascending byte order, one entry each.
using PropertyTable = std::map<std::string, std::string>;

// "[{name}]: [{value}]\n" per entry in name order; names and values written as they are.
std::string property_map_format_getprop(const PropertyTable& table);

}  // namespace korvo::cli
