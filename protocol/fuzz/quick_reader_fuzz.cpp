// The quick reader and the careful one agree on any bytes: where the quick reader takes a
// document, the careful one reads the same value from it; and the document entry gives exactly
// what the careful reader gives, the same value or the same error text. What is read is written
// back, in both styles, and reads as the same value; any bytes written as a text come out with
// JSON's escapes, byte by byte.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/interaction.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/protocol/settings.hpp"
#include "korvo/protocol/status.hpp"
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
  return 0;
}
