#pragma once

#include <string>
#include <string_view>

#include "korvo/protocol/json.hpp"

namespace korvo::protocol {

// The error text of reading `doc` as a whole T, or "<ok>".
template <class T>
std::string error_of(std::string_view doc) {
  auto r = read_json_document<T>(doc);
  if (r) return "<ok>";
  return r.error().text();
}

struct ErrorCase {
  const char* doc;
  const char* error;
};

}  // namespace korvo::protocol
