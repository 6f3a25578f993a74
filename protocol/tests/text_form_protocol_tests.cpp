// Every protocol type renders, through the text forms the library compiles, and shows the names
// its description declares: each record's name and member names, each variant of every enum.
// The values are built from the descriptions too (every optional present, every list with one
// element), so a new member or variant is covered the day it is declared.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/text_form.hpp"

namespace korvo::protocol {
namespace {

template <class T>
inline constexpr bool is_optional = false;
template <class T>
inline constexpr bool is_optional<std::optional<T>> = true;
template <class T>
inline constexpr bool is_vector = false;
template <class T>
inline constexpr bool is_vector<std::vector<T>> = true;
template <class T>
inline constexpr bool is_map = false;
template <class V>
inline constexpr bool is_map<std::map<std::string, V>> = true;

// Lists and optionals stop filling at this depth, for types that hold themselves.
constexpr int fill_depth = 6;

template <class T>
T filled(int depth);

template <class E, std::size_t I>
E filled_alternative(int depth) {
  using Alt = std::variant_alternative_t<I, E>;
  return E(std::in_place_index<I>, filled<Alt>(depth));
}

// One value of each variant of a data enum.
template <class E>
std::vector<E> every_variant(int depth) {
  return [&]<std::size_t... I>(std::index_sequence<I...>) {
    return std::vector<E>{filled_alternative<E, I>(depth)...};
  }(std::make_index_sequence<std::variant_size_v<E>>{});
}

template <class T>
T filled(int depth) {
  if constexpr (std::is_same_v<T, bool>) {
    return true;
  } else if constexpr (std::is_arithmetic_v<T>) {
    return T(1);
  } else if constexpr (std::is_same_v<T, std::string>) {
    return "s";
  } else if constexpr (is_optional<T>) {
    if (depth >= fill_depth) return std::nullopt;
    return filled<typename T::value_type>(depth + 1);
  } else if constexpr (is_vector<T>) {
    if (depth >= fill_depth) return {};
    return T{filled<typename T::value_type>(depth + 1)};
  } else if constexpr (is_map<T>) {
    return T{{"k", filled<typename T::mapped_type>(depth + 1)}};
  } else if constexpr (DescribedRecord<T>) {
    T value{};
    std::apply([&](const auto&... m) { ((value.*(m.ptr) = filled<typename std::remove_cvref_t<decltype(m)>::Type>(depth + 1)), ...); },
               Describe<T>::members);
    return value;
  } else if constexpr (NewtypeAlternative<T>) {
    T value{};
    value.value = filled<typename T::newtype_value_type>(depth + 1);
    return value;
  } else if constexpr (DescribedDataEnum<T>) {
    return every_variant<T>(depth).back();
  } else {
    return T{};  // unit enums, unit variants, UUIDs
  }
}

template <DescribedRecord T>
void expect_member_names(const std::string& form, std::string_view shown_as) {
  EXPECT_TRUE(form.starts_with(shown_as)) << form;
  for (std::string_view key : member_keys<T>())
    EXPECT_NE(form.find(std::string(key) + ": "), std::string::npos) << shown_as << " lacks " << key << ": " << form;
}

template <class T>
void expect_names_shown() {
  if constexpr (is_optional<T> || is_vector<T>) {
    expect_names_shown<typename T::value_type>();
    // The list and optional forms themselves are compiled too.
    EXPECT_FALSE(to_text_form(filled<T>(0)).empty());
  } else if constexpr (DescribedRecord<T>) {
    SCOPED_TRACE(std::string(Describe<T>::name));
    expect_member_names<T>(to_text_form(filled<T>(0)), std::string(Describe<T>::name) + " { ");
  } else if constexpr (DescribedNewtype<T>) {
    EXPECT_TRUE(to_text_form(filled<T>(0)).starts_with(std::string(Describe<T>::name) + "("));
  } else if constexpr (DescribedUnitEnum<T>) {
    for (std::size_t i = 0; i < variant_count<T>; ++i)
      EXPECT_EQ(to_text_form(static_cast<T>(i)), Describe<T>::variants[i].name);
  } else if constexpr (DescribedDataEnum<T>) {
    SCOPED_TRACE(std::string(Describe<T>::name));
    const auto values = every_variant<T>(0);
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string form = to_text_form(values[i]);
      const std::string name(Describe<T>::variants[i].name);
      std::visit(
          [&](const auto& alt) {
            using Alt = std::remove_cvref_t<decltype(alt)>;
            if constexpr (UnitAlternative<Alt>)
              EXPECT_EQ(form, name);
            else if constexpr (NewtypeAlternative<Alt>)
              EXPECT_TRUE(form.starts_with(name + "(")) << form;
            else
              expect_member_names<Alt>(form, name + " { ");
          },
          values[i]);
      EXPECT_EQ(form.find('\n'), std::string::npos) << form;
    }
  } else {
    ADD_FAILURE() << "no description";
  }
}

#define KORVO_EXPECT_NAMES_SHOWN(...) expect_names_shown<__VA_ARGS__>();

TEST(TextFormCoverage, EveryProtocolTypeShowsItsDeclaredNames) {
  KORVO_INPUT_PROFILE_TYPES(KORVO_EXPECT_NAMES_SHOWN)
}

}  // namespace
}  // namespace korvo::protocol
