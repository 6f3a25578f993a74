// Any byte sequence gives a value or an error; never a crash, a hang or a sanitizer report.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "korvo/protocol/buffered.hpp"
#include "korvo/protocol/json.hpp"
#include "sample_types.hpp"

using namespace korvo::protocol;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view doc(reinterpret_cast<const char*>(data), size);
  (void)read_json_document<samples::AdminRequest>(doc);
  (void)read_json_document<std::vector<samples::AppSummary>>(doc);
  (void)read_json_document<samples::Kitchen>(doc);
  if (auto r = read_json_document<samples::Binding>(doc); r) {
    auto again = read_json_document<samples::Binding>(to_json_indented(*r));
    if (!again || !(*again == *r)) __builtin_trap();
  }
  if (auto r = read_json_document<std::vector<samples::LogRecord>>(doc); r) {
    // What was read writes and reads back to the same value.
    auto again = read_json_document<std::vector<samples::LogRecord>>(to_json(*r));
    if (!again || *again != *r) __builtin_trap();
  }
  JsonReader skim(doc);
  if (skim.skip_value()) (void)skim.finish();
  JsonReader hold(doc);
  (void)buffer_json_value(hold);
  return 0;
}
