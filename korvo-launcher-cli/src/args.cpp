#include "args.hpp"

#include <fmt/format.h>

#include "korvo/support/decimal.hpp"

namespace korvo::cli {

std::optional<std::string> ArgCursor::next() {
  if (pos_ >= args_.size()) return std::nullopt;
  return std::move(args_[pos_++]);
}

std::optional<std::string> ArgCursor::nth(std::size_t n) {
  pos_ = std::min(args_.size(), pos_ + n);
  return next();
}

Parsed<std::string> ArgCursor::require_value(std::string_view name) {
  if (auto arg = next()) return std::move(*arg);
  return parse_error(fmt::format("missing value for {}", name));
}

Parsed<void> ArgCursor::expect_end() {
  if (auto arg = next()) return parse_error(fmt::format("unexpected extra argument: {}", *arg));
  return {};
}

Parsed<std::uint32_t> ArgCursor::require_u32(std::string_view name) {
  auto text = require_value(name);
  if (!text) return std::unexpected(std::move(text.error()));
  auto value = parse_unsigned_decimal<std::uint32_t>(*text);
  if (!value) return parse_error(fmt::format("invalid {} `{}`: {}", name, *text, value.error()));
  return *value;
}

}  // namespace korvo::cli
