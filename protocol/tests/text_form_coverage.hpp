#pragma once

// Every protocol type renders, through the text forms the library compiles, and shows the names
// its description declares: each record's name and member names, each variant of every enum.
// The types come from the groups' own lists and the names from the descriptions, so a new type,
// member or variant is covered the day it is declared. The messages are checked in a file of
// their own, which keeps either compile short.
#include <gtest/gtest.h>

#include <span>
#include <string>
#include <vector>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/display.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/events.hpp"
#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/interaction.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/protocol/performance.hpp"
#include "korvo/protocol/permissions.hpp"
#include "korvo/protocol/settings.hpp"
#include "korvo/protocol/status.hpp"
#include "korvo/protocol/text_form.hpp"

namespace korvo::protocol::text_form_coverage {

template <class E, std::size_t I>
E default_alternative() {
  E value;
  value.template emplace<I>();
  return value;
}

// One value of each variant of a data enum (a std::variant or a payload union), each as its
// alternative's default.
template <class E>
std::vector<E> every_variant() {
  return []<std::size_t... I>(std::index_sequence<I...>) {
    return std::vector<E>{default_alternative<E, I>()...};
  }(std::make_index_sequence<std::variant_size_v<E>>{});
}

// The checks themselves stay out of the templates, which only render and list names.
inline void expect_shown(std::string_view type, const std::string& form, const std::string& shown_as,
                         std::span<const std::string_view> keys = {}) {
  EXPECT_TRUE(form.starts_with(shown_as)) << type << ": " << form;
  for (std::string_view key : keys)
    EXPECT_NE(form.find(std::string(key) + ": "), std::string::npos) << type << " lacks " << key << ": " << form;
  EXPECT_EQ(form.find('\n'), std::string::npos) << type << ": " << form;
}

inline void expect_unit_shown(std::string_view type, const std::string& form, std::string_view name) {
  EXPECT_EQ(form, name) << type;
}

template <class T>
void expect_names_shown() {
  if constexpr (is_optional_v<T> || is_vector_v<T>) {
    expect_names_shown<typename T::value_type>();
    // The list and optional forms themselves are compiled too.
    EXPECT_FALSE(to_text_form(T{}).empty());
  } else if constexpr (DescribedRecord<T>) {
    static constexpr auto keys = member_keys<T>();
    expect_shown(Describe<T>::name, to_text_form(T{}), std::string(Describe<T>::name) + " { ", keys);
  } else if constexpr (DescribedNewtype<T>) {
    expect_shown(Describe<T>::name, to_text_form(T{}), std::string(Describe<T>::name) + "(");
  } else if constexpr (DescribedUnitEnum<T>) {
    for (std::size_t i = 0; i < variant_count<T>; ++i)
      expect_unit_shown(Describe<T>::name, to_text_form(static_cast<T>(i)), Describe<T>::variants[i].name);
  } else if constexpr (DescribedDataEnum<T>) {
    const auto values = every_variant<T>();
    for (std::size_t i = 0; i < values.size(); ++i) {
      const std::string form = to_text_form(values[i]);
      const std::string name(Describe<T>::variants[i].name);
      visit_variant(
          [&](const auto& alt) {
            using Alt = std::remove_cvref_t<decltype(alt)>;
            if constexpr (UnitAlternative<Alt>) {
              expect_unit_shown(Describe<T>::name, form, name);
            } else if constexpr (NewtypeAlternative<Alt>) {
              expect_shown(Describe<T>::name, form, name + "(");
            } else {
              static constexpr auto keys = member_keys<Alt>();
              expect_shown(Describe<T>::name, form, name + " { ", keys);
            }
          },
          values[i]);
    }
  } else {
    static_assert(sizeof(T) == 0, "no description");
  }
}

#define KORVO_EXPECT_NAMES_SHOWN(...) expect_names_shown<__VA_ARGS__>();

}  // namespace korvo::protocol::text_form_coverage
