#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "korvo/protocol/json.hpp"

namespace korvo::protocol::testing {

// The error text of reading `doc` as a T, or "<ok>".
template <class T>
std::string error_of(std::string_view doc) {
  auto r = read_json_document<T>(doc);
  return r ? "<ok>" : r.error().text();
}

// Reads a document that must be valid.
template <class T>
T read_ok(std::string_view doc) {
  auto r = read_json_document<T>(doc);
  EXPECT_TRUE(r.has_value()) << doc << ": " << (r ? "" : r.error().text());
  return r ? *std::move(r) : T{};
}

struct ErrorCase {
  const char* doc;
  const char* error;
};

template <class T, std::size_t N>
void expect_errors(const ErrorCase (&cases)[N]) {
  for (const auto& c : cases) EXPECT_EQ(error_of<T>(c.doc), c.error) << c.doc;
}

}  // namespace korvo::protocol::testing
