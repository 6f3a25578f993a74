#pragma once

// Optional members of a record kept packed in one allocation: long lists of records that mostly
// leave them out stay a pointer wide there and cost no allocation, and a record that has several
// of them costs one allocation instead of one per text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

namespace korvo::protocol {

template <class T>
inline constexpr bool is_packable_v =
    std::is_same_v<T, std::optional<std::string>> || std::is_same_v<T, std::optional<std::uint64_t>>;

// The member of a packed block as it is read: a text as a view into the block, a number as it is.
template <class M>
using PackedView = std::conditional_t<std::is_same_v<M, std::optional<std::string>>,
                                      std::optional<std::string_view>, std::optional<std::uint64_t>>;

// A packed text held as its own string, for keeping beyond the record.
inline std::optional<std::string> owned(std::optional<std::string_view> text) {
  if (!text) return std::nullopt;
  return std::string(*text);
}

// What a packed block is built from: for each member, whether it is present, and its text or its
// number (kept in the block as eight bytes in the machine's order). Only the members whose bit is
// set in `present` are looked at, so that making one is cheap.
template <std::size_t K>
struct PackedParts {
  std::uint32_t present = 0;
  std::uint32_t numbers_given = 0;
  // Plain arrays rather than views, which would all be set to empty first.
  const char* text_data[K];
  std::size_t text_size[K];
  std::uint64_t numbers[K];

  void set_text(std::size_t i, std::string_view text) {
    present |= 1u << i;
    numbers_given &= ~(1u << i);
    text_data[i] = text.data();
    text_size[i] = text.size();
  }
  void set_number(std::size_t i, std::uint64_t n) {
    present |= 1u << i;
    numbers_given |= 1u << i;
    numbers[i] = n;
  }
  void clear(std::size_t i) {
    present &= ~(1u << i);
    numbers_given &= ~(1u << i);
  }
  std::size_t size_of(std::size_t i) const {
    if ((present & (1u << i)) == 0) return 0;
    return (numbers_given & (1u << i)) != 0 ? sizeof(std::uint64_t) : text_size[i];
  }
  const void* data_of(std::size_t i) const {
    return (numbers_given & (1u << i)) != 0 ? static_cast<const void*>(&numbers[i]) : text_data[i];
  }
};

// B is a plain struct of std::optional<std::string> and std::optional<std::uint64_t> members,
// listed in B::packed_members; it is what the block is made from and unpacked into, so that
// `.details = {{.label = "Maps"}}` makes one. Copies are deep; equal blocks hold equal members.
template <class B>
class Packed {
 public:
  static constexpr auto members = B::packed_members;
  static constexpr std::size_t K = std::tuple_size_v<decltype(members)>;
  static_assert(K > 0 && K <= 31);  // the block's first word also says how wide its ends are
  using Parts = PackedParts<K>;

  Packed() = default;
  Packed(const B& fields) : block_(build(parts_of(fields))) {}
  explicit Packed(const Parts& parts) : block_(build(parts)) {}
  Packed(const Packed& other) : block_(other.block_ ? copy(other.block_) : nullptr) {}
  Packed(Packed&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
  Packed& operator=(const Packed& other) {
    if (this != &other) reset(other.block_ ? copy(other.block_) : nullptr);
    return *this;
  }
  Packed& operator=(Packed&& other) noexcept {
    if (this != &other) reset(std::exchange(other.block_, nullptr));
    return *this;
  }
  ~Packed() { std::free(block_); }

  // Member I of B::packed_members.
  template <std::size_t I>
  auto at() const {
    using M = std::remove_cvref_t<decltype(std::declval<B&>().*std::get<I>(members))>;
    PackedView<M> out;
    if (block_ == nullptr || (present_bits() & (1u << I)) == 0) return out;
    const std::string_view bytes = bytes_of(I);
    if constexpr (std::is_same_v<M, std::optional<std::string>>) {
      out = bytes;
    } else {
      std::uint64_t n;
      std::memcpy(&n, bytes.data(), sizeof n);
      out = n;
    }
    return out;
  }
  // The member that `member` points to.
  template <auto member>
  auto get() const {
    constexpr std::size_t index = index_of<member>();
    static_assert(index < K, "not a packed member");
    return at<index>();
  }

  B unpack() const {
    B out{};
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((unpack_one<I>(out)), ...);
    }(std::make_index_sequence<K>{});
    return out;
  }
  // Changes the members through their unpacked form and packs them again.
  template <class F>
  void edit(F&& change) {
    B fields = unpack();
    std::forward<F>(change)(fields);
    reset(build(parts_of(fields)));
  }
  // The members' parts as they are now, viewing this block (valid while it is unchanged).
  Parts parts() const {
    Parts out;
    if (block_ == nullptr) return out;
    for (std::size_t i = 0; i < K; ++i) {
      if ((present_bits() & (1u << i)) == 0) continue;
      out.present |= 1u << i;
      const std::string_view bytes = bytes_of(i);
      out.text_data[i] = bytes.data();
      out.text_size[i] = bytes.size();
    }
    return out;
  }
  bool empty() const noexcept { return block_ == nullptr; }

