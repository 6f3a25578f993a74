// The quick reader and the careful one agree on any bytes: where the quick reader takes a
// document, the careful one reads the same value from it; and the document entry gives exactly
// what the careful reader gives, the same value or the same error text. What is read is written
// back, in both styles, and reads as the same value; any bytes written as a text come out with
// JSON's escapes, byte by byte; and a document that is one text reads as a plain decoder of
// escapes and checker of UTF-8 reads it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/interaction.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/protocol/settings.hpp"
#include "korvo/protocol/status.hpp"
#include "korvo/support/utf8.hpp"
#include "sample_types.hpp"

using namespace korvo::protocol;

namespace {

// Floats read from numbers beyond their range are infinite, which the writer writes as null: a
// value that may hold one need not read back.
template <class T>
void writes_back(const T& value, bool may_hold_infinity) {
  for (auto style : {JsonWriter::Style::Compact, JsonWriter::Style::Indented}) {
    JsonWriter w(style);
    json_write(w, value);
    const auto back = read_json_document_carefully<T>(w.text());
    if (back ? !(*back == value) : !may_hold_infinity) __builtin_trap();
  }
}

std::string escaped(std::string_view text) {
  std::string out = "\"";
  for (const char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          char u[8];
          std::snprintf(u, sizeof u, "\\u%04x", static_cast<unsigned>(c));
          out += u;
        } else {
          out += c;
        }
    }
  }
  return out + '"';
}

// One JSON text with white space around it, decoded a byte at a time and checked as UTF-8 when
// whole: what the reader must make of it, or none where it must refuse it.
std::optional<std::string> plain_decoding(std::string_view doc) {
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
  while (!doc.empty() && blank(doc.front())) doc.remove_prefix(1);
  while (!doc.empty() && blank(doc.back())) doc.remove_suffix(1);
  if (doc.size() < 2 || doc.front() != '"' || doc.back() != '"') return std::nullopt;
  const std::string_view in = doc.substr(1, doc.size() - 2);
  auto hex4 = [&](std::size_t at) -> std::optional<unsigned> {
    if (at + 4 > in.size()) return std::nullopt;
    unsigned v = 0;
    for (std::size_t k = at; k < at + 4; ++k) {
      const char c = in[k];
      const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
      if (d < 0) return std::nullopt;
      v = v * 16 + unsigned(d);
    }
    return v;
  };
  std::string out;
  for (std::size_t i = 0; i < in.size();) {
    const auto c = static_cast<unsigned char>(in[i]);
    if (c == '"' || c < 0x20) return std::nullopt;
    if (c != '\\') {
      out += char(c);
      ++i;
      continue;
    }
    if (i + 1 >= in.size()) return std::nullopt;
    const char e = in[i + 1];
    const char* simple = std::strchr("\"\\/bfnrt", e);
    if (e != '\0' && simple != nullptr) {
      out += "\"\\/\b\f\n\r\t"[simple - "\"\\/bfnrt"];
      i += 2;
      continue;
    }
    if (e != 'u') return std::nullopt;
    auto cp = hex4(i + 2);
    if (!cp || (*cp >= 0xDC00 && *cp <= 0xDFFF)) return std::nullopt;
    i += 6;
    if (*cp >= 0xD800 && *cp <= 0xDBFF) {
      if (i + 1 >= in.size() || in[i] != '\\' || in[i + 1] != 'u') return std::nullopt;
      auto low = hex4(i + 2);
      if (!low || *low < 0xDC00 || *low > 0xDFFF) return std::nullopt;
      *cp = 0x10000 + ((*cp - 0xD800) << 10) + (*low - 0xDC00);
      i += 6;
    }
    korvo::utf8_append(out, char32_t(*cp));
  }
  if (!korvo::utf8_valid(out)) return std::nullopt;
  return out;
}

void reads_as_plain_decoding(std::string_view doc) {
  const auto expected = plain_decoding(doc);
  const auto read = read_json_document<std::string>(doc);
  if (read.has_value() != expected.has_value() || (read && *read != *expected)) __builtin_trap();
}

void escapes(std::string_view text) {
  JsonWriter w;
  w.string(text);
  if (w.text() != escaped(text)) __builtin_trap();
}

template <class T>
void agree(std::string_view doc, bool may_hold_infinity = false) {
  T quick{};
  const bool taken = read_json_document_quickly(doc, quick);
  const auto careful = read_json_document_carefully<T>(doc);
  if (taken && (!careful || !(*careful == quick))) __builtin_trap();
  const auto entry = read_json_document<T>(doc);
  if (entry.has_value() != careful.has_value()) __builtin_trap();
  if (entry ? !(*entry == *careful) : entry.error().text() != careful.error().text()) __builtin_trap();
  if (careful) writes_back(*careful, may_hold_infinity);
}

// The same for a frame body, whose entry places no error of its own.
void agree_message(std::string_view doc) {
  ProtocolMessage quick;
  const bool taken = read_json_document_quickly(doc, quick);
  JsonReader careful_reader(doc);
  ProtocolMessage careful;
  auto read = json_read_into(careful_reader, careful);
  const bool read_whole = read && careful_reader.finish();
  if (taken && (!read_whole || !(careful == quick))) __builtin_trap();
  const auto entry = read_protocol_message(doc);
  if (entry.has_value() != read_whole) __builtin_trap();
  if (entry && !(*entry == careful)) __builtin_trap();
  if (read_whole) {
    const auto back = read_protocol_message(to_json(careful));
    if (back && !(*back == careful)) __builtin_trap();  // unless a float was read as infinite
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view doc(reinterpret_cast<const char*>(data), size);
  agree<std::vector<AppSummary>>(doc);
  agree<std::vector<LogRecord>>(doc);
  agree<std::vector<HostGamepadDevice>>(doc);
  agree<LauncherGraphicsPolicySettings>(doc);
  agree<DeploymentHealthSummary>(doc);
  agree<samples::Kitchen>(doc, true);
  agree<std::vector<samples::SampleApp>>(doc, true);
  agree<std::vector<std::string>>(doc);
  agree<std::optional<std::uint64_t>>(doc);
  agree_message(doc);
  escapes(doc);
  reads_as_plain_decoding(doc);
  return 0;
}
