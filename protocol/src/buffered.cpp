#include "korvo/protocol/buffered.hpp"

#include <fmt/format.h>

namespace korvo::protocol {

std::string_view BufferedValue::text() const {
  if (auto* s = std::get_if<std::string_view>(&v)) return *s;
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return {};
}

std::string BufferedValue::take_text() {
  if (auto* s = std::get_if<std::string>(&v)) return std::move(*s);
  return std::string(text());
}

namespace {

// A text as a node: a view into the document when it had no escapes, else a decoded copy.
BufferedValue text_node(const JsonReader& r, std::string_view text) {
  const std::string_view doc = r.document();
  if (text.data() >= doc.data() && text.data() + text.size() <= doc.data() + doc.size())
    return BufferedValue{text};
  return BufferedValue{std::string(text)};
}

JsonStatus buffer_array_rest(JsonReader& r, BufferedValue::Sequence& out, bool first) {
  for (;;) {
    auto more = r.seq_has_next(first);
    if (!more) return json_fail(std::move(more.error()));
    if (!*more) return {};
    auto element = buffer_json_value(r);
    if (!element) return json_fail(std::move(element.error()));
    out.push_back(std::move(*element));
  }
}

JsonStatus buffer_object_members(JsonReader& r, BufferedValue::Map& out) {
  bool first = true;
  for (;;) {
    auto next = r.next_key(first);
    if (!next) return json_fail(std::move(next.error()));
    if (!*next) return {};
    BufferedValue key = text_node(r, **next);
    if (auto st = r.expect_colon(); !st) return st;
    auto value = buffer_json_value(r);
    if (!value) return json_fail(std::move(value.error()));
    out.push_back({std::move(key), std::move(*value)});
  }
}

// The tag's value in the text: a string naming a variant.
JsonResult<std::size_t> read_tag_text(JsonReader& r, TagMatcher match) {
  int c = r.peek_token();
  if (c < 0) return json_fail(r.error_at_peek("EOF while parsing a value"));
  if (c != '"') return json_fail(r.peek_invalid_type("variant identifier"));
  auto tag = r.parse_string();
  if (!tag) return json_fail(std::move(tag.error()));
  auto index = match(*tag);
  if (!index) return json_fail(r.fix_position(std::move(index.error())));
  return index;
}

// The tag in a buffered value: a string naming a variant, or its index.
JsonResult<std::size_t> read_tag_content(const BufferedValue& tag, std::size_t variant_count, TagMatcher match) {
  if (tag.is_text()) return match(tag.text());
  if (auto* u = std::get_if<std::uint64_t>(&tag.v)) {
    if (*u < variant_count) return static_cast<std::size_t>(*u);
    return json_fail(json_error_invalid_value(describe_integer(*u), fmt::format("variant index 0 <= i < {}", variant_count)));
  }
  return json_fail(content_invalid_type(tag, "variant identifier"));
}

}  // namespace

JsonResult<BufferedValue> buffer_json_value(JsonReader& r) {
  int c = r.peek_token();
  switch (c) {
    case -1: return json_fail(r.error_at_peek("EOF while parsing a value"));
    case '"': {
      auto text = r.parse_string();
      if (!text) return json_fail(std::move(text.error()));
      return text_node(r, *text);
    }
    case 't':
      r.advance();
      if (auto st = r.parse_literal_rest("rue"); !st) return json_fail(std::move(st.error()));
      return BufferedValue{true};
    case 'f':
      r.advance();
      if (auto st = r.parse_literal_rest("alse"); !st) return json_fail(std::move(st.error()));
      return BufferedValue{false};
    case 'n':
      r.advance();
      if (auto st = r.parse_literal_rest("ull"); !st) return json_fail(std::move(st.error()));
      return BufferedValue{};
    case '[': {
      if (auto st = r.enter(); !st) return json_fail(std::move(st.error()));
      BufferedValue node{BufferedValue::Sequence{}};
      JsonStatus content = buffer_array_rest(r, *node.sequence(), true);
      r.leave();
      if (!content) return json_fail(std::move(content.error()));
      if (auto st = r.end_array(); !st) return json_fail(std::move(st.error()));
      return node;
    }
    case '{': {
      if (auto st = r.enter(); !st) return json_fail(std::move(st.error()));
      BufferedValue node{BufferedValue::Map{}};
      JsonStatus content = buffer_object_members(r, *node.map());
      r.leave();
      if (!content) return json_fail(std::move(content.error()));
      if (auto st = r.end_object(); !st) return json_fail(std::move(st.error()));
      return node;
    }
    default: break;
  }
  if (c == '-' || (c >= '0' && c <= '9')) {
    auto n = r.parse_number();
    if (!n) return json_fail(std::move(n.error()));
    switch (n->kind) {
      case JsonNumber::Kind::Unsigned: return BufferedValue{n->u};
      case JsonNumber::Kind::Negative: return BufferedValue{n->i};
      case JsonNumber::Kind::Float: return BufferedValue{n->f};
    }
  }
  return json_fail(r.error_at_peek("expected value"));
}

std::string describe_buffered(const BufferedValue& value) {
  return std::visit(
      [&](const auto& v) -> std::string {
        using V = std::remove_cvref_t<decltype(v)>;
        if constexpr (std::is_same_v<V, std::monostate>) return std::string(describe_null);
        else if constexpr (std::is_same_v<V, bool>) return std::string(describe_boolean(v));
        else if constexpr (std::is_same_v<V, std::uint64_t> || std::is_same_v<V, std::int64_t>) return describe_integer(v);
        else if constexpr (std::is_same_v<V, double>) return describe_float(v);
        else if constexpr (std::is_same_v<V, BufferedValue::Sequence>) return std::string(describe_sequence);
        else if constexpr (std::is_same_v<V, BufferedValue::Map>) return std::string(describe_map);
        else return describe_string(v);
      },
      value.v);
}

JsonError content_invalid_type(const BufferedValue& value, std::string_view expected) {
  return json_error_invalid_type(describe_buffered(value), expected);
}

JsonResult<TaggedContent> buffer_tagged_object(JsonReader& r, std::string_view tag_key, TagMatcher match) {
  TaggedContent out{0, BufferedValue{BufferedValue::Map{}}};
  BufferedValue::Map& rest = *out.body.map();
  bool tagged = false;
  bool first = true;
  for (;;) {
    auto next = r.next_key(first);
    if (!next) return json_fail(std::move(next.error()));
    if (!*next) break;
    const std::string_view key = **next;
    if (key == tag_key) {
      if (tagged) return json_fail(json_error_duplicate_field(tag_key));
      if (auto st = r.expect_colon(); !st) return json_fail(std::move(st.error()));
      auto index = read_tag_text(r, match);
      if (!index) return json_fail(std::move(index.error()));
      out.variant = *index;
      tagged = true;
      continue;
    }
    BufferedValue key_node = text_node(r, key);
    if (auto st = r.expect_colon(); !st) return json_fail(std::move(st.error()));
    auto value = buffer_json_value(r);
    if (!value) return json_fail(std::move(value.error()));
    rest.push_back({std::move(key_node), std::move(*value)});
  }
  if (!tagged) return json_fail(json_error_missing_field(tag_key));
  return out;
}

JsonResult<TaggedContent> buffer_tagged_array(JsonReader& r, std::string_view tag_key, TagMatcher match) {
  TaggedContent out{0, BufferedValue{BufferedValue::Sequence{}}};
  bool first = true;
  auto more = r.seq_has_next(first);
  if (!more) return json_fail(std::move(more.error()));
  if (!*more) return json_fail(json_error_missing_field(tag_key));
  auto index = read_tag_text(r, match);
  if (!index) return json_fail(std::move(index.error()));
  out.variant = *index;
  if (auto st = buffer_array_rest(r, *out.body.sequence(), false); !st) return json_fail(std::move(st.error()));
  return out;
}

JsonResult<TaggedContent> split_tagged_content(BufferedValue value, std::string_view tag_key,
                                               std::string_view expecting, std::size_t variant_count,
                                               TagMatcher match) {
  if (auto* map = value.map()) {
    TaggedContent out{0, BufferedValue{BufferedValue::Map{}}};
    BufferedValue::Map& rest = *out.body.map();
    rest.reserve(std::min<std::size_t>(map->size(), 16384));
    bool tagged = false;
    for (auto& [k, v] : *map) {
      if (k.is_text() && k.text() == tag_key) {
        if (tagged) return json_fail(json_error_duplicate_field(tag_key));
        auto index = read_tag_content(v, variant_count, match);
        if (!index) return json_fail(std::move(index.error()));
        out.variant = *index;
        tagged = true;
        continue;
      }
      rest.push_back({std::move(k), std::move(v)});
    }
    if (!tagged) return json_fail(json_error_missing_field(tag_key));
    return out;
  }
  if (auto* seq = value.sequence()) {
    if (seq->empty()) return json_fail(json_error_missing_field(tag_key));
    auto index = read_tag_content(seq->front(), variant_count, match);
    if (!index) return json_fail(std::move(index.error()));
    TaggedContent out{*index, BufferedValue{BufferedValue::Sequence{}}};
    BufferedValue::Sequence& rest = *out.body.sequence();
    rest.reserve(std::min<std::size_t>(seq->size() - 1, 32768));
    for (std::size_t i = 1; i < seq->size(); ++i) rest.push_back(std::move((*seq)[i]));
    return out;
  }
  return json_fail(content_invalid_type(value, expecting));
}

JsonStatus content_read_unit_variant_body(BufferedValue body) {
  if (auto* seq = body.sequence(); seq && !seq->empty())
    return json_fail(json_error_invalid_length(seq->size(), "0 elements in sequence"));
  return {};
}

}  // namespace korvo::protocol
