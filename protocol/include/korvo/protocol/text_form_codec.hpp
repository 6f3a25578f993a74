#pragma once

// The generic text form over Describe<T>. Include this only in the .cpp files that compile a
// group's text forms (KORVO_TEXT_FORM_INSTANTIATE); everything else includes text_form.hpp.
//
//   record        Name { key: value, key: value }     (a record without members: Name)
//   one value     Name(value)                          (ProfileId, newtype variants)
//   variant       Name, Name(value), Name { key: value }  (the enum's own name never shows)
//   optional      None, Some(value)
//   list          [a, b]          map  {"k": v}, ascending keys          set  {a, b}
//   text          "..." with escapes                   UUID  bare, hyphenated lower case
//
// A description may name members whose values never show (`text_form_redacted`, say
// AccountSummary's name and type): they render as the text "<redacted>".

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/protocol/uuid.hpp"

namespace korvo::protocol {
namespace detail {

// Collects small pieces and hands them to the sink in blocks; the first failure of the sink
// stops everything after it.
class TextOut {
 public:
  explicit TextOut(TextSink& sink) : sink_(sink) {}
  TextOut(const TextOut&) = delete;
  TextOut& operator=(const TextOut&) = delete;

  bool put(std::string_view text) {
    if (text.size() <= sizeof buffer_ - used_) {
      std::copy(text.begin(), text.end(), buffer_ + used_);
      used_ += text.size();
      return true;
    }
    return put_large(text);
  }
  bool put_integer(std::uint64_t value) { return put_formatted(value); }
  bool put_integer(std::int64_t value) { return put_formatted(value); }
  bool put_integer(UInt128 value);
  bool put_integer(Int128 value);
  bool put_float(float value);
  bool put_float(double value);
  bool put_uuid(const Uuid& value);
  bool put_quoted(std::string_view text);

  // Hands over what is held; the sink's failure, if it had one.
  korvo::Status finish();

 private:
  bool put_large(std::string_view text);
  bool flush();
  // Formats straight into the buffer: numbers are most of a byte list's text.
  template <class I>
  bool put_formatted(I value) {
    if (sizeof buffer_ - used_ < 24 && !flush()) return false;
    used_ = static_cast<std::size_t>(std::to_chars(buffer_ + used_, buffer_ + sizeof buffer_, value).ptr - buffer_);
    return true;
  }

