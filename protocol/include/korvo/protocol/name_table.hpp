#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace korvo::protocol {

// Exact, case-sensitive matching of a name against a type's table of member or variant names.
// Names are bucketed by length at compile time, so a lookup compares only the few names of the
// right length, and allocates nothing.
template <std::size_t N>
class NameTable {
 public:
  static constexpr std::size_t not_found = N;

  constexpr explicit NameTable(const std::array<std::string_view, N>& names) : names_(names) {
    for (std::size_t i = 0; i < N; ++i) order_[i] = static_cast<std::uint16_t>(i);
    for (std::size_t i = 1; i < N; ++i) {  // stable insertion sort by bucket
      auto v = order_[i];
      std::size_t j = i;
      while (j > 0 && bucket(names_[order_[j - 1]].size()) > bucket(names_[v].size())) {
        order_[j] = order_[j - 1];
        --j;
      }
      order_[j] = v;
    }
    std::size_t k = 0;
    for (std::size_t b = 0; b <= buckets + 1; ++b) {
      while (k < N && bucket(names_[order_[k]].size()) < b) ++k;
      start_[b] = static_cast<std::uint16_t>(k);
    }
  }

  const std::array<std::string_view, N>& names() const { return names_; }

  // The index of `name`, or `not_found`.
  std::size_t find(std::string_view name) const {
    const std::size_t b = bucket(name.size());
    for (std::size_t k = start_[b], end = start_[b + 1]; k < end; ++k) {
      std::string_view candidate = names_[order_[k]];
      if (candidate.size() == name.size() && same_bytes(candidate.data(), name.data(), name.size()))
        return order_[k];
    }
    return not_found;
  }

  // As find(), trying `hint` first: keys usually come in declaration order.
  std::size_t find(std::string_view name, std::size_t hint) const {
    if (hint < N) {
      std::string_view candidate = names_[hint];
      if (candidate.size() == name.size() && same_bytes(candidate.data(), name.data(), name.size()))
        return hint;
    }
    return find(name);
  }

 private:
  // Equality of two names of n bytes, in a few word loads: names are short, and a call to memcmp
  // for each candidate cost more than the comparing.
  static bool same_bytes(const char* a, const char* b, std::size_t n) {
    auto word = [](const char* p) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      return w;
    };
    auto half = [](const char* p) {
      std::uint32_t w;
      std::memcpy(&w, p, 4);
      return w;
    };
    if (n >= 8) {
      for (std::size_t i = 0; i + 8 < n; i += 8)
        if (word(a + i) != word(b + i)) return false;
      return word(a + n - 8) == word(b + n - 8);
    }
    if (n >= 4) return half(a) == half(b) && half(a + n - 4) == half(b + n - 4);
    for (std::size_t i = 0; i < n; ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  static constexpr std::size_t buckets = 64;  // lengths 0..63, then one bucket for the longer
  static constexpr std::size_t bucket(std::size_t length) { return length < buckets ? length : buckets; }

  std::array<std::string_view, N> names_;
  std::array<std::uint16_t, N> order_{};
  std::array<std::uint16_t, buckets + 2> start_{};
};

}  // namespace korvo::protocol