  template <auto member>
  static consteval std::size_t index_of() {
    std::size_t found = K;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((found = found == K && same_member(std::get<I>(members), member) ? I : found), ...);
    }(std::make_index_sequence<K>{});
    return found;
  }

  friend bool operator==(const Packed& a, const Packed& b) {
    if (a.block_ == nullptr || b.block_ == nullptr) return a.block_ == b.block_;
    const std::size_t size = size_of(a.block_);
    return size == size_of(b.block_) && std::memcmp(a.block_, b.block_, size) == 0;
  }

 private:
  // The block: one word of which members are present (bit 31 set where the ends are four bytes
  // wide, two otherwise), where each present one's bytes end after the ends, in member order, then
  // the bytes. An absent member takes no room at all: in a list of records that set a few short
  // texts, a fixed table of every member's end would outweigh the texts themselves. A block is made
  // only when a member is present, and equal members make equal blocks.
  static constexpr std::uint32_t wide_ends = 1u << 31;

  template <class P, class Q>
  static consteval bool same_member(P p, Q q) {
    if constexpr (std::is_same_v<P, Q>)
      return p == q;
    else
      return false;
  }

  // Without the processor's own count (not in the baseline x86-64), GCC calls out for it.
  static std::uint32_t bits_set(std::uint32_t v) noexcept {
#if defined(__POPCNT__)
    return static_cast<std::uint32_t>(__builtin_popcount(v));
#else
    v = v - ((v >> 1) & 0x55555555u);
    v = (v & 0x33333333u) + ((v >> 2) & 0x33333333u);
    return (((v + (v >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
#endif
  }
  static std::uint32_t first_word(const char* block) noexcept {
    std::uint32_t w;
    std::memcpy(&w, block, sizeof w);
    return w;
  }
  std::uint32_t present_bits() const noexcept { return first_word(block_) & ~wide_ends; }
  // The end of the present member of rank `rank` (0 for the first present one), and where the
  // bytes start.
  static std::uint32_t end_at(const char* block, std::size_t rank) noexcept {
    if ((first_word(block) & wide_ends) != 0) {
      std::uint32_t e;
      std::memcpy(&e, block + sizeof(std::uint32_t) + rank * sizeof e, sizeof e);
      return e;
    }
    std::uint16_t e;
    std::memcpy(&e, block + sizeof(std::uint32_t) + rank * sizeof e, sizeof e);
    return e;
  }
  static std::size_t bytes_start(const char* block) noexcept {
    const std::uint32_t w = first_word(block);
    const auto count = static_cast<std::size_t>(bits_set(w & ~wide_ends));
    return sizeof(std::uint32_t) + count * ((w & wide_ends) != 0 ? 4 : 2);
  }
  std::string_view bytes_of(std::size_t i) const noexcept {
    const auto rank = static_cast<std::size_t>(bits_set(present_bits() & ((1u << i) - 1)));
    const std::uint32_t begin = rank == 0 ? 0 : end_at(block_, rank - 1);
    return std::string_view(block_ + bytes_start(block_) + begin, end_at(block_, rank) - begin);
  }

  static Parts parts_of(const B& fields) {
    Parts out;
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (([&] {
         const auto& m = fields.*std::get<I>(members);
         static_assert(is_packable_v<std::remove_cvref_t<decltype(m)>>,
                       "a packed member is an optional text or an optional 64-bit count");
         if (!m) return;
         if constexpr (std::is_same_v<std::remove_cvref_t<decltype(m)>, std::optional<std::string>>)
           out.set_text(I, *m);
         else
           out.set_number(I, *m);
       }()),
       ...);
    }(std::make_index_sequence<K>{});
    return out;
  }

  template <std::size_t I>
  void unpack_one(B& out) const {
    if (auto v = at<I>()) (out.*std::get<I>(members)).emplace(*v);
  }

  // The texts that B names in `empty_means_absent` are left out when empty, so that a record
  // given an empty one equals the record that never had it.
  static constexpr std::uint32_t empty_means_absent = [] {
    if constexpr (requires { B::empty_means_absent; })
      return std::uint32_t{B::empty_means_absent};
    else
      return std::uint32_t{0};
  }();

  // A member's bytes are mostly a short text, for which a call to memcpy costs more than the
  // copy: up to 32 bytes are moved in two loads that may overlap, none outside the n bytes.
  static void copy_bytes(char* to, const char* from, std::size_t n) noexcept {
    auto two = [&]<std::size_t W>(std::integral_constant<std::size_t, W>) {
      char head[W], tail[W];
      std::memcpy(head, from, W);
      std::memcpy(tail, from + n - W, W);
      std::memcpy(to, head, W);
      std::memcpy(to + n - W, tail, W);
    };
    if (n > 32) {
      std::memcpy(to, from, n);
    } else if (n >= 16) {
      two(std::integral_constant<std::size_t, 16>{});
    } else if (n >= 8) {
      two(std::integral_constant<std::size_t, 8>{});
    } else if (n >= 4) {
      two(std::integral_constant<std::size_t, 4>{});
    } else if (n != 0) {
      to[0] = from[0];
      to[n / 2] = from[n / 2];
      to[n - 1] = from[n - 1];
    }
  }

  // The index of the lowest bit set in a non-zero `bits`.
  static std::size_t lowest(std::uint32_t bits) noexcept { return static_cast<std::size_t>(__builtin_ctz(bits)); }

  // Each loop visits only the members present: a block holds a few of them.
  static char* build(const Parts& parts) {
    std::uint32_t present = parts.present;
    if constexpr (empty_means_absent != 0) {
      for (std::uint32_t m = present & empty_means_absent; m != 0; m &= m - 1)
        if (parts.size_of(lowest(m)) == 0) present &= ~(m & (0u - m));
    }
    if (present == 0) return nullptr;
    std::size_t total = 0;
    for (std::uint32_t m = present; m != 0; m &= m - 1) total += parts.size_of(lowest(m));
    const std::size_t count = bits_set(present);
    if (total > UINT32_MAX) throw std::bad_alloc();
    const bool wide = total > UINT16_MAX;
    const std::uint32_t word = present | (wide ? wide_ends : 0);
    auto fill = [&]<class End>(End) {
      const std::size_t start = sizeof word + count * sizeof(End);
      auto* block = static_cast<char*>(std::malloc(start + total));
      if (block == nullptr) throw std::bad_alloc();
      std::memcpy(block, &word, sizeof word);
      End end = 0;
      std::size_t rank = 0;
      for (std::uint32_t m = present; m != 0; m &= m - 1) {
        const std::size_t i = lowest(m);
        const std::size_t n = parts.size_of(i);
        copy_bytes(block + start + end, static_cast<const char*>(parts.data_of(i)), n);
        end = static_cast<End>(end + n);
        std::memcpy(block + sizeof word + rank++ * sizeof(End), &end, sizeof end);
      }
      return block;
    };
    return wide ? fill(std::uint32_t{}) : fill(std::uint16_t{});
  }
  static std::size_t size_of(const char* block) noexcept {
    const auto count = static_cast<std::size_t>(bits_set(first_word(block) & ~wide_ends));
    return bytes_start(block) + end_at(block, count - 1);
  }
  static char* copy(const char* block) {
    const std::size_t n = size_of(block);
    auto* out = static_cast<char*>(std::malloc(n));
    if (out == nullptr) throw std::bad_alloc();
    std::memcpy(out, block, n);
    return out;
  }
  void reset(char* block) noexcept {
    std::free(block_);
    block_ = block;
  }

  char* block_ = nullptr;
};

}  // namespace korvo::protocol