  TextSink& sink_;
  korvo::Status status_;
  std::size_t used_ = 0;
  char buffer_[1024];
};

template <class T>
inline constexpr bool is_std_map_v = false;
template <class K, class V, class C, class A>
inline constexpr bool is_std_map_v<std::map<K, V, C, A>> = true;
template <class T>
inline constexpr bool is_std_set_v = false;
template <class K, class C, class A>
inline constexpr bool is_std_set_v<std::set<K, C, A>> = true;
template <class T>
inline constexpr bool is_std_pair_v = false;
template <class A, class B>
inline constexpr bool is_std_pair_v<std::pair<A, B>> = true;

template <class T>
inline constexpr bool is_text_integer_v = std::is_integral_v<T> && !std::is_same_v<T, bool> && !std::is_same_v<T, char>;

template <DescribedRecord T>
constexpr bool redacted_in_text_form(std::string_view key) {
  if constexpr (requires { Describe<T>::text_form_redacted; }) {
    for (std::string_view k : Describe<T>::text_form_redacted)
      if (k == key) return true;
  }
  return false;
}

template <DescribedRecord T>
constexpr bool redactions_name_members() {
  if constexpr (requires { Describe<T>::text_form_redacted; }) {
    constexpr auto keys = member_keys<T>();
    for (std::string_view k : Describe<T>::text_form_redacted)
      if (std::find(keys.begin(), keys.end(), k) == keys.end()) return false;
  }
  return true;
}

template <class T>
bool text_form_value(TextOut& out, const T& value);

template <class Range>
bool text_form_elements(TextOut& out, const Range& range, std::string_view open, std::string_view close) {
  if (!out.put(open)) return false;
  bool first = true;
  for (const auto& e : range) {
    if (!first && !out.put(", ")) return false;
    first = false;
    if (!text_form_value(out, e)) return false;
  }
  return out.put(close);
}

// `key: value`, after ", " unless it is the first.
template <DescribedRecord T, std::size_t I>
bool text_form_member(TextOut& out, const T& value) {
  static constexpr auto& m = std::get<I>(Describe<T>::members);
  if (I != 0 && !out.put(", ")) return false;
  if (!out.put(m.key) || !out.put(": ")) return false;
  if constexpr (redacted_in_text_form<T>(m.key))
    return out.put_quoted("<redacted>");
  else
    return text_form_value(out, m.of(value));
}

// `name { key: value, ... }`, or the name alone for a record without members.
template <DescribedRecord T>
bool text_form_members(TextOut& out, std::string_view name, const T& value) {
  static_assert(redactions_name_members<T>(), "text_form_redacted names a member the record does not have");
  if (!out.put(name)) return false;
  if constexpr (member_count<T> == 0) {
    return true;
  } else {
    bool ok = out.put(" { ");
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      ((ok = ok && text_form_member<T, I>(out, value)), ...);
    }(std::make_index_sequence<member_count<T>>{});
    return ok && out.put(" }");
  }
}

template <class T>
bool text_form_value(TextOut& out, const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return out.put(value ? "true" : "false");
  } else if constexpr (std::is_same_v<T, Int128> || std::is_same_v<T, UInt128>) {
    return out.put_integer(value);
  } else if constexpr (is_text_integer_v<T>) {
    if constexpr (std::is_signed_v<T>)
      return out.put_integer(static_cast<std::int64_t>(value));
    else
      return out.put_integer(static_cast<std::uint64_t>(value));
  } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
    return out.put_float(value);
  } else if constexpr (std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>) {
    return out.put_quoted(value);
  } else if constexpr (std::is_same_v<T, Uuid>) {
    return out.put_uuid(value);
  } else if constexpr (is_optional_v<T>) {
    if (!value) return out.put("None");
    return out.put("Some(") && text_form_value(out, *value) && out.put(")");
  } else if constexpr (is_vector_v<T>) {
    return text_form_elements(out, value, "[", "]");
  } else if constexpr (is_std_set_v<T>) {
    return text_form_elements(out, value, "{", "}");
  } else if constexpr (is_std_map_v<T>) {
    if (!out.put("{")) return false;
    bool first = true;
    for (const auto& [k, v] : value) {
      if (!first && !out.put(", ")) return false;
      first = false;
      if (!text_form_value(out, k) || !out.put(": ") || !text_form_value(out, v)) return false;
    }
    return out.put("}");
  } else if constexpr (is_std_pair_v<T>) {
    return out.put("(") && text_form_value(out, value.first) && out.put(", ") &&
           text_form_value(out, value.second) && out.put(")");
  } else if constexpr (DescribedRecord<T>) {
    return text_form_members(out, record_name<T>(), value);
  } else if constexpr (DescribedNewtype<T>) {
    return out.put(Describe<T>::name) && out.put("(") && text_form_value(out, value.value) && out.put(")");
  } else if constexpr (DescribedUnitEnum<T>) {
    const auto index = static_cast<std::size_t>(value);
    if (index < variant_count<T>) return out.put(Describe<T>::variants[index].name);
    // Only a value cast from outside the declared range gets here; show what it holds.
    return out.put(Describe<T>::name) && out.put("(") &&
           out.put_integer(static_cast<std::int64_t>(static_cast<std::underlying_type_t<T>>(value))) && out.put(")");
  } else if constexpr (DescribedDataEnum<T>) {
    static_assert(std::variant_size_v<T> == variant_count<T>,
                  "the variants of the description and of the std::variant differ");
    const std::string_view name = Describe<T>::variants[value.index()].name;
    return visit_variant(
        [&](const auto& alt) {
          using Alt = std::remove_cvref_t<decltype(alt)>;
          if constexpr (UnitAlternative<Alt>)
            return out.put(name);
          else if constexpr (NewtypeAlternative<Alt>)
            return out.put(name) && out.put("(") && text_form_value(out, alt.value) && out.put(")");
          else
            return text_form_members(out, name, alt);
        },
        value);
  } else {
    static_assert(sizeof(T) == 0, "this type has no text form: describe it (Describe<T>)");
    return false;
  }
}

}  // namespace detail

template <class T>
korvo::Status write_text_form(TextSink& sink, const T& value) {
  detail::TextOut out(sink);
  detail::text_form_value(out, value);
  return out.finish();
}

}  // namespace korvo::protocol
