// The quick reader and the careful one agree on any bytes: where the quick reader takes a
// document, the careful one reads the same value from it; and the document entry gives exactly
// what the careful reader gives, the same value or the same error text.
#include <cstddef>
#include <cstdint>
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

template <class T>
void agree(std::string_view doc) {
  T quick{};
  const bool taken = read_json_document_quickly(doc, quick);
  const auto careful = read_json_document_carefully<T>(doc);
  if (taken && (!careful || !(*careful == quick))) __builtin_trap();
  const auto entry = read_json_document<T>(doc);
  if (entry.has_value() != careful.has_value()) __builtin_trap();
  if (entry ? !(*entry == *careful) : entry.error().text() != careful.error().text()) __builtin_trap();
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
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view doc(reinterpret_cast<const char*>(data), size);
  agree<std::vector<AppSummary>>(doc);
  agree<std::vector<LogRecord>>(doc);
  agree<std::vector<HostGamepadDevice>>(doc);
  agree<LauncherGraphicsPolicySettings>(doc);
  agree<DeploymentHealthSummary>(doc);
  agree<samples::Kitchen>(doc);
  agree<std::vector<samples::SampleApp>>(doc);
  agree<std::vector<std::string>>(doc);
  agree<std::optional<std::uint64_t>>(doc);
  agree_message(doc);
  return 0;
}
