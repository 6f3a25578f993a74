#include "host_identity_probe.hpp"

#include <array>
#include <utility>

#include "korvo/support/child_process.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;

struct PropertyRow {
  std::optional<std::string> p::DeviceIdentityOverride::*field;
  std::string_view vendor_key;
  std::string_view plain_key;
};

constexpr std::array<PropertyRow, 6> property_rows{{
    {&p::DeviceIdentityOverride::manufacturer, "ro.product.vendor.manufacturer", "ro.product.manufacturer"},
    {&p::DeviceIdentityOverride::brand, "ro.product.vendor.brand", "ro.product.brand"},
    {&p::DeviceIdentityOverride::model, "ro.product.vendor.model", "ro.product.model"},
    {&p::DeviceIdentityOverride::device, "ro.product.vendor.device", "ro.product.device"},
    {&p::DeviceIdentityOverride::product, "ro.product.vendor.name", "ro.product.name"},
    {&p::DeviceIdentityOverride::board, "ro.product.vendor.board", "ro.product.board"},
}};

}  // namespace

std::optional<std::string> clean_identity_value(std::optional<std::string> value) {
  if (!value) return std::nullopt;
  std::string_view text = trim_unicode_whitespace(*value);
  while (!text.empty() && text.front() == '\0') text.remove_prefix(1);
  while (!text.empty() && text.back() == '\0') text.remove_suffix(1);
  if (text.empty()) return std::nullopt;
  const std::string lower = ascii_lower(text);
  if (lower == "generic" || lower == "unknown" || lower == "generic device") return std::nullopt;
  return std::string(text);
}

std::optional<std::string> query_android_property(std::string_view key, const HostIdentitySources& sources) {
  const std::vector<std::string> environment = sources.environment ? *sources.environment : current_environment();
  for (const std::string& program : sources.property_programs) {
    // No shell: the program name is fixed and the key is its one argument.
    auto run = run_process({.argv = {program, std::string(key)},
                            .environment = environment,
                            .stdin_mode = StdioMode::Null,
                            .stdout_mode = StdioMode::Capture,
                            .stderr_mode = StdioMode::Null,
                            .time_limit = property_query_time_limit});
    // Not found, not started, killed at the time limit, or ended otherwise than with 0.
    if (!run || !run->success()) continue;
    return utf8_lossy(run->out);
  }
  return std::nullopt;
}

std::optional<p::DeviceIdentityOverride> probe_host_device_identity(const HostIdentitySources& sources) {
  std::optional<std::string> firmware_model;
  if (auto read = read_file(sources.devicetree_model)) firmware_model = utf8_lossy(*read);

  p::DeviceIdentityOverride found;
  for (const PropertyRow& row : property_rows) {
    std::optional<std::string> value = clean_identity_value(query_android_property(row.vendor_key, sources));
    if (!value) value = clean_identity_value(query_android_property(row.plain_key, sources));
    found.*row.field = std::move(value);
  }
  if (found.model) return found;
  // Without a model the other properties say nothing worth reporting.
  if (auto model = clean_identity_value(std::move(firmware_model))) {
    p::DeviceIdentityOverride board;
    board.model = std::move(model);
    return board;
  }
  return std::nullopt;
}

}  // namespace korvo::launcher
