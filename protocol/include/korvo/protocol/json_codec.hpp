#pragma once

// The generic readers and writers over Describe<T>. Include this only in the .cpp files that
// instantiate a group of types (KORVO_JSON_INSTANTIATE); everything else includes json.hpp.

#include <array>
#include <bitset>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/name_table.hpp"
#include "korvo/protocol/uuid.hpp"

namespace korvo::protocol {

template <class T>
JsonStatus json_read_into(JsonReader& reader, T& out) {
  return JsonCodec<T>::read(reader, out);
}

template <class T>
void json_write(JsonWriter& writer, const T& value) {
  JsonCodec<T>::write(writer, value);
}

namespace detail {

inline JsonStatus eof_value(const JsonReader& r) { return json_fail(r.error_at_peek("EOF while parsing a value")); }

inline bool starts_number(int c) { return c == '-' || (c >= '0' && c <= '9'); }

// Combines the outcome of a record's or list's content with its closing check: the content's
// error wins, and an unplaced one takes the position reached after the check.
inline JsonStatus finish_container(const JsonReader& r, JsonStatus content, JsonStatus closing) {
  if (!content) return json_fail(r.fix_position(std::move(content.error())));
  return closing;
}

template <class I>
constexpr std::string_view integer_name() {
  if constexpr (std::is_same_v<I, std::uint8_t>) return "u8";
  else if constexpr (std::is_same_v<I, std::uint16_t>) return "u16";
  else if constexpr (std::is_same_v<I, std::uint32_t>) return "u32";
  else if constexpr (std::is_same_v<I, std::uint64_t>) return "u64";
  else if constexpr (std::is_same_v<I, std::int8_t>) return "i8";
  else if constexpr (std::is_same_v<I, std::int16_t>) return "i16";
  else if constexpr (std::is_same_v<I, std::int32_t>) return "i32";
  else return "i64";
}

// The name matcher of enum E: the declaration-order index, the catch-all for an unknown name
// where E has one, or the unknown-variant error (unplaced).
template <class E>
JsonResult<std::size_t> match_variant(std::string_view name) {
  static constexpr auto names = matched_wire_names<E>();
  static constexpr NameTable<names.size()> table{names};
  std::size_t k = table.find(name);
  if (k != table.not_found) {
    // Indices of `names` skip the catch-all; map back to declaration order.
    constexpr std::size_t catch_all = catch_all_index<E>();
    return k >= catch_all ? k + 1 : k;
  }
  if constexpr (catch_all_index<E>() < variant_count<E>) return catch_all_index<E>();
  return json_fail(json_error_unknown_variant(name, names));
}

// At a double quote: the variant named by the string, placed just after its closing quote.
template <class E>
JsonResult<std::size_t> read_variant_name(JsonReader& r) {
  auto name = r.parse_string();
  if (!name) return json_fail(std::move(name.error()));
  auto index = match_variant<E>(*name);
  if (!index) return json_fail(r.fix_position(std::move(index.error())));
  return index;
}

// Just after the opening brace of an enum in object form: the key and the colon.
template <class E>
JsonResult<std::size_t> read_variant_key(JsonReader& r) {
  int c = r.peek_token();
  if (c < 0) return json_fail(r.error_at_peek("EOF while parsing an object"));
  if (c == '}') return json_fail(r.error_at_peek("expected value"));
  if (c != '"') return json_fail(r.error_at_peek("key must be a string"));
  auto index = read_variant_name<E>(r);
  if (!index) return index;
  if (auto st = r.expect_colon(); !st) return json_fail(std::move(st.error()));
  return index;
}

// The closing brace of an enum in object form.
inline JsonStatus close_variant_object(JsonReader& r) {
  int c = r.peek_token();
  if (c == '}') {
    r.advance();
    return {};
  }
  if (c < 0) return json_fail(r.error_at_peek("EOF while parsing an object"));
  return json_fail(r.error_here("expected value"));
}

template <class T>
inline constexpr bool is_vector_v = false;
template <class T, class A>
inline constexpr bool is_vector_v<std::vector<T, A>> = true;

// Whether a member is left out of the written object.
template <class M>
bool omitted(const M& value, WriteRule rule) {
  if (rule == WriteRule::OmitWhenAbsent) {
    if constexpr (is_optional_v<M>) return !value.has_value();
  } else if (rule == WriteRule::OmitWhenEmpty) {
    if constexpr (is_vector_v<M>) return value.empty();
    if constexpr (is_optional_v<M>) return !value.has_value();
  }
  return false;
}

template <DescribedRecord T>
void write_members(JsonWriter& w, ObjectWriteState& state, const T& value) {
  std::apply(
      [&](const auto&... m) {
        (([&] {
           if (omitted(value.*(m.ptr), m.write)) return;
           w.key(state, m.key);
           json_write(w, value.*(m.ptr));
           w.value_done();
         }()),
         ...);
      },
      Describe<T>::members);
}

}  // namespace detail

// ---- Scalars ----

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
struct JsonCodec<I> {
  static JsonStatus read(JsonReader& r, I& out) {
    int c = r.peek_token();
    if (c < 0) return detail::eof_value(r);
    if (!detail::starts_number(c)) return json_fail(r.peek_invalid_type(detail::integer_name<I>()));
    auto n = r.parse_number();
    if (!n) return json_fail(std::move(n.error()));
    switch (n->kind) {
      case JsonNumber::Kind::Unsigned:
        if (n->u <= static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
          out = static_cast<I>(n->u);
          return {};
        }
        return json_fail(r.fix_position(json_error_invalid_value(n->describe(), detail::integer_name<I>())));
      case JsonNumber::Kind::Negative:
        if constexpr (std::is_signed_v<I>) {
          if (n->i >= static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
            out = static_cast<I>(n->i);
            return {};
          }
        }
        return json_fail(r.fix_position(json_error_invalid_value(n->describe(), detail::integer_name<I>())));
      case JsonNumber::Kind::Float: break;
    }
    return json_fail(r.fix_position(json_error_invalid_type(n->describe(), detail::integer_name<I>())));
  }
  static void write(JsonWriter& w, I value) {
    if constexpr (std::is_signed_v<I>)
      w.signed_integer(value);
    else
      w.unsigned_integer(value);
  }
};

template <>
struct JsonCodec<bool> {
  static JsonStatus read(JsonReader& r, bool& out) {
    int c = r.peek_token();
    if (c < 0) return detail::eof_value(r);
    if (c == 't') {
      r.advance();
      out = true;
      return r.parse_literal_rest("rue");
    }
    if (c == 'f') {
      r.advance();
      out = false;
      return r.parse_literal_rest("alse");
    }
    return json_fail(r.peek_invalid_type("a boolean"));
  }
  static void write(JsonWriter& w, bool value) { w.boolean(value); }
};

template <>
struct JsonCodec<float> {
  static JsonStatus read(JsonReader& r, float& out);
  static void write(JsonWriter& w, float value) { w.float32(value); }
};

template <>
struct JsonCodec<double> {
  static JsonStatus read(JsonReader& r, double& out);
  static void write(JsonWriter& w, double value) { w.float64(value); }
};

template <>
struct JsonCodec<std::string> {
  static JsonStatus read(JsonReader& r, std::string& out) {
    int c = r.peek_token();
    if (c < 0) return detail::eof_value(r);
    if (c != '"') return json_fail(r.peek_invalid_type("a string"));
    auto text = r.parse_string();
    if (!text) return json_fail(std::move(text.error()));
    out.assign(text->data(), text->size());
    return {};
  }
  static void write(JsonWriter& w, const std::string& value) { w.string(value); }
};

template <>
struct JsonCodec<Uuid> {
  static JsonStatus read(JsonReader& r, Uuid& out);
  static void write(JsonWriter& w, const Uuid& value) { w.uuid(value); }
};

// ---- Optional values, lists, pairs, maps ----

template <class X>
struct JsonCodec<std::optional<X>> {
  static JsonStatus read(JsonReader& r, std::optional<X>& out) {
    if (r.peek_token() == 'n') {
      r.advance();
      out.reset();
      return r.parse_literal_rest("ull");
    }
    return json_read_into(r, out.emplace());
  }
  static void write(JsonWriter& w, const std::optional<X>& value) {
    if (value)
      json_write(w, *value);
    else
      w.null();
  }
};

template <class X, class A>
struct JsonCodec<std::vector<X, A>> {
  static JsonStatus read(JsonReader& r, std::vector<X, A>& out) {
    int c = r.peek_token();
    if (c < 0) return detail::eof_value(r);
    if (c != '[') return json_fail(r.peek_invalid_type("a sequence"));
    if (auto st = r.enter(); !st) return st;
    JsonStatus content = [&]() -> JsonStatus {
      bool first = true;
      for (;;) {
        auto more = r.seq_has_next(first);
        if (!more) return json_fail(std::move(more.error()));
        if (!*more) return {};
        if (auto st = json_read_into(r, out.emplace_back()); !st) return st;
      }
    }();
    r.leave();
    JsonStatus closing = r.end_array();
    if (!content || !closing) out.clear();
    return detail::finish_container(r, std::move(content), std::move(closing));
  }
  static void write(JsonWriter& w, const std::vector<X, A>& value) {
    w.begin_array(value.empty());
    if (value.empty()) return;
    bool first = true;
    for (const auto& e : value) {
      w.element(first);
      first = false;
      json_write(w, e);
      w.value_done();
    }
    w.end_array();
  }
};

template <>
struct JsonCodec<std::pair<std::string, std::string>> {
  using Pair = std::pair<std::string, std::string>;
  static JsonStatus read(JsonReader& r, Pair& out) {
    static constexpr std::string_view expecting = "a tuple of size 2";
    int c = r.peek_token();
    if (c < 0) return detail::eof_value(r);
    if (c != '[') return json_fail(r.peek_invalid_type(expecting));
    if (auto st = r.enter(); !st) return st;
    JsonStatus content = [&]() -> JsonStatus {
      bool first = true;
      std::string* parts[2] = {&out.first, &out.second};
      for (std::size_t i = 0; i < 2; ++i) {
        auto more = r.seq_has_next(first);
        if (!more) return json_fail(std::move(more.error()));
        if (!*more) return json_fail(json_error_invalid_length(i, expecting));
        if (auto st = json_read_into(r, *parts[i]); !st) return st;
      }
      return {};
    }();
    r.leave();
    return detail::finish_container(r, std::move(content), r.end_array());
  }
  static void write(JsonWriter& w, const Pair& value) {
    w.begin_array(false);
    w.element(true);
    w.string(value.first);
    w.value_done();
    w.element(false);
    w.string(value.second);
    w.value_done();
    w.end_array();
  }
};

// A JSON object from text keys, held in ascending byte order; a key given again replaces the
// value given before it.
template <class V>
struct JsonCodec<std::map<std::string, V>> {
  static JsonStatus read(JsonReader& r, std::map<std::string, V>& out) {
    int c = r.peek_token();
    if (c < 0) return detail::eof_value(r);
    if (c != '{') return json_fail(r.peek_invalid_type("a map"));
    if (auto st = r.enter(); !st) return st;
    JsonStatus content = [&]() -> JsonStatus {
      bool first = true;
      std::string key;
      for (;;) {
        auto more = r.map_has_next_key(first);
        if (!more) return json_fail(std::move(more.error()));
        if (!*more) return {};
        key.clear();
        if (auto st = r.parse_string_into(key); !st) return st;
        if (auto st = r.expect_colon(); !st) return st;
        V value{};
        if (auto st = json_read_into(r, value); !st) return st;
        out.insert_or_assign(key, std::move(value));
      }
    }();
    r.leave();
    JsonStatus closing = r.end_object();
    if (!content || !closing) out.clear();
    return detail::finish_container(r, std::move(content), std::move(closing));
  }
  static void write(JsonWriter& w, const std::map<std::string, V>& value) {
    ObjectWriteState state = w.begin_object(value.size());
    for (const auto& [k, v] : value) {
      w.key(state, k);
      json_write(w, v);
      w.value_done();
    }
    w.end_object(state);
  }
};

// ---- Records ----

template <DescribedRecord T>
struct JsonCodec<T> {
  static constexpr std::size_t N = member_count<T>;
  static constexpr auto keys = member_keys<T>();
  static constexpr NameTable<N> table{keys};

