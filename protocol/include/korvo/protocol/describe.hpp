#pragma once

// The one description of each protocol type. Reading, writing, the one-line text form and the
// name matchers all walk these descriptions; a type says here, once, what it is on the wire.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "korvo/protocol/packed.hpp"

namespace korvo::protocol {

// Specialised once per record and enum (see protocol/README.md).
template <class T>
struct Describe;

// How a member may be left out on input. A defaulted member keeps the value that the record's
// own default member initialiser gives it.
enum class Presence : std::uint8_t { Required, Optional, Defaulted };
// How a member is written: always, or left out when absent (optional) or empty (list).
enum class WriteRule : std::uint8_t { Always, OmitWhenAbsent, OmitWhenEmpty };
inline constexpr WriteRule omit_when_absent = WriteRule::OmitWhenAbsent;
inline constexpr WriteRule omit_when_empty = WriteRule::OmitWhenEmpty;

template <class C, class M>
struct MemberDesc {
  using Class = C;
  using Type = M;
  std::string_view key;  // the JSON key, which is also the declared name
  M C::*ptr;
  Presence presence;
  WriteRule write;

  constexpr const M& of(const C& value) const { return value.*ptr; }
  constexpr M& of(C& value) const { return value.*ptr; }
  void set(C& value, M member) const { value.*ptr = std::move(member); }
};

// A member kept in the record's packed block (packed.hpp): read as a view of the block, and set
// by packing the block again. A required one is a text on the wire, never null: absent in the
// block, it reads as the empty text.
template <class C, class B, std::size_t I, bool Required = false>
struct PackedMemberDesc {
  using Class = C;
  using Block = B;
  using Type = std::remove_cvref_t<decltype(std::declval<B&>().*std::get<I>(B::packed_members))>;
  static constexpr std::size_t slot = I;
  static constexpr bool required_text = Required;
  static_assert(!Required || std::is_same_v<Type, std::optional<std::string>>, "only a text can be required");
  std::string_view key;
  Packed<B> C::*block;
  Presence presence;
  WriteRule write;

