#pragma once

// The payload enums of the admin messages (114, 53 and 18 variants), declared from one list of
// their variants.
//
// A payload enum lists its variants once, in declaration order, as an X-macro
// LIST(UNIT, VALUE, FIELDS) of UNIT(Name), VALUE(Name, Type) and FIELDS(Name, group) entries,
// expanded inside the namespace of the variants' structs. The struct of each FIELDS variant is
// declared by hand before the list, with its description in its body (KORVO_VARIANT_MEMBERS), and
// `group` names the compile group whose .cpp file compiles its reader and writer. From the list:
//   KORVO_PAYLOAD_DECLARE_STRUCTS(LIST)   the structs of the unit and value variants
//   KORVO_PAYLOAD_CLASS(Name, LIST)       the enum, a PayloadUnion of them all
//   KORVO_PAYLOAD_NAMES(LIST)             the initialiser of Describe<E>::variants
//   KORVO_PAYLOAD_STRUCT_VARIANTS(LIST, F) F(Name, group) for each struct variant: the extern
//                                         declarations, and with KORVO_PAYLOAD_IN_GROUP the
//                                         instantiations of one group
// so that the alternatives, the names and the compiled codecs cannot fall out of step.
//
// Why not a std::variant: libstdc++ reaches alternative I through I nested unions, so a 114-way
// variant makes thousands of functions whose names each spell out the remaining alternatives;
// that cost a file that merely handled a message half a minute of compile time and made every
// debug binary a quarter of a gigabyte. A PayloadUnion holds the alternative in raw storage and
// dispatches through one table per operation, with names that carry only the list's own short
// name; its copies, moves, comparison and destruction are compiled once, in the group's .cpp file
// (KORVO_PAYLOAD_CLASS_DEFINE). It offers index(), get_if<T>(), holds_alternative<T>(), visit(f)
// and emplace<I>(), and std::variant_size / std::variant_alternative, which is what the JSON
// engine and the text form use.

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <new>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>

#include "korvo/protocol/describe.hpp"

namespace korvo::protocol {

namespace detail {
template <std::size_t I, class T>
struct Indexed {
  using type = T;
};
template <std::size_t I, class T>
Indexed<I, T> indexed_at(const Indexed<I, T>&);  // only named in decltype
template <class Seq, class... A>
struct IndexedTypes;
template <std::size_t... I, class... A>
struct IndexedTypes<std::index_sequence<I...>, A...> : Indexed<I, A>... {};
}  // namespace detail

// The alternatives of a payload enum in declaration order (the first parameter is ignored, so
// that an X-macro can put a comma before every alternative). A payload names its list with a
// struct of its own deriving from this.
template <class Ignored, class... A>
struct PayloadAlternatives {
  static constexpr std::size_t count = sizeof...(A);
  static_assert(count > 0 && count <= 255, "an index must fit in a byte");

  template <std::size_t I>
  using at = typename decltype(detail::indexed_at<I>(
      std::declval<detail::IndexedTypes<std::index_sequence_for<A...>, A...>>()))::type;

  // The index of T, or count when T is none of them.
  template <class T>
  static constexpr std::size_t index_of = [] {
    constexpr bool same[] = {std::is_same_v<T, A>...};
    for (std::size_t i = 0; i < count; ++i)
      if (same[i]) return i;
    return count;
  }();

  static constexpr std::size_t size = std::max({sizeof(A)...});
  static constexpr std::size_t align = std::max({alignof(A)...});
  static constexpr bool nothrow = ((std::is_nothrow_default_constructible_v<A> &&
                                    std::is_nothrow_move_constructible_v<A> && std::is_nothrow_move_assignable_v<A>) &&
                                   ...);
};

// One of the alternatives of L, held in place.
template <class L>
class PayloadUnion {
 public:
  using payload_alternatives = L;
  template <std::size_t I>
  using alternative = typename L::template at<I>;

  std::size_t index() const noexcept { return index_; }

  template <class T>
  bool holds_alternative() const noexcept {
    static_assert(L::template index_of<T> < L::count, "not an alternative of this enum");
    return index_ == L::template index_of<T>;
  }
  template <class T>
  T* get_if() noexcept {
    return holds_alternative<T>() ? std::launder(reinterpret_cast<T*>(storage_)) : nullptr;
  }
  template <class T>
  const T* get_if() const noexcept {
    return holds_alternative<T>() ? std::launder(reinterpret_cast<const T*>(storage_)) : nullptr;
  }

  // Replaces the value with a default alternative I.
  template <std::size_t I>
  alternative<I>& emplace() noexcept {
    destroy();
    index_ = static_cast<std::uint8_t>(I);
    return *::new (static_cast<void*>(storage_)) alternative<I>();
  }