  static JsonStatus read(JsonReader& r, T& out) {
    int c = r.peek_token();
    if (c < 0) return detail::eof_value(r);
    JsonStatus st;
    if (c == '{')
      st = read_object(r, out);
    else if (c == '[')
      st = read_array(r, out);
    else
      return json_fail(r.peek_invalid_type(record_expecting_text<T>()));
    if (!st) return st;
    if constexpr (requires { Describe<T>::after_read(out); }) {
      if (auto checked = Describe<T>::after_read(out); !checked)
        return json_fail(r.fix_position(std::move(checked.error())));
    }
    return {};
  }

  static void write(JsonWriter& w, const T& value) {
    ObjectWriteState state = w.begin_object(N);
    detail::write_members(w, state, value);
    w.end_object(state);
  }

  // "struct LogRecord with 7 elements".
  static std::string length_text() {
    return record_expecting_text<T>() + " with " + std::to_string(N) + (N == 1 ? " element" : " elements");
  }

 private:
  using ReadFn = JsonStatus (*)(JsonReader&, T&);

  template <std::size_t I>
  static JsonStatus read_member(JsonReader& r, T& out) {
    return json_read_into(r, out.*(std::get<I>(Describe<T>::members).ptr));
  }

  static constexpr std::array<ReadFn, N> readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ReadFn, N>{&read_member<I>...};
  }(std::make_index_sequence<N>{});

