// simdjson's On-Demand reader decoding a file holding a JSON list of app summaries into the
// protocol's own records (the same AppSummary, details packed the same way), for about a second,
// in the same output line as protocol_decode_rate, so the readers can be run one after the other
// on the same bytes. Members the record does not know are passed over; an enum's wire name is
// matched as the protocol matches it.
#include <simdjson.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/enum_names.hpp"

namespace {

namespace kp = korvo::protocol;
namespace od = simdjson::ondemand;
using simdjson::error_code;

// Reads a string or null. Null clears the optional and counts as success; a value of another type
// comes back as get_string's error, with out unchanged.
error_code optional_text(od::value value, std::optional<std::string>& out) {
  od::json_type type;
  // SUCCESS is zero, so this form of if is entered only on an error. The same idiom carries errors
  // upwards throughout the decoding functions.
  if (auto e = value.type().get(type)) return e;
  if (type == od::json_type::null) {
    out.reset();
    return simdjson::SUCCESS;
  }
  std::string_view text;
  if (auto e = value.get_string().get(text)) return e;
  // The view points into the parser's own buffer, which the next document reuses, so the text is
  // copied out here.
  out.emplace(text);
  return simdjson::SUCCESS;
}

// A name the protocol does not know is reported as INCORRECT_TYPE and so ends the whole decode;
// out is written only on success.
template <class E>
error_code wire_enum(od::value value, E& out) {
  std::string_view name;
  if (auto e = value.get_string().get(name)) return e;
  auto parsed = kp::enum_from_wire_name<E>(name);
  if (!parsed) return simdjson::INCORRECT_TYPE;
  out = *parsed;
  return simdjson::SUCCESS;
}

// Takes the fields in one forward pass, in whatever order the file has them, since On-Demand
// values are read as the iteration reaches them. Text members collect in details while flags,
// enums and ABIs go straight into app, so a failure can leave app partly filled.
error_code read_app(od::object object, kp::AppSummary& app) {
  kp::AppSummary::Details details;
  bool named = false;
  for (auto field : object) {
    std::string_view key;
    // Unescaping lets a key written with JSON escapes compare equal to the plain names below.
    if (auto e = field.unescaped_key().get(key)) return e;
    od::value value;
    if (auto e = field.value().get(value)) return e;
    // Each branch leaves its result here for the one check after the chain. An unknown key leaves
    // it at SUCCESS, and the iterator skips the unread value.
    error_code e = simdjson::SUCCESS;
    if (key == "package_name") {
      std::string_view text;
      e = value.get_string().get(text);
      // The comma keeps both assignments under the if, so named becomes true only once the text
      // has been read.
      if (!e) details.package_name = std::string(text), named = true;
    } else if (key == "label") {
      e = optional_text(value, details.label);
    } else if (key == "icon_path") {
      e = optional_text(value, details.icon_path);
    } else if (key == "desktop_entry_visible") {
      e = value.get_bool().get(app.desktop_entry_visible);
    } else if (key == "native_abis") {
      od::array abis;
      e = value.get_array().get(abis);
      for (auto abi : abis) {
        if (e) break;
        std::string_view text;
        e = abi.get_string().get(text);
        if (!e) app.native_abis.emplace_back(text);
      }
    } else if (key == "native_abi_compatible") {
      e = value.get_bool().get(app.native_abi_compatible);
    } else if (key == "selected_native_abi") {
      e = optional_text(value, details.selected_native_abi);
    } else if (key == "native_code_mode") {
      e = wire_enum(value, app.native_code_mode);
    } else if (key == "native_bridge_name") {
      e = optional_text(value, details.native_bridge_name);
    } else if (key == "abi_preference") {
      e = wire_enum(value, app.abi_preference);
    } else if (key == "abi_setting_available") {
      e = value.get_bool().get(app.abi_setting_available);
    } else if (key == "force_x86_64_available") {
      e = value.get_bool().get(app.force_x86_64_available);
    } else if (key == "force_arm64_v8a_available") {
      e = value.get_bool().get(app.force_arm64_v8a_available);
    } else if (key == "bundle_id") {
      e = optional_text(value, details.bundle_id);
    } else if (key == "bundle_display_name") {
      e = optional_text(value, details.bundle_display_name);
    } else if (key == "bundle_primary_component") {
      e = optional_text(value, details.bundle_primary_component);
    } else if (key == "version_name") {
      e = optional_text(value, details.version_name);
    } else if (key == "version_code") {
      std::uint64_t code = 0;
      e = value.get_uint64().get(code);
      // Set only after a successful read, so a negative or fractional number ends in an error and
      // not in a stored 0.
      if (!e) details.version_code = code;
    }
    if (e) return e;
  }
  // package_name is the one required member. An empty string still counts as present, because
  // named records the key and not its content.
  if (!named) return simdjson::NO_SUCH_FIELD;
  app.details = details;
  return simdjson::SUCCESS;
}

// Appends one record per list element and stops at the first error, with the failing record still
// last in apps. The document reads from both parser and text, so both must stay alive and the
// parser must not start another document meanwhile.
error_code decode(od::parser& parser, const simdjson::padded_string& text, std::vector<kp::AppSummary>& apps) {
  od::document doc;
  if (auto e = parser.iterate(text).get(doc)) return e;
  od::array list;
  if (auto e = doc.get_array().get(list)) return e;
  for (auto element : list) {
    od::object object;
    if (auto e = element.get_object().get(object)) return e;
    if (auto e = read_app(object, apps.emplace_back())) return e;
  }
  return simdjson::SUCCESS;
}

}  // namespace

int main(int argc, char** argv) {
  // Compiled for the processors of AVX2 and after (the kernel simdjson itself picks on them): On
  // Demand's kernel is chosen when it is compiled, not when it runs.
  if (!__builtin_cpu_supports("avx2") || !__builtin_cpu_supports("bmi2") || !__builtin_cpu_supports("pclmul")) {
    std::fprintf(stderr, "simdjson_ondemand_rate: this processor lacks AVX2, BMI2 or PCLMUL\n");
    return 1;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: simdjson_ondemand_rate FILE\n");
    return 1;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "read %s: cannot open\n", argv[1]);
    return 1;
  }
  const std::string file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const simdjson::padded_string text(file);  // the padding simdjson reads past the end into
  // One parser serves all rounds, so its buffers are allocated early and then reused.
  od::parser parser;
  using clock = std::chrono::steady_clock;
  std::size_t rounds = 0, records = 0;
  const auto start = clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(clock::now() - start).count(); };
  // Both conditions must be met before the loop ends: a file taking 300 ms a round runs ten
  // rounds, about 3 s, while a small one repeats until a second has passed.
  while (elapsed() < 1.0 || rounds < 10) {
    // A fresh vector each round puts the allocation and release of the records inside the measured
    // time.
    std::vector<kp::AppSummary> apps;
    if (auto e = decode(parser, text, apps)) {
      std::fprintf(stderr, "decode: %s\n", simdjson::error_message(e));
      return 1;
    }
    records += apps.size();
    ++rounds;
  }
  const double seconds = elapsed();
  // Every round decodes the same bytes, so records / rounds is the count of a single pass. The
  // rate uses the file's size without padding: 2,000,000 bytes over 500 rounds in 1.0 s gives
  // 1000.0 MB/s.
  std::printf("bytes=%zu records=%zu MB/s=%.1f kernel=%s\n", file.size(), records / rounds,
              static_cast<double>(file.size() * rounds) / seconds / 1e6,
              SIMDJSON_STRINGIFY(SIMDJSON_BUILTIN_IMPLEMENTATION));
  return 0;
}