  // f(alternative) for the alternative held; every alternative must give f's result type.
  template <class F>
  decltype(auto) visit(F&& f) const& {
    using R = std::invoke_result_t<F&, const alternative<0>&>;
    static constexpr auto table = []<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<R (*)(F&, const void*), L::count>{&visit_const<I, F, R>...};
    }(std::make_index_sequence<L::count>{});
    return table[index_](f, storage_);
  }
  template <class F>
  decltype(auto) visit(F&& f) & {
    using R = std::invoke_result_t<F&, alternative<0>&>;
    static constexpr auto table = []<std::size_t... I>(std::index_sequence<I...>) {
      return std::array<R (*)(F&, void*), L::count>{&visit_mutable<I, F, R>...};
    }(std::make_index_sequence<L::count>{});
    return table[index_](f, storage_);
  }

 protected:
  static_assert(L::nothrow, "alternatives are built, moved and reset without throwing");

  PayloadUnion() noexcept { ::new (static_cast<void*>(storage_)) alternative<0>(); }
  template <class T>
  PayloadUnion(std::in_place_t, T&& alt) noexcept(std::is_nothrow_constructible_v<std::remove_cvref_t<T>, T&&>)
      : index_(static_cast<std::uint8_t>(L::template index_of<std::remove_cvref_t<T>>)) {
    ::new (static_cast<void*>(storage_)) std::remove_cvref_t<T>(std::forward<T>(alt));
  }
  // A copy that throws leaves nothing built, and the union is not constructed.
  PayloadUnion(const PayloadUnion& other) : index_(other.index_) { ops[index_].copy(storage_, other.storage_); }
  PayloadUnion(PayloadUnion&& other) noexcept : index_(other.index_) { ops[index_].move(storage_, other.storage_); }
  PayloadUnion& operator=(const PayloadUnion& other) {
    if (this == &other) return *this;
    if (index_ == other.index_) {
      ops[index_].copy_assign(storage_, other.storage_);
    } else {
      PayloadUnion copy(other);  // may throw; this is untouched then
      *this = std::move(copy);
    }
    return *this;
  }
  PayloadUnion& operator=(PayloadUnion&& other) noexcept {
    if (this == &other) return *this;
    if (index_ == other.index_) {
      ops[index_].move_assign(storage_, other.storage_);
    } else {
      destroy();
      index_ = other.index_;
      ops[index_].move(storage_, other.storage_);
    }
    return *this;
  }
  ~PayloadUnion() { destroy(); }

  bool equals(const PayloadUnion& other) const {
    return index_ == other.index_ && ops[index_].equal(storage_, other.storage_);
  }

 private:
  struct Ops {
    void (*copy)(void*, const void*);
    void (*move)(void*, void*);
    void (*copy_assign)(void*, const void*);
    void (*move_assign)(void*, void*);
    void (*destroy)(void*) noexcept;
    bool (*equal)(const void*, const void*);
  };

  template <std::size_t I>
  static constexpr Ops ops_at = {
      [](void* dst, const void* src) { ::new (dst) alternative<I>(*static_cast<const alternative<I>*>(src)); },
      [](void* dst, void* src) { ::new (dst) alternative<I>(std::move(*static_cast<alternative<I>*>(src))); },
      [](void* dst, const void* src) {
        *static_cast<alternative<I>*>(dst) = *static_cast<const alternative<I>*>(src);
      },
      [](void* dst, void* src) { *static_cast<alternative<I>*>(dst) = std::move(*static_cast<alternative<I>*>(src)); },
      [](void* p) noexcept { std::destroy_at(static_cast<alternative<I>*>(p)); },
      [](const void* a, const void* b) -> bool {
        return *static_cast<const alternative<I>*>(a) == *static_cast<const alternative<I>*>(b);
      }};
  // Typed, so that the table (and every alternative's copy) is built only where it is used.
  static constexpr std::array<Ops, L::count> ops = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<Ops, L::count>{ops_at<I>...};
  }(std::make_index_sequence<L::count>{});

  template <std::size_t I, class F, class R>
  static R visit_const(F& f, const void* p) {
    return std::invoke(f, *std::launder(static_cast<const alternative<I>*>(p)));
  }
  template <std::size_t I, class F, class R>
  static R visit_mutable(F& f, void* p) {
    return std::invoke(f, *std::launder(static_cast<alternative<I>*>(p)));
  }

  void destroy() noexcept { ops[index_].destroy(storage_); }

  alignas(L::align) std::byte storage_[L::size];
  std::uint8_t index_ = 0;
};

namespace detail {
template <class T, class L>
inline constexpr bool is_one_of = L::template index_of<T> < L::count;
}  // namespace detail

}  // namespace korvo::protocol

#define KORVO_PAYLOAD_DECLARE_STRUCTS(LIST) \
  LIST(KORVO_PAYLOAD_UNIT_STRUCT_, KORVO_PAYLOAD_VALUE_STRUCT_, KORVO_PAYLOAD_NONE_)