  static constexpr std::array<Presence, N> presences = std::apply(
      [](const auto&... m) { return std::array<Presence, N>{m.presence...}; }, Describe<T>::members);

  static JsonStatus read_object(JsonReader& r, T& out) {
    if (auto st = r.enter(); !st) return st;
    JsonStatus content = read_members(r, out);
    r.leave();
    return detail::finish_container(r, std::move(content), r.end_object());
  }

  static JsonStatus read_members(JsonReader& r, T& out) {
    std::bitset<(N > 0 ? N : 1)> seen;
    bool first = true;
    std::size_t hint = 0;
    for (;;) {
      auto more = r.map_has_next_key(first);
      if (!more) return json_fail(std::move(more.error()));
      if (!*more) break;
      auto key = r.parse_string();
      if (!key) return json_fail(std::move(key.error()));
      const std::size_t index = table.find(*key, hint);
      if (index == table.not_found) {
        if constexpr (denies_unknown_fields<T>()) {
          return json_fail(json_error_unknown_field(*key, keys));
        } else {
          if (auto st = r.skip_value_after_colon(); !st) return st;
          continue;
        }
      }
      if (seen[index]) return json_fail(json_error_duplicate_field(keys[index]));
      if (auto st = r.expect_colon(); !st) return st;
      if (auto st = readers[index](r, out); !st) return st;
      seen.set(index);
      hint = index + 1;
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (!seen[i] && presences[i] == Presence::Required) return json_fail(json_error_missing_field(keys[i]));
    }
    return {};
  }