  auto of(const C& value) const {
    if constexpr (Required)
      return (value.*block).template at<I>().value_or(std::string_view());
    else
      return (value.*block).template at<I>();
  }
  void set(C& value, Type member) const {
    (value.*block).edit([&](B& fields) { fields.*std::get<I>(B::packed_members) = std::move(member); });
  }
};

template <class D>
inline constexpr bool is_packed_member_v = false;
template <class C, class B, std::size_t I, bool Required>
inline constexpr bool is_packed_member_v<PackedMemberDesc<C, B, I, Required>> = true;

template <class T>
inline constexpr bool is_optional_v = false;
template <class T>
inline constexpr bool is_optional_v<std::optional<T>> = true;
template <class T>
inline constexpr bool is_vector_v = false;
template <class T, class A>
inline constexpr bool is_vector_v<std::vector<T, A>> = true;
template <class T>
inline constexpr bool is_map_v = false;
template <class K, class V, class C, class A>
inline constexpr bool is_map_v<std::map<K, V, C, A>> = true;

template <class C, class M>
constexpr MemberDesc<C, M> required(std::string_view key, M C::*ptr, WriteRule write = WriteRule::Always) {
  return {key, ptr, Presence::Required, write};
}
// Absent when the key is missing or null; in the array form its position must still be there.
template <class C, class M>
constexpr MemberDesc<C, M> optional(std::string_view key, M C::*ptr, WriteRule write = WriteRule::Always) {
  static_assert(is_optional_v<M>, "an optional member must be a std::optional");
  return {key, ptr, Presence::Optional, write};
}
// Takes the record's default when the key is missing or the array form ends before it.
template <class C, class M>
constexpr MemberDesc<C, M> defaulted(std::string_view key, M C::*ptr, WriteRule write = WriteRule::Always) {
  return {key, ptr, Presence::Defaulted, write};
}
// The same for a member of the record's packed block: `optional<&Details::label>("label",
// &AppSummary::details)`.
template <auto member, class C, class B>
constexpr PackedMemberDesc<C, B, Packed<B>::template index_of<member>(), true> required(
    std::string_view key, Packed<B> C::*block, WriteRule write = WriteRule::Always) {
  return {key, block, Presence::Required, write};
}
template <auto member, class C, class B>
constexpr PackedMemberDesc<C, B, Packed<B>::template index_of<member>()> optional(
    std::string_view key, Packed<B> C::*block, WriteRule write = WriteRule::Always) {
  return {key, block, Presence::Optional, write};
}
template <auto member, class C, class B>
constexpr PackedMemberDesc<C, B, Packed<B>::template index_of<member>()> defaulted(
    std::string_view key, Packed<B> C::*block, WriteRule write = WriteRule::Always) {
  return {key, block, Presence::Defaulted, write};
}

// One variant of an enum: its declared name (text form) and its wire name (JSON). A catch-all
// variant has no wire name of its own for reading: every unknown name reads as it, and it is
// written as `wire`.
struct VariantDesc {
  std::string_view name;
  std::string_view wire;
  bool catch_all = false;
};
constexpr VariantDesc variant(std::string_view name) { return {name, name, false}; }
constexpr VariantDesc variant(std::string_view name, std::string_view wire) { return {name, wire, false}; }
constexpr VariantDesc catch_all_variant(std::string_view name, std::string_view wire) {
  return {name, wire, true};
}

// Bases of the alternatives of a data enum (a std::variant): a variant that carries nothing, and
// one that carries a single unnamed value. Alternatives with named members are described
// records with an `enum_name`.
struct UnitVariant {
  friend bool operator==(const UnitVariant&, const UnitVariant&) = default;
};
template <class V>
struct Newtype {
  using newtype_value_type = V;
  V value{};
  friend bool operator==(const Newtype&, const Newtype&) = default;
};

template <class T>
inline constexpr bool is_variant_v = false;
template <class... A>
inline constexpr bool is_variant_v<std::variant<A...>> = true;
// The payload enums of many variants are PayloadUnions (payload_enum.hpp), which the generic code
// reaches as it does a std::variant: variant_size, variant_alternative, index(), emplace<I>() and
// visit_variant().
template <class T>
  requires requires { typename T::payload_alternatives; }
inline constexpr bool is_variant_v<T> = true;

template <class F, class V>
decltype(auto) visit_variant(F&& f, V&& value) {
  if constexpr (requires { typename std::remove_cvref_t<V>::payload_alternatives; })
    return std::forward<V>(value).visit(std::forward<F>(f));
  else
    return std::visit(std::forward<F>(f), std::forward<V>(value));
}

// A struct variant of a payload enum describes its members in its own body, beside them
// (KORVO_VARIANT_MEMBERS); its enum is the one its namespace names in `variant_enum_name`.
template <class T>
  requires requires { T::korvo_variant_members(); }
struct Describe<T> {
  static constexpr std::string_view enum_name = T::korvo_variant_enum_name;
  static constexpr std::string_view name = T::korvo_variant_name;
  static constexpr auto members = T::korvo_variant_members();
};

template <class T>
concept DescribedRecord = requires { Describe<T>::members; };
template <class T>
concept DescribedUnitEnum = std::is_enum_v<T> && requires { Describe<T>::variants; };
template <class T>
concept DescribedDataEnum = is_variant_v<T> && requires { Describe<T>::variants; };
// An input-profile enum whose variant stands in a tag member (`kind`, `scope`).
template <class T>
concept DescribedTaggedEnum = DescribedDataEnum<T> && requires { Describe<T>::tag_key; };
template <class T>
concept UnitAlternative = std::is_base_of_v<UnitVariant, T>;
template <class T>
concept NewtypeAlternative = requires { typename T::newtype_value_type; } &&
                             std::is_base_of_v<Newtype<typename T::newtype_value_type>, T>;

// A record of one unnamed value: a Newtype<V> whose description gives only its name
// (ProfileId). On the wire it is its value alone; the text form shows it as `Name(value)`.
template <class T>
concept DescribedNewtype = NewtypeAlternative<T> && requires { Describe<T>::name; } && !DescribedRecord<T>;

template <DescribedRecord T>
inline constexpr std::size_t member_count = std::tuple_size_v<std::remove_cvref_t<decltype(Describe<T>::members)>>;

template <DescribedRecord T>
constexpr std::array<std::string_view, member_count<T>> member_keys() {
  return std::apply([](const auto&... m) { return std::array<std::string_view, sizeof...(m)>{m.key...}; },
                    Describe<T>::members);
}

// The name the record is declared under (text form).
template <DescribedRecord T>
constexpr std::string_view record_name() {
  return Describe<T>::name;
}
// The name the readers' messages use; differs where a record is read under another name.
template <DescribedRecord T>
constexpr std::string_view record_wire_name() {
  if constexpr (requires { Describe<T>::wire_name; })
    return Describe<T>::wire_name;
  else
    return Describe<T>::name;
}
// A struct variant names its enum ("struct variant AdminRequestPayload::LaunchApp").
template <DescribedRecord T>
inline constexpr bool is_struct_variant = requires { Describe<T>::enum_name; };

template <DescribedRecord T>
constexpr bool denies_unknown_fields() {
  if constexpr (requires { Describe<T>::deny_unknown_fields; })
    return Describe<T>::deny_unknown_fields;
  else
    return false;
}

// "struct AppSummary", "struct variant AdminRequestPayload::StopApp".
template <DescribedRecord T>
std::string record_expecting_text() {
  if constexpr (is_struct_variant<T>)
    return std::string("struct variant ")
        .append(Describe<T>::enum_name)
        .append("::")
        .append(Describe<T>::name);
  else
    return std::string("struct ").append(record_wire_name<T>());
}

template <class E>
inline constexpr std::size_t variant_count = std::tuple_size_v<std::remove_cvref_t<decltype(Describe<E>::variants)>>;

// The wire names that the matcher accepts, in declaration order (the catch-all left out).
template <class E>
constexpr auto matched_wire_names() {
  constexpr auto& vs = Describe<E>::variants;
  constexpr std::size_t n = [] {
    std::size_t k = 0;
    for (const auto& v : Describe<E>::variants) k += v.catch_all ? 0 : 1;
    return k;
  }();
  std::array<std::string_view, n> names{};
  std::size_t k = 0;
  for (const auto& v : vs)
    if (!v.catch_all) names[k++] = v.wire;
  return names;
}

template <class E>
constexpr std::size_t catch_all_index() {
  for (std::size_t i = 0; i < variant_count<E>; ++i)
    if (Describe<E>::variants[i].catch_all) return i;
  return variant_count<E>;
}

// Walks a record's members in declaration order: f(key, member value). The one-line text form
// and other generic views are built on this.
template <DescribedRecord T, class F>
void for_each_member(const T& value, F&& f) {
  std::apply([&](const auto&... m) { (f(m.key, m.of(value)), ...); }, Describe<T>::members);
}

// The declared name of an enum value's variant (not its wire name).
template <class E>
  requires(std::is_enum_v<E> || is_variant_v<E>)
constexpr std::string_view variant_name(const E& value) {
  std::size_t index;
  if constexpr (std::is_enum_v<E>)
    index = static_cast<std::size_t>(value);
  else
    index = value.index();
  return index < variant_count<E> ? Describe<E>::variants[index].name : std::string_view();
}

}  // namespace korvo::protocol

// In the body of the struct variant `Name`: its members, given as for a record with `T` standing
// for the struct, and its comparison (member by member, as the compiler derives it).
#define KORVO_VARIANT_MEMBERS(Name, ...) KORVO_VARIANT_MEMBERS_AS(Name, Name, __VA_ARGS__)
// The same for a struct `Type` that is the variant `Name`: a struct template that stands for a
// variant of the same name and members in more than one enum, each type naming its own enum.
#define KORVO_VARIANT_MEMBERS_AS(Type, Name, ...)                                \
  static constexpr std::string_view korvo_variant_enum_name = variant_enum_name; \
  static constexpr std::string_view korvo_variant_name = #Name;                  \
  static constexpr auto korvo_variant_members() {                                \
    using T = Type;                                                              \
    return std::tuple{__VA_ARGS__};                                              \
  }                                                                              \
  friend bool operator==(const Type&, const Type&) = default