#define KORVO_PAYLOAD_UNIT_STRUCT_(Name) \
  struct Name : ::korvo::protocol::UnitVariant {};
#define KORVO_PAYLOAD_VALUE_STRUCT_(Name, ...) \
  struct Name : ::korvo::protocol::Newtype<__VA_ARGS__> {};
#define KORVO_PAYLOAD_NONE_(...)

#define KORVO_PAYLOAD_NAMES(LIST) {LIST(KORVO_PAYLOAD_NAME_, KORVO_PAYLOAD_NAME_, KORVO_PAYLOAD_NAME_)}
#define KORVO_PAYLOAD_NAME_(Name, ...) ::korvo::protocol::variant(#Name),

// The enum `Name` and its list `Name##Alternatives`. It is built from one of its alternatives; a
// default one holds the first.
#define KORVO_PAYLOAD_CLASS(Name, LIST)                                                                \
  struct Name##Alternatives                                                                           \
      : ::korvo::protocol::PayloadAlternatives<void LIST(KORVO_PAYLOAD_ALT_, KORVO_PAYLOAD_ALT_,        \
                                                         KORVO_PAYLOAD_ALT_)> {};                     \
  class Name : public ::korvo::protocol::PayloadUnion<Name##Alternatives> {                           \
   public:                                                                                            \
    Name() noexcept;                                                                                  \
    Name(const Name&);                                                                                \
    Name(Name&&) noexcept;                                                                            \
    Name& operator=(const Name&);                                                                     \
    Name& operator=(Name&&) noexcept;                                                                 \
    ~Name();                                                                                          \
    template <class Alt>                                                                              \
      requires ::korvo::protocol::detail::is_one_of<std::remove_cvref_t<Alt>, Name##Alternatives>     \
    Name(Alt&& alt) noexcept(std::is_nothrow_constructible_v<std::remove_cvref_t<Alt>, Alt&&>)        \
        : PayloadUnion(std::in_place, std::forward<Alt>(alt)) {}                                      \
    bool operator==(const Name& other) const;                                                         \
  }
#define KORVO_PAYLOAD_ALT_(Name, ...) , Name

// In the group's .cpp file, for the class `Scope::Name`.
#define KORVO_PAYLOAD_CLASS_DEFINE(Scope, Name)                                 \
  Scope::Name::Name() noexcept = default;                                       \
  Scope::Name::Name(const Name&) = default;                                     \
  Scope::Name::Name(Name&&) noexcept = default;                                 \
  Scope::Name& Scope::Name::operator=(const Name&) = default;                   \
  Scope::Name& Scope::Name::operator=(Name&&) noexcept = default;               \
  Scope::Name::~Name() = default;                                               \
  bool Scope::Name::operator==(const Name& other) const { return equals(other); }

// The std::variant traits of the class `Type` (qualified), at global scope.
#define KORVO_PAYLOAD_STD_TRAITS(Type)                                                         \
  template <>                                                                                  \
  struct std::variant_size<Type> : std::integral_constant<std::size_t, Type::payload_alternatives::count> {}; \
  template <std::size_t I>                                                                     \
  struct std::variant_alternative<I, Type> {                                                   \
    using type = Type::alternative<I>;                                                         \
  }

// F(Name, group) for each struct variant of LIST.
#define KORVO_PAYLOAD_STRUCT_VARIANTS(LIST, F) LIST(KORVO_PAYLOAD_NONE_, KORVO_PAYLOAD_NONE_, F)

// `__VA_ARGS__` when `group` is the group that the current file compiles, else nothing. The
// file says which one it compiles before expanding a list:
//   #define KORVO_PAYLOAD_GROUP_apps KORVO_PAYLOAD_COMPILED_HERE
#define KORVO_PAYLOAD_IN_GROUP(group, ...) \
  KORVO_PAYLOAD_CAT_(KORVO_PAYLOAD_WHEN_, KORVO_PAYLOAD_PROBE_(KORVO_PAYLOAD_CAT_(KORVO_PAYLOAD_GROUP_, group)))(__VA_ARGS__)
#define KORVO_PAYLOAD_COMPILED_HERE ~, 1
#define KORVO_PAYLOAD_PROBE_(...) KORVO_PAYLOAD_SECOND_(__VA_ARGS__, 0, ~)
#define KORVO_PAYLOAD_SECOND_(a, b, ...) b
#define KORVO_PAYLOAD_CAT_(a, b) KORVO_PAYLOAD_CAT2_(a, b)
#define KORVO_PAYLOAD_CAT2_(a, b) a##b
#define KORVO_PAYLOAD_WHEN_0(...)
#define KORVO_PAYLOAD_WHEN_1(...) __VA_ARGS__