  static JsonStatus read_array(JsonReader& r, T& out) {
    if (auto st = r.enter(); !st) return st;
    bool first = true;
    bool ended = false;
    JsonStatus content;
    for (std::size_t i = 0; i < N && content; ++i) {
      if (!ended) {
        auto more = r.seq_has_next(first);
        if (!more) {
          content = json_fail(std::move(more.error()));
          break;
        }
        ended = !*more;
      }
      if (ended) {
        if (presences[i] != Presence::Defaulted) content = json_fail(json_error_invalid_length(i, length_text()));
        continue;
      }
      content = readers[i](r, out);
    }
    r.leave();
    return detail::finish_container(r, std::move(content), r.end_array());
  }
};

// ---- Enums ----

template <DescribedUnitEnum E>
struct JsonCodec<E> {
  static JsonStatus read(JsonReader& r, E& out) {
    int c = r.peek_token();
    if (c < 0) return detail::eof_value(r);
    if (c == '"') {
      auto index = detail::read_variant_name<E>(r);
      if (!index) return json_fail(std::move(index.error()));
      out = static_cast<E>(*index);
      return {};
    }
    if (c != '{') return json_fail(r.error_at_peek("expected value"));
    if (auto st = r.enter(); !st) return st;
    auto index = detail::read_variant_key<E>(r);
    if (!index) return json_fail(std::move(index.error()));
    if (auto st = r.expect_null_unit(); !st) return st;
    r.leave();
    out = static_cast<E>(*index);
    return detail::close_variant_object(r);
  }
  static void write(JsonWriter& w, E value) {
    const auto index = static_cast<std::size_t>(value);
    if (index < variant_count<E>)
      w.string(Describe<E>::variants[index].wire);
    else
      w.null();
  }
};

