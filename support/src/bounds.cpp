#include "korvo/support/bounds.hpp"

#include <charconv>
#include <cstdint>

#include <fmt/format.h>

namespace korvo {

std::chrono::milliseconds shortened_bound(std::optional<std::string_view> text, std::chrono::milliseconds bound) {
  if (!text || text->empty() || text->size() > 9) return bound;
  std::int64_t ms = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), ms);
  if (error != std::errc{} || end != text->data() + text->size() || ms <= 0) return bound;
  return std::chrono::milliseconds(ms) < bound ? std::chrono::milliseconds(ms) : bound;
}

std::string bound_text(std::chrono::milliseconds bound) {
  if (bound.count() % 1000 == 0) return fmt::format("{} s", bound.count() / 1000);
  return fmt::format("{} ms", bound.count());
}

}  // namespace korvo
