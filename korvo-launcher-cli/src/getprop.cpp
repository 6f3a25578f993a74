#include "getprop.hpp"

#include <fmt/format.h>

#include <array>
#include <cstdlib>

#include "guest_properties.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/utf8.hpp"
#include "property_listing.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

struct Property {
  std::string_view name;
  std::string_view value;
};

constexpr std::array<Property, 48> default_properties{{
    {"ro.input.resampling", "0"},
    {"fw.revocable_fd", "true"},
    {"ro.product.name", "korvo-host"},
    {"ro.product.device", "korvo-host"},
    {"ro.product.board", "korvo-host"},
    {"ro.product.brand", "ostrane"},
    {"ro.product.manufacturer", "Ostrane"},
    {"ro.product.model", "Korvo"},
    {"ro.product.first_api_level", "36"},
    {"ro.product.locale", "en-US"},
    {"ro.product.locale.language", "en"},
    {"ro.product.locale.region", "US"},
    {"ro.build.id", "KORVO"},
    {"ro.build.display.id", "KORVO"},
    {"ro.build.version.incremental", "1"},
    {"ro.build.version.release", "16"},
    {"ro.build.version.release_or_codename", "16"},
    {"ro.build.version.release_or_preview_display", "16"},
    {"ro.build.version.codename", "REL"},
    {"ro.build.version.known_codenames", "REL"},
    {"ro.build.version.all_codenames", "REL"},
    {"ro.build.version.sdk", "36"},
    {"ro.build.version.sdk_full", "36.0"},
    {"ro.build.version.preview_sdk", "0"},
    {"ro.build.version.preview_sdk_fingerprint", "REL"},
    {"ro.build.version.min_supported_target_sdk", "36"},
    {"ro.build.version.security_patch", "2026-04-01"},
    {"build.version.extensions.r", "20"},
    {"build.version.extensions.s", "20"},
    {"build.version.extensions.t", "20"},
    {"build.version.extensions.u", "20"},
    {"build.version.extensions.v", "20"},
    {"build.version.extensions.b", "20"},
    {"ro.kernel.version", "6.1"},
    {"ro.build.type", "user"},
    {"ro.build.tags", "dev-keys"},
    {"ro.build.user", "korvo"},
    {"ro.build.host", "localhost"},
    {"ro.build.date.utc", "0"},
    {"ro.build.fingerprint", "korvo/korvo-host/korvo-host:16/KORVO/1:user/dev-keys"},
    {"ro.serialno", "0123456789abcdef"},
    {"ro.boot.serialno", "0123456789abcdef"},
    {"persist.sys.test_harness", "false"},
    {"ro.bootloader", "unknown"},
    {"ro.hardware", "korvo-host"},
    {"ro.boot.hardware.sku", "unknown"},
    {"ro.boot.product.hardware.sku", "unknown"},
    {"ro.boot.qemu", "0"},
}};

constexpr std::array<std::string_view, 8> abi_property_names{
    "ro.system.product.cpu.abilist", "ro.system.product.cpu.abilist32", "ro.system.product.cpu.abilist64",
    "ro.product.cpu.abilist",        "ro.product.cpu.abilist32",        "ro.product.cpu.abilist64",
    "ro.product.cpu.abi",            "ro.arch"};

constexpr std::string_view identity_variable = "KORVO_DEVICE_IDENTITY_JSON";

// Only the defaults can be replaced: the ABI and time zone entries come after.
void apply_identity(PropertyEntries& table, std::string_view document) {
  auto pairs = protocol::read_json_document<std::vector<std::pair<std::string, std::string>>>(document);
  if (!pairs) {
    log::write_stderr(fmt::format("korvo-runtime[properties]: ignoring malformed {}: {}\n", identity_variable,
                                  pairs.error().text()));
    return;
  }
  for (auto& [name, value] : *pairs) {
    for (auto& entry : table) {
      if (entry.first == name) {
        entry.second = std::move(value);
        break;
      }
    }
  }
}

std::optional<std::string_view> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !utf8_valid(value)) return std::nullopt;
  return std::string_view(value);
}

}  // namespace

PropertyEntries build_property_table(std::optional<std::string_view> identity_json,
                                   std::optional<std::string_view> selected_native_abi_text,
                                   std::string_view timezone) {
  PropertyEntries table;
  table.reserve(default_properties.size() + abi_property_names.size() + 1);
  for (const Property& p : default_properties) table.emplace_back(p.name, p.value);
  if (identity_json) apply_identity(table, *identity_json);
  for (std::string_view name : abi_property_names) {
    if (auto value = selected_native_abi(name, "x86_64", selected_native_abi_text)) table.emplace_back(name, *value);
  }
  table.emplace_back("persist.sys.timezone", timezone);
  return table;
}

PropertyEntries build_property_table(std::optional<std::string_view> identity_json,
                                   std::optional<std::string_view> selected_native_abi) {
  return build_property_table(identity_json, selected_native_abi, detect_timezone());
}

Status run_getprop(const std::vector<std::string>& args) {
  auto identity = env_text(identity_variable.data());
  auto abi = env_text("KORVO_SELECTED_NATIVE_ABI");
  for (const auto& arg : args) {
    if (arg == "-T" || arg == "-Z") return fail("getprop property type and context queries are not supported");
  }
  if (args.size() > 2) return fail("usage: getprop [NAME [DEFAULT]]");

  PropertyTable properties;
  for (auto& [name, value] : build_property_table(identity, abi)) properties.insert_or_assign(std::move(name), std::move(value));

  std::string out;
  if (args.empty()) {
    out = property_map_format_getprop(properties);
  } else {
    auto found = properties.find(args[0]);
    out = found != properties.end() ? found->second : args.size() == 2 ? args[1] : std::string();
    out += '\n';
  }
  write_stdout_lines(out);
  return {};
}

}  // namespace korvo::cli