template <class E>
  requires(DescribedDataEnum<E> && !DescribedTaggedEnum<E>)
struct JsonCodec<E> {
  static JsonStatus read(JsonReader& r, E& out) {
    int c = r.peek_token();
    if (c < 0) return detail::eof_value(r);
    if (c == '"') {
      auto index = detail::read_variant_name<E>(r);
      if (!index) return json_fail(std::move(index.error()));
      return name_readers[*index](out);
    }
    if (c != '{') return json_fail(r.error_at_peek("expected value"));
    if (auto st = r.enter(); !st) return st;
    auto index = detail::read_variant_key<E>(r);
    if (!index) return json_fail(std::move(index.error()));
    if (auto st = content_readers[*index](r, out); !st) return st;
    r.leave();
    return detail::close_variant_object(r);
  }

  static void write(JsonWriter& w, const E& value) {
    const std::string_view wire = Describe<E>::variants[value.index()].wire;
    std::visit(
        [&](const auto& alt) {
          using Alt = std::remove_cvref_t<decltype(alt)>;
          if constexpr (UnitAlternative<Alt>) {
            w.string(wire);
          } else {
            ObjectWriteState outer = w.begin_object(1);
            w.key(outer, wire);
            if constexpr (NewtypeAlternative<Alt>)
              json_write(w, alt.value);
            else
              json_write(w, alt);
            w.value_done();
            w.end_object(outer);
          }
        },
        value);
  }

 private:
  static constexpr std::size_t K = std::variant_size_v<E>;
  static_assert(K == variant_count<E>, "the variants of the description and of the std::variant differ");

  template <std::size_t I>
  static JsonStatus read_name_form(E& out) {
    using Alt = std::variant_alternative_t<I, E>;
    if constexpr (UnitAlternative<Alt>) {
      out.template emplace<I>();
      return {};
    } else if constexpr (NewtypeAlternative<Alt>) {
      return json_fail(json_error_invalid_type(describe_unit_variant, "newtype variant"));
    } else {
      return json_fail(json_error_invalid_type(describe_unit_variant, "struct variant"));
    }
  }

  template <std::size_t I>
  static JsonStatus read_content(JsonReader& r, E& out) {
    using Alt = std::variant_alternative_t<I, E>;
    Alt& alt = out.template emplace<I>();
    if constexpr (UnitAlternative<Alt>)
      return r.expect_null_unit();
    else if constexpr (NewtypeAlternative<Alt>)
      return json_read_into(r, alt.value);
    else
      return json_read_into(r, alt);
  }

  static constexpr auto name_readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<JsonStatus (*)(E&), K>{&read_name_form<I>...};
  }(std::make_index_sequence<K>{});
  static constexpr auto content_readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<JsonStatus (*)(JsonReader&, E&), K>{&read_content<I>...};
  }(std::make_index_sequence<K>{});
};

}  // namespace korvo::protocol
