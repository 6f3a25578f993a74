// Any byte sequence gives a value or an error; never a crash, a hang or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/buffered.hpp"
#include "korvo/protocol/events.hpp"
#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/interaction.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/performance.hpp"
#include "korvo/protocol/settings.hpp"
#include "sample_types.hpp"

using namespace korvo::protocol;

namespace {

// What was read writes and reads back to the same value, compact and indented.
template <class T>
void read_and_write_back(std::string_view doc) {
  auto r = read_json_document<T>(doc);
  if (!r) return;
  for (const std::string& text : {to_json(*r), to_json_indented(*r)}) {
    auto again = read_json_document<T>(text);
    if (!again || !(*again == *r)) __builtin_trap();
  }
}

// The same where floats may hold an infinity, which is written as null and so cannot come back.
template <class T>
void read_and_write_back_floats(std::string_view doc) {
  auto r = read_json_document<T>(doc);
  if (!r) return;
  auto again = read_json_document<T>(to_json(*r));
  if (again && !(*again == *r)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view doc(reinterpret_cast<const char*>(data), size);
  (void)read_json_document<samples::SampleRequest>(doc);
  (void)read_json_document<std::vector<samples::SampleApp>>(doc);
  (void)read_json_document<samples::Kitchen>(doc);
  if (auto r = read_json_document<samples::SampleBinding>(doc); r) {
    auto again = read_json_document<samples::SampleBinding>(to_json_indented(*r));
    if (!again || !(*again == *r)) __builtin_trap();
  }
  // The protocol's own records.
  read_and_write_back<std::vector<AppSummary>>(doc);
  read_and_write_back<std::vector<LogRecord>>(doc);
  read_and_write_back<std::vector<HostGamepadDevice>>(doc);
  read_and_write_back<LauncherGraphicsPolicySettings>(doc);
  read_and_write_back<LauncherDeviceIdentitySettings>(doc);
  read_and_write_back<PerformanceLiveSnapshot>(doc);
  read_and_write_back_floats<ControlMessage>(doc);
  JsonReader skim(doc);
  if (skim.skip_value()) (void)skim.finish();
  JsonReader hold(doc);
  (void)buffer_json_value(hold);
  return 0;
}
