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

#include "korvo/protocol/buffered.hpp"
#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/enum_names.hpp"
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

// The quick reader of one type (json_read_quick). The general one hands the value to the careful
// reader; the kinds of value the messages are mostly made of have their own below.
template <class T>
struct QuickCodec {
  static bool read(JsonReader& r, T& out) { return JsonCodec<T>::read(r, out).has_value(); }
};

template <class T>
bool json_read_quick(JsonReader& reader, T& out) {
  return QuickCodec<T>::read(reader, out);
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

// The name matcher of enum E (enum_names.hpp).
template <class E>
JsonResult<std::size_t> match_variant(std::string_view name) {
  return variant_index_from_name<E>(name);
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

// An externally tagged enum: a bare name, or an object of one member whose key is the name and
// whose value is the content. `on_name` and `on_content` take the variant's index.
template <class E, class OnName, class OnContent>
JsonStatus read_externally_tagged(JsonReader& r, OnName on_name, OnContent on_content) {
  int c = r.peek_token();
  if (c < 0) return eof_value(r);
  if (c == '"') {
    auto index = read_variant_name<E>(r);
    if (!index) return json_fail(std::move(index.error()));
    return on_name(*index);
  }
  if (c != '{') return json_fail(r.error_at_peek("expected value"));
  if (auto st = r.enter(); !st) return st;
  auto index = read_variant_key<E>(r);
  if (!index) return json_fail(std::move(index.error()));
  if (auto st = on_content(*index); !st) return st;
  r.leave();
  return close_variant_object(r);
}

// Whether a member is left out of the written object.
template <class M>
bool omitted(const M& value, WriteRule rule) {
  if (rule == WriteRule::OmitWhenAbsent) {
    if constexpr (is_optional_v<M>) return !value.has_value();
  } else if (rule == WriteRule::OmitWhenEmpty) {
    if constexpr (is_vector_v<M> || is_map_v<M>) return value.empty();
    if constexpr (is_optional_v<M>) return !value.has_value();
  }
  return false;
}

constexpr bool needs_no_escape(std::string_view key) {
  for (char c : key)
    if (static_cast<unsigned char>(c) < 0x20 || c == '"' || c == '\\') return false;
  return true;
}

template <DescribedRecord T>
void write_members(JsonWriter& w, ObjectWriteState& state, const T& value) {
  static_assert(std::apply([](const auto&... m) { return (needs_no_escape(m.key) && ...); }, Describe<T>::members),
                "member names are written without escaping");
  std::apply(
      [&](const auto&... m) {
        (([&] {
           if (omitted(m.of(value), m.write)) return;
           w.plain_key(state, m.key);
           json_write(w, m.of(value));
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

// Written only: the view of a packed text.
template <>
struct JsonCodec<std::string_view> {
  static void write(JsonWriter& w, std::string_view value) { w.string(value); }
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
    // A long list makes room for the rest at once, from the mean size of its first elements.
    constexpr std::size_t sampled = 8;
    const std::size_t start = w.written();
    for (std::size_t i = 0; i < value.size(); ++i) {
      if (i == sampled && value.size() >= 2 * sampled) {
        const std::size_t mean = (w.written() - start) / sampled;
        w.reserve_more((value.size() - sampled) * (mean + mean / 16 + 1));
      }
      w.element(i == 0);
      json_write(w, value[i]);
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
      for (;;) {
        auto next = r.next_key(first);
        if (!next) return json_fail(std::move(next.error()));
        if (!*next) return {};
        std::string key(**next);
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

// A record of one unnamed value reads and writes as that value.
template <DescribedNewtype T>
struct JsonCodec<T> {
  static JsonStatus read(JsonReader& r, T& out) { return json_read_into(r, out.value); }
  static void write(JsonWriter& w, const T& value) { json_write(w, value.value); }
};

// ---- Records with packed members ----

namespace detail {

template <class T>
inline constexpr bool has_packed_members = false;
template <DescribedRecord T>
inline constexpr bool has_packed_members<T> = std::apply(
    [](const auto&... m) { return (is_packed_member_v<std::remove_cvref_t<decltype(m)>> || ...); },
    Describe<T>::members);

// The members of the packed block being read, gathered until the record is read whole and packed
// in one allocation. Texts are viewed where they stand (the document, a buffered value), or kept
// by the reader where their escapes were resolved (in a buffer the next text would reuse).
template <class B>
struct PackingStage {
  static constexpr std::size_t K = Packed<B>::K;
  PackedParts<K> parts;
  JsonReader* reader = nullptr;  // none for buffered values, which outlast the record
  std::uint32_t kept = 0;
  std::size_t kept_at[K];  // of the members kept by the reader

  KORVO_JSON_QUICK void text(std::size_t i, std::string_view text) {
    parts.set_text(i, text);  // a kept one's data is found again when the record is packed
    kept &= ~(1u << i);
    if (reader == nullptr) return;
    const auto at = reinterpret_cast<std::uintptr_t>(text.data());
    const auto document = reinterpret_cast<std::uintptr_t>(reader->document().data());
    if (at >= document && at + text.size() <= document + reader->document().size()) return;
    kept_at[i] = reader->keep(text);
    kept |= 1u << i;
  }
  void number(std::size_t i, const std::optional<std::uint64_t>& n) {
    kept &= ~(1u << i);
    if (n)
      parts.set_number(i, *n);
    else
      parts.clear(i);
  }
  void clear(std::size_t i) {
    kept &= ~(1u << i);
    parts.clear(i);
  }
};

// The stage of the record being read on this thread; each record with packed members sets its
// own for the time it is read, so records nested in it keep theirs apart.
inline thread_local void* packing_stage = nullptr;

template <class D>
PackingStage<typename D::Block>& stage_of(const D&) {
  return *static_cast<PackingStage<typename D::Block>*>(packing_stage);
}

template <DescribedRecord T>
consteval std::size_t first_packed_member() {
  std::size_t found = member_count<T>, i = 0;
  std::apply(
      [&](const auto&... m) {
        ((found = found == member_count<T> && is_packed_member_v<std::remove_cvref_t<decltype(m)>> ? i : found, ++i),
         ...);
      },
      Describe<T>::members);
  return found;
}

// Around the reading of a record with packed members: the stage starts from what the record holds
// (usually nothing) and is packed once the record was read.
template <DescribedRecord T>
class PackingScope {
  // All of a record's packed members share one block.
  static constexpr auto member = std::get<first_packed_member<T>()>(Describe<T>::members);
  using B = typename std::remove_cvref_t<decltype(member)>::Block;
  static constexpr bool one_block = std::apply(
      [](const auto&... m) {
        return ([](const auto& d) {
          using D = std::remove_cvref_t<decltype(d)>;
          if constexpr (is_packed_member_v<D>)
            return std::is_same_v<typename D::Block, B> && d.block == member.block;
          else
            return true;
        }(m) && ...);
      },
      Describe<T>::members);
  static_assert(one_block, "the packed members of a record share one block");

 public:
  PackingScope(T& out, JsonReader* reader) : previous_(packing_stage), mark_(reader != nullptr ? reader->kept() : 0) {
    if (const Packed<B>& block = out.*member.block; !block.empty()) stage_.parts = block.parts();
    stage_.reader = reader;
    packing_stage = &stage_;
  }
  PackingScope(const PackingScope&) = delete;
  PackingScope& operator=(const PackingScope&) = delete;
  ~PackingScope() {
    packing_stage = previous_;
    if (stage_.reader != nullptr) stage_.reader->release_to(mark_);
  }

  void pack(T& out) {
    auto& parts = stage_.parts;
    for (std::uint32_t m = stage_.kept; m != 0; m &= m - 1) {
      const auto i = static_cast<std::size_t>(__builtin_ctz(m));
      parts.text_data[i] = stage_.reader->kept_data() + stage_.kept_at[i];
    }
    Packed<B>& block = out.*member.block;
    if (parts.present == 0 && block.empty()) return;
    block = Packed<B>(parts);
  }

 private:
  PackingStage<B> stage_;
  void* previous_;
  std::size_t mark_;
};

// Runs `read` (which returns a JsonStatus or a bool) for `out`, within a packing scope where the
// record has packed members.
template <DescribedRecord T, class F>
KORVO_JSON_QUICK auto packing(T& out, JsonReader* reader, F&& read) {
  if constexpr (!has_packed_members<T>) {
    return std::forward<F>(read)();
  } else {
    PackingScope<T> scope(out, reader);
    auto result = std::forward<F>(read)();
    if (result) scope.pack(out);
    return result;
  }
}

template <class D>
JsonStatus careful_read_packed(JsonReader& r, const D& m) {
  auto& stage = stage_of(m);
  if constexpr (std::is_same_v<typename D::Type, std::optional<std::string>>) {
    if (r.peek_token() == '"') {
      auto text = r.parse_string();
      if (!text) return json_fail(std::move(text.error()));
      stage.text(D::slot, *text);
      return {};
    }
    if constexpr (D::required_text) {
      std::string other;  // an error, as for any text member: a text starts with the quote
      return json_read_into(r, other);
    } else {
      std::optional<std::string> other;  // null, or an error
      if (auto st = json_read_into(r, other); !st) return st;
      stage.clear(D::slot);
    }
  } else {
    std::optional<std::uint64_t> n;
    if (auto st = json_read_into(r, n); !st) return st;
    stage.number(D::slot, n);
  }
  return {};
}

}  // namespace detail

// ---- Records ----

template <DescribedRecord T>
struct JsonCodec<T> {
  static constexpr std::size_t N = member_count<T>;
  static constexpr auto keys = member_keys<T>();
  static constexpr NameTable<N> table{keys};
  static constexpr std::array<Presence, N> presences = std::apply(
      [](const auto&... m) { return std::array<Presence, N>{m.presence...}; }, Describe<T>::members);

  static JsonStatus read(JsonReader& r, T& out) {
    if constexpr (requires { typename Describe<T>::wire_form; }) {
      // Read as the record it travels as, then converted. The conversion's error is left for the
      // enclosing reader to place.
      typename Describe<T>::wire_form wire{};
      if (auto st = json_read_into(r, wire); !st) return st;
      return Describe<T>::from_wire(std::move(wire), out);
    } else {
      return read_direct(r, out);
    }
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
  static JsonStatus read_direct(JsonReader& r, T& out) {
    int c = r.peek_token();
    if (c < 0) return detail::eof_value(r);
    JsonStatus st;
    if (c == '{')
      st = detail::packing(out, &r, [&] { return read_object(r, out); });
    else if (c == '[')
      st = detail::packing(out, &r, [&] { return read_array(r, out); });
    else
      return json_fail(r.peek_invalid_type(record_expecting_text<T>()));
    if (!st) return st;
    if constexpr (requires { Describe<T>::after_read(out); }) {
      if (auto checked = Describe<T>::after_read(out); !checked)
        return json_fail(r.fix_position(std::move(checked.error())));
    }
    return {};
  }

  using ReadFn = JsonStatus (*)(JsonReader&, T&);

  template <std::size_t I>
  static JsonStatus read_member(JsonReader& r, T& out) {
    static constexpr auto& m = std::get<I>(Describe<T>::members);
    if constexpr (is_packed_member_v<std::remove_cvref_t<decltype(m)>>)
      return detail::careful_read_packed(r, m);
    else
      return json_read_into(r, out.*(m.ptr));
  }

  static constexpr std::array<ReadFn, N> readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ReadFn, N>{&read_member<I>...};
  }(std::make_index_sequence<N>{});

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
      auto next = r.next_key(first);
      if (!next) return json_fail(std::move(next.error()));
      if (!*next) break;
      const std::string_view key = **next;
      const std::size_t index = table.find(key, hint);
      if (index == table.not_found) {
        if constexpr (denies_unknown_fields<T>()) {
          return json_fail(json_error_unknown_field(key, keys));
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
    return detail::read_externally_tagged<E>(
        r,
        [&](std::size_t index) -> JsonStatus {
          out = static_cast<E>(index);
          return {};
        },
        [&](std::size_t index) -> JsonStatus {
          out = static_cast<E>(index);
          return r.expect_null_unit();
        });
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
    return detail::read_externally_tagged<E>(
        r, [&](std::size_t index) { return name_readers[index](out); },
        [&](std::size_t index) { return content_readers[index](r, out); });
  }

  static void write(JsonWriter& w, const E& value) {
    const std::string_view wire = Describe<E>::variants[value.index()].wire;
    visit_variant(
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


// ---- The quick readers ----

namespace detail {

// Values whose quick reader is small enough to be compiled into the reader of the record or list
// that holds them; the others are called through json_read_quick(), compiled once with their group.
template <class M>
inline constexpr bool quick_inline =
    !DescribedRecord<M> && !DescribedDataEnum<M> && !DescribedNewtype<M> && !is_map_v<M>;

template <class M>
KORVO_JSON_QUICK bool quick_read_member(JsonReader& r, M& out) {
  if constexpr (quick_inline<M>)
    return QuickCodec<M>::read(r, out);
  else
    return json_read_quick(r, out);
}

// The careful reader of a value the quick one declined, from where the value began.
template <class M>
bool careful_from(JsonReader& r, std::size_t start, M& out) {
  r.rewind(start);
  return JsonCodec<M>::read(r, out).has_value();
}

}  // namespace detail

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
struct QuickCodec<I> {
  static KORVO_JSON_QUICK bool read(JsonReader& r, I& out) {
    const int c = r.peek_token();
    const std::size_t start = r.offset();
    std::uint64_t v;
    if (c >= '0' && c <= '9' && r.quick_unsigned(v)) {
      if (v > static_cast<std::uint64_t>(std::numeric_limits<I>::max())) return false;
      out = static_cast<I>(v);
      return true;
    }
    return detail::careful_from(r, start, out);
  }
};

template <>
struct QuickCodec<bool> {
  static KORVO_JSON_QUICK bool read(JsonReader& r, bool& out) {
    const int c = r.peek_token();
    r.advance();
    out = c == 't';
    return (c == 't' && r.quick_literal_rest("rue")) || (c == 'f' && r.quick_literal_rest("alse"));
  }
};

// A text is made at its size from what it reads as and moved into place: assigning it to the
// string in place goes the general way of replacing content, which costs more and rounds the
// room up to twice the short form's.
template <>
struct QuickCodec<std::string> {
  static KORVO_JSON_QUICK bool read(JsonReader& r, std::string& out) {
    std::string_view text;
    if (r.peek_token() == '"' && r.quick_text(text)) {
      out = std::string(text);
      return true;
    }
    return detail::careful_from(r, r.offset(), out);
  }
};

template <class X>
struct QuickCodec<std::optional<X>> {
  static KORVO_JSON_QUICK bool read(JsonReader& r, std::optional<X>& out) {
    const int c = r.peek_token();
    if (c == 'n') {
      r.advance();
      out.reset();
      return r.quick_literal_rest("ull");
    }
    if constexpr (std::is_same_v<X, std::string>) {
      std::string_view text;
      if (c == '"' && r.quick_text(text)) {
        out.emplace(text);
        return true;
      }
    }
    return detail::quick_read_member(r, out.emplace());
  }
};

template <class X, class A>
struct QuickCodec<std::vector<X, A>> {
  static bool read(JsonReader& r, std::vector<X, A>& out) {
    if (r.peek_token() != '[') return detail::careful_from(r, r.offset(), out);
    if (!r.quick_enter()) return false;
    if constexpr (std::is_same_v<X, std::string>) {
      if (!read_plain_texts(r, out)) return false;
    }
    if (r.peek_token() != ']') {
      const std::size_t begin = r.offset();
      for (;;) {
        if constexpr (DescribedRecord<X>) {
          if (out.size() == out.capacity() && out.size() >= 8) guess_capacity(r, begin, out);
        }
        if (!detail::quick_read_member(r, add(out))) return false;
        const int c = r.peek_token();
        if (c == ']') break;
        if (c != ',') return false;
        r.advance();
        if (r.peek_token() == ']') return false;
      }
    }
    r.advance();
    r.leave();
    return true;
  }

 private:
  // Short lists of plain texts (names of ABIs, permissions) are the common case: their texts are
  // viewed in the document a few at a time and the list takes each batch at its size, instead of
  // growing by steps and making each text empty before assigning it. Stops at the closing bracket
  // or before the first text that is not plain, which the general loop then reads; false only for
  // what cannot be a list.
  static KORVO_JSON_QUICK bool read_plain_texts(JsonReader& r, std::vector<X, A>& out) {
    constexpr std::size_t batch = 8;
    std::array<std::string_view, batch> texts;
    std::size_t n = 0;
    const auto flush = [&] {
      if (out.capacity() - out.size() < n) out.reserve(std::max(out.size() + n, 2 * out.capacity()));
      for (std::size_t i = 0; i < n; ++i) out.emplace_back(texts[i]);
      n = 0;
    };
    bool more = r.peek_token() == '"';
    while (more && r.quick_string(texts[n])) {
      ++n;
      const int c = r.peek_token();
      if (c == ']') {
        more = false;
      } else {
        if (c != ',') return false;
        r.advance();
        const int after = r.peek_token();
        if (after == ']') return false;
        more = after == '"';
      }
      if (n == batch) flush();
    }
    flush();
    return true;
  }

  // A record is built fresh in its place, through a conversion whose result initialises the place
  // directly: value-initialising the place would zero the whole record first, and building one
  // aside would cost a move and a destruction, each more than a record with few members present
  // costs to read.
  struct Fresh {
    operator X() const { return X{}; }
  };
  static KORVO_JSON_QUICK X& add(std::vector<X, A>& out) {
    if constexpr (DescribedRecord<X>)
      return out.emplace_back(Fresh{});
    else
      return out.emplace_back();
  }

  // A long list of records is mostly what its document is: the records left are guessed from the
  // bytes left and the size of those read, and room for them is made at once, so that the list is
  // neither moved as it grows nor left holding twice the room it needs. A guess claims the bytes
  // its records would take, and the guesses of a document claim at most all of it, so what is
  // reserved for records not yet read is never more than a document of such records would fill.
  static void guess_capacity(JsonReader& r, std::size_t begin, std::vector<X, A>& out) {
    const std::size_t consumed = r.offset() - begin;
    const std::size_t left = r.document().size() - r.offset();
    if (consumed == 0) return;
    const std::size_t mean = consumed / out.size() + 1;
    const std::size_t guess = left / mean;
    if (r.take_guess_allowance(guess * mean)) out.reserve(out.size() + guess + guess / 16 + 1);
  }
};

namespace detail {

// At a quote: a name (a key, a variant), its escapes resolved by the careful string reader.
inline bool quick_or_careful_string(JsonReader& r, std::string_view& out) {
  if (r.quick_string(out)) return true;
  auto text = r.parse_string();
  if (!text) return false;
  out = *text;
  return true;
}

}  // namespace detail

template <DescribedNewtype T>
struct QuickCodec<T> {
  static bool read(JsonReader& r, T& out) { return detail::quick_read_member(r, out.value); }
};

namespace detail {

template <class D>
KORVO_JSON_QUICK bool quick_read_packed(JsonReader& r, const D& m) {
  if constexpr (std::is_same_v<typename D::Type, std::optional<std::string>>) {
    auto& stage = stage_of(m);
    const int c = r.peek_token();
    if (c == 'n' && !D::required_text) {
      r.advance();
      stage.clear(D::slot);
      return r.quick_literal_rest("ull");
    }
    std::string_view text;
    if (c == '"' && r.quick_text(text)) {
      stage.text(D::slot, text);
      return true;
    }
    return careful_read_packed(r, m).has_value();
  } else {
    std::optional<std::uint64_t> n;
    if (!QuickCodec<std::optional<std::uint64_t>>::read(r, n)) return false;
    stage_of(m).number(D::slot, n);
    return true;
  }
}

}  // namespace detail

template <DescribedRecord T>
  requires(!requires { typename Describe<T>::wire_form; })
struct QuickCodec<T> {
  static constexpr std::size_t N = member_count<T>;
  using Careful = JsonCodec<T>;

  static bool read(JsonReader& r, T& out) {
    const int c = r.peek_token();
    if (c != '{') return detail::careful_from(r, r.offset(), out);  // the array form, or an error
    if (!r.quick_enter() || !detail::packing(out, &r, [&] { return read_members(r, out); }))
      return false;
    r.advance();
    r.leave();
    if constexpr (requires { Describe<T>::after_read(out); }) {
      if (!Describe<T>::after_read(out)) return false;
    }
    return true;
  }

 private:
  template <std::size_t I>
  static KORVO_JSON_QUICK bool read_member(JsonReader& r, T& out) {
    static constexpr auto& m = std::get<I>(Describe<T>::members);
    if constexpr (is_packed_member_v<std::remove_cvref_t<decltype(m)>>)
      return detail::quick_read_packed(r, m);
    else
      return detail::quick_read_member(r, out.*(m.ptr));
  }

  // Calls f.template operator()<I>() for the runtime index `index` < N.
  template <class F>
  static KORVO_JSON_QUICK bool with_index(std::size_t index, F&& f) {
    return [&]<std::size_t... I>(std::index_sequence<I...>) {
      bool ok = false;
      (void)((index == I && (ok = f.template operator()<I>(), true)) || ...);
      return ok;
    }(std::make_index_sequence<N>{});
  }

  enum class Run { Next, Absent, Closed, Failed };

  // The members met so far, as plain words: the standard bit set's element setter is not always
  // inlined into a reader this large, and a call per member shows.
  struct Seen {
    std::array<std::uint64_t, (N + 63) / 64 ? (N + 63) / 64 : 1> words{};
    KORVO_JSON_QUICK void set(std::size_t i) { words[i / 64] |= std::uint64_t{1} << (i % 64); }
    KORVO_JSON_QUICK bool test(std::size_t i) const { return (words[i / 64] >> (i % 64)) & 1; }
  };

  // Member I where its key stands at the looked-at quote, then the separator after it; Absent,
  // with nothing consumed, where another key stands.
  template <std::size_t I>
  static KORVO_JSON_QUICK Run in_order(JsonReader& r, T& out) {
    if (!r.quick_key(std::get<I>(Describe<T>::members).key)) return Run::Absent;
    if (!read_member<I>(r, out)) return Run::Failed;
    const int c = r.peek_token();
    if (c == '}') return Run::Closed;
    if (c != ',') return Run::Failed;
    r.advance();
    return r.peek_token() == '"' ? Run::Next : Run::Failed;
  }

  // Standing after the opening brace; ends at the closing one, unconsumed. Keys mostly come in
  // declaration order, often with members left out: they are met by a straight run of the members,
  // each key compared in place with the member after the last one taken. A key that is not that
  // member's is looked up once: a later member's, and the run goes on from it, the members between
  // passed by unlooked-at; any other (out of order, unknown, repeated, escaped) ends the run, and
  // the rest are looked up by name.
  static bool read_members(JsonReader& r, T& out) {
    Seen seen;
    if (r.peek_token() == '}') return check_required(seen);
    if (r.peek() != '"') return false;
    Run run = Run::Absent;
    std::size_t next = 0, resume = 0;
    const auto step = [&]<std::size_t I>() {
      run = in_order<I>(r, out);
      if (run == Run::Next || run == Run::Closed) {
        seen.set(I);
        next = I + 1;
        return run == Run::Next;
      }
      if (run != Run::Absent) return false;
      std::string_view key;
      if (!r.quick_peek_string(key)) return false;
      resume = Careful::table.find(key);
      return resume != Careful::table.not_found && resume > I;
    };
    // The members passed by cost a comparison here, not a call each.
    [&]<std::size_t... I>(std::index_sequence<I...>) {
      (void)(((I < resume || step.template operator()<I>()) && ...));
    }(std::make_index_sequence<N>{});
    if (run == Run::Failed) return false;
    if (run == Run::Closed) return check_required(seen);
    return read_rest(r, out, seen, next);
  }

  static bool check_required(const Seen& seen) {
    if constexpr (N <= 64) {
      constexpr unsigned long long required = [] {
        unsigned long long bits = 0;
        for (std::size_t i = 0; i < N; ++i)
          if (Careful::presences[i] == Presence::Required) bits |= 1ull << i;
        return bits;
      }();
      return (seen.words[0] & required) == required;
    } else {
      for (std::size_t i = 0; i < N; ++i)
        if (!seen.test(i) && Careful::presences[i] == Presence::Required) return false;
      return true;
    }
  }

  // The members after the run, by name.
  static bool read_rest(JsonReader& r, T& out, Seen& seen, std::size_t next) {
    for (;;) {
      if (r.peek() != '"') return false;
      std::string_view key;
      if (!detail::quick_or_careful_string(r, key)) return false;
      const std::size_t index = Careful::table.find(key, next);
      if (index == Careful::table.not_found) {
        if constexpr (denies_unknown_fields<T>()) return false;
        if (!r.quick_skip_value_after_colon()) return false;
      } else {
        if (seen.test(index) || r.peek_token() != ':') return false;
        r.advance();
        seen.set(index);
        if (!with_index(index, [&]<std::size_t I>() { return read_member<I>(r, out); })) return false;
        next = index + 1;
      }
      const int c = r.peek_token();
      if (c == '}') break;
      if (c != ',') return false;
      r.advance();
      r.skip_whitespace();
    }
    return check_required(seen);
  }
};

// An externally tagged enum in object form; a bare name (or anything else) is left to the
// careful reader.
template <class E>
  requires(DescribedDataEnum<E> && !DescribedTaggedEnum<E>)
struct QuickCodec<E> {
  static bool read(JsonReader& r, E& out) {
    if (r.peek_token() != '{') return detail::careful_from(r, r.offset(), out);
    if (!r.quick_enter() || r.peek_token() != '"') return false;
    std::string_view name;
    if (!detail::quick_or_careful_string(r, name)) return false;
    auto index = detail::match_variant<E>(name);
    if (!index || r.peek_token() != ':') return false;
    r.advance();
    if (!content_readers[*index](r, out) || r.peek_token() != '}') return false;
    r.advance();
    r.leave();
    return true;
  }

 private:
  static constexpr std::size_t K = std::variant_size_v<E>;

  template <std::size_t I>
  static bool read_content(JsonReader& r, E& out) {
    using Alt = std::variant_alternative_t<I, E>;
    Alt& alt = out.template emplace<I>();
    if constexpr (UnitAlternative<Alt>)
      return r.expect_null_unit().has_value();
    else if constexpr (NewtypeAlternative<Alt>)
      return detail::quick_read_member(r, alt.value);
    else
      return json_read_quick(r, alt);
  }

  static constexpr auto content_readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<bool (*)(JsonReader&, E&), K>{&read_content<I>...};
  }(std::make_index_sequence<K>{});
};

template <DescribedUnitEnum E>
struct QuickCodec<E> {
  static KORVO_JSON_QUICK bool read(JsonReader& r, E& out) {
    std::string_view name;
    const std::size_t start = r.offset();
    if (r.peek_token() == '"' && r.quick_string(name)) {
      static constexpr auto names = matched_wire_names<E>();
      static constexpr NameTable<names.size()> table{names};
      const std::size_t k = table.find(name);
      constexpr std::size_t catch_all = catch_all_index<E>();
      if (k != table.not_found) {
        out = static_cast<E>(k >= catch_all ? k + 1 : k);
        return true;
      }
    }
    return detail::careful_from(r, start, out);
  }
};

// ---- Kind-tagged enums and values read out of buffered content ----

// The reader of one type out of a buffered value; the value is taken over. Errors are unplaced:
// the record or list that holds the tagged value places them where it stops.
template <class T>
struct ContentCodec;

template <class T>
JsonStatus content_read_into(BufferedValue&& value, T& out) {
  return ContentCodec<T>::read(std::move(value), out);
}

namespace detail {

template <class D>
JsonStatus content_read_packed(BufferedValue&& value, const D& m) {
  auto& stage = stage_of(m);
  if constexpr (std::is_same_v<typename D::Type, std::optional<std::string>>) {
    if (value.is_text()) {
      // The buffered value outlasts the record's reading: nothing needs keeping.
      stage.text(D::slot, value.text());
      return {};
    }
    if constexpr (D::required_text) {
      std::string other;  // an error, as for any text member
      return content_read_into(std::move(value), other);
    } else {
      std::optional<std::string> other;  // null, or an error
      if (auto st = content_read_into(std::move(value), other); !st) return st;
      stage.clear(D::slot);
    }
  } else {
    std::optional<std::uint64_t> n;
    if (auto st = content_read_into(std::move(value), n); !st) return st;
    stage.number(D::slot, n);
  }
  return {};
}

}  // namespace detail

template <class I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>)
struct ContentCodec<I> {
  static JsonStatus read(BufferedValue&& value, I& out) {
    if (auto* u = std::get_if<std::uint64_t>(&value.v)) {
      if (*u <= static_cast<std::uint64_t>(std::numeric_limits<I>::max())) {
        out = static_cast<I>(*u);
        return {};
      }
      return json_fail(json_error_invalid_value(describe_integer(*u), detail::integer_name<I>()));
    }
    if (auto* i = std::get_if<std::int64_t>(&value.v)) {
      if constexpr (std::is_signed_v<I>) {
        if (*i >= static_cast<std::int64_t>(std::numeric_limits<I>::min())) {
          out = static_cast<I>(*i);
          return {};
        }
      }
      return json_fail(json_error_invalid_value(describe_integer(*i), detail::integer_name<I>()));
    }
    return json_fail(content_invalid_type(value, detail::integer_name<I>()));
  }
};

template <>
struct ContentCodec<bool> {
  static JsonStatus read(BufferedValue&& value, bool& out) {
    if (auto* b = std::get_if<bool>(&value.v)) {
      out = *b;
      return {};
    }
    return json_fail(content_invalid_type(value, "a boolean"));
  }
};

template <class F>
  requires std::is_floating_point_v<F>
struct ContentCodec<F> {
  static JsonStatus read(BufferedValue&& value, F& out) {
    if (auto* u = std::get_if<std::uint64_t>(&value.v)) {
      out = static_cast<F>(*u);
    } else if (auto* i = std::get_if<std::int64_t>(&value.v)) {
      out = static_cast<F>(*i);
    } else if (auto* d = std::get_if<double>(&value.v)) {
      if constexpr (std::is_same_v<F, float>) {
        constexpr double overflow = 340282356779733661637539395458142568448.0;  // 2^128 - 2^103
        out = *d >= overflow    ? std::numeric_limits<float>::infinity()
              : *d <= -overflow ? -std::numeric_limits<float>::infinity()
                                : static_cast<float>(*d);
      } else {
        out = *d;
      }
    } else {
      return json_fail(content_invalid_type(value, std::is_same_v<F, float> ? "f32" : "f64"));
    }
    return {};
  }
};

template <>
struct ContentCodec<std::string> {
  static JsonStatus read(BufferedValue&& value, std::string& out) {
    if (!value.is_text()) return json_fail(content_invalid_type(value, "a string"));
    out = value.take_text();
    return {};
  }
};

template <>
struct ContentCodec<Uuid> {
  static JsonStatus read(BufferedValue&& value, Uuid& out) {
    if (!value.is_text()) return json_fail(content_invalid_type(value, "a formatted UUID string"));
    auto uuid = Uuid::parse(value.text());
    if (!uuid) return json_fail(std::move(uuid.error()));
    out = *uuid;
    return {};
  }
};

template <class X>
struct ContentCodec<std::optional<X>> {
  static JsonStatus read(BufferedValue&& value, std::optional<X>& out) {
    if (value.is_null()) {
      out.reset();
      return {};
    }
    return content_read_into(std::move(value), out.emplace());
  }
};

template <class X, class A>
struct ContentCodec<std::vector<X, A>> {
  static JsonStatus read(BufferedValue&& value, std::vector<X, A>& out) {
    auto* seq = value.sequence();
    if (seq == nullptr) return json_fail(content_invalid_type(value, "a sequence"));
    // The count is known here, but a hostile document must not make us reserve more than 1 MiB.
    out.reserve(std::min<std::size_t>(seq->size(), (std::size_t{1} << 20) / sizeof(X)));
    for (auto& element : *seq) {
      if (auto st = content_read_into(std::move(element), out.emplace_back()); !st) {
        out.clear();
        return st;
      }
    }
    return {};
  }
};

template <DescribedNewtype T>
struct ContentCodec<T> {
  static JsonStatus read(BufferedValue&& value, T& out) { return content_read_into(std::move(value), out.value); }
};

// A unit enum inside a buffered body: its name as a string, or a map of one member whose key is
// the name and whose value is null or an empty map.
template <DescribedUnitEnum E>
struct ContentCodec<E> {
  static JsonStatus read(BufferedValue&& value, E& out) {
    if (value.is_text()) return match(value.text(), out);
    if (auto* map = value.map()) {
      if (map->size() != 1) return json_fail(json_error_invalid_value(describe_map, "map with a single key"));
      auto& [key, content] = map->front();
      if (!key.is_text()) return json_fail(content_invalid_type(key, "variant identifier"));
      if (auto st = match(key.text(), out); !st) return st;
      auto* inner = content.map();
      if (content.is_null() || (inner != nullptr && inner->empty())) return {};
      return json_fail(content_invalid_type(content, "unit"));
    }
    return json_fail(content_invalid_type(value, "string or map"));
  }

 private:
  static JsonStatus match(std::string_view name, E& out) {
    auto index = detail::match_variant<E>(name);
    if (!index) return json_fail(std::move(index.error()));
    out = static_cast<E>(*index);
    return {};
  }
};

// A record read out of a buffered map or sequence: the body of a kind-tagged variant. Unknown
// members are refused, as the input profile refuses them everywhere.
template <DescribedRecord T>
struct ContentCodec<T> {
  static constexpr std::size_t N = member_count<T>;

  static JsonStatus read(BufferedValue&& value, T& out) {
    if (auto* map = value.map()) return detail::packing(out, nullptr, [&] { return read_map(*map, out); });
    if (auto* seq = value.sequence()) return detail::packing(out, nullptr, [&] { return read_sequence(*seq, out); });
    return json_fail(content_invalid_type(value, record_expecting_text<T>()));
  }

 private:
  using ReadFn = JsonStatus (*)(BufferedValue&&, T&);

  template <std::size_t I>
  static JsonStatus read_member(BufferedValue&& value, T& out) {
    static constexpr auto& m = std::get<I>(Describe<T>::members);
    if constexpr (is_packed_member_v<std::remove_cvref_t<decltype(m)>>)
      return detail::content_read_packed(std::move(value), m);
    else
      return content_read_into(std::move(value), out.*(m.ptr));
  }

  static constexpr std::array<ReadFn, N> readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<ReadFn, N>{&read_member<I>...};
  }(std::make_index_sequence<N>{});

  static JsonStatus read_map(BufferedValue::Map& map, T& out) {
    static constexpr auto& table = JsonCodec<T>::table;
    std::bitset<(N > 0 ? N : 1)> seen;
    for (auto& [key, value] : map) {
      if (!key.is_text()) return json_fail(content_invalid_type(key, "field identifier"));
      const std::size_t index = table.find(key.text());
      if (index == table.not_found) return json_fail(json_error_unknown_field(key.text(), JsonCodec<T>::keys));
      if (seen[index]) return json_fail(json_error_duplicate_field(JsonCodec<T>::keys[index]));
      if (auto st = readers[index](std::move(value), out); !st) return st;
      seen.set(index);
    }
    for (std::size_t i = 0; i < N; ++i) {
      if (!seen[i] && JsonCodec<T>::presences[i] == Presence::Required)
        return json_fail(json_error_missing_field(JsonCodec<T>::keys[i]));
    }
    return {};
  }

  static JsonStatus read_sequence(BufferedValue::Sequence& seq, T& out) {
    for (std::size_t i = 0; i < N; ++i) {
      if (i < seq.size()) {
        if (auto st = readers[i](std::move(seq[i]), out); !st) return st;
      } else if (JsonCodec<T>::presences[i] != Presence::Defaulted) {
        return json_fail(json_error_invalid_length(i, JsonCodec<T>::length_text()));
      }
    }
    if (seq.size() > N)
      return json_fail(json_error_invalid_length(
          seq.size(), std::to_string(N) + (N == 1 ? " element in sequence" : " elements in sequence")));
    return {};
  }
};

namespace detail {

template <class E>
std::string tagged_expecting_text() {
  return std::string("internally tagged enum ").append(Describe<E>::name);
}

template <class E>
JsonResult<std::size_t> match_tag(std::string_view tag) {
  return match_variant<E>(tag);
}

// Reads the variant's members out of the body and stores the variant.
template <class E>
struct TaggedBodies {
  static constexpr std::size_t K = std::variant_size_v<E>;
  static_assert(K == variant_count<E>, "the variants of the description and of the std::variant differ");

  template <std::size_t I>
  static JsonStatus read_body(BufferedValue&& body, E& out) {
    using Alt = std::variant_alternative_t<I, E>;
    Alt& alt = out.template emplace<I>();
    static_assert(!NewtypeAlternative<Alt>, "a kind-tagged variant has named members or none");
    if constexpr (UnitAlternative<Alt>)
      return content_read_unit_variant_body(std::move(body));
    else
      return ContentCodec<Alt>::read(std::move(body), alt);
  }

  static constexpr auto readers = []<std::size_t... I>(std::index_sequence<I...>) {
    return std::array<JsonStatus (*)(BufferedValue&&, E&), K>{&read_body<I>...};
  }(std::make_index_sequence<K>{});
};

}  // namespace detail

// A kind-tagged enum read from the text: the object (or array) is buffered with its tag taken
// out as it is met, closed, and the variant's members are then read out of the rest.
template <DescribedTaggedEnum E>
struct JsonCodec<E> {
  static JsonStatus read(JsonReader& r, E& out) {
    int c = r.peek_token();
    if (c < 0) return detail::eof_value(r);
    if (c != '{' && c != '[') return json_fail(r.peek_invalid_type(detail::tagged_expecting_text<E>()));
    if (auto st = r.enter(); !st) return st;
    auto split = c == '{' ? buffer_tagged_object(r, Describe<E>::tag_key, &detail::match_tag<E>)
                          : buffer_tagged_array(r, Describe<E>::tag_key, &detail::match_tag<E>);
    r.leave();
    JsonStatus closing = c == '{' ? r.end_object() : r.end_array();
    if (!split) return json_fail(r.fix_position(std::move(split.error())));
    if (!closing) return closing;
    return detail::TaggedBodies<E>::readers[split->variant](std::move(split->body), out);
  }

  static void write(JsonWriter& w, const E& value) {
    const std::string_view wire = Describe<E>::variants[value.index()].wire;
    std::visit(
        [&](const auto& alt) {
          using Alt = std::remove_cvref_t<decltype(alt)>;
          ObjectWriteState state = w.begin_object(1);
          w.key(state, Describe<E>::tag_key);
          w.string(wire);
          w.value_done();
          if constexpr (!UnitAlternative<Alt>) detail::write_members(w, state, alt);
          w.end_object(state);
        },
        value);
  }
};

// A kind-tagged enum nested in a buffered body: its tag may also be the variant's index.
template <DescribedTaggedEnum E>
struct ContentCodec<E> {
  static JsonStatus read(BufferedValue&& value, E& out) {
    auto split = split_tagged_content(std::move(value), Describe<E>::tag_key, detail::tagged_expecting_text<E>(),
                                      variant_count<E>, &detail::match_tag<E>);
    if (!split) return json_fail(std::move(split.error()));
    return detail::TaggedBodies<E>::readers[split->variant](std::move(split->body), out);
  }
};

}  // namespace korvo::protocol
