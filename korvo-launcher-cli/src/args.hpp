#pragma once

// The argument cursor of the command line: arguments are taken from the front, each once. Parse
// failures are the texts the user reads.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::cli {

template <class T>
using Parsed = std::expected<T, std::string>;

class ArgCursor {
 public:
  explicit ArgCursor(std::vector<std::string> args) : args_(std::move(args)) {}

  std::optional<std::string> next();
  // Drops n arguments, then takes the next one.
  std::optional<std::string> nth(std::size_t n);
  // "missing value for {name}" at the end.
  Parsed<std::string> require_value(std::string_view name);
  // "unexpected extra argument: {}" when an argument is left.
  Parsed<void> expect_end();
  // A decimal with one optional "+": "invalid {name} `{text}`: {reason}".
  Parsed<std::uint32_t> require_u32(std::string_view name);

 private:
  std::vector<std::string> args_;
  std::size_t pos_ = 0;
};

inline std::unexpected<std::string> parse_error(std::string text) { return std::unexpected(std::move(text)); }

}  // namespace korvo::cli
