#include "guest_properties.hpp"

#include <array>
#include <cstdlib>

#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::cli {
namespace {

// Links followed from /etc/localtime at most; a loop of links ends the search.
constexpr int max_link_reads = 8;

bool timezone_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' || c == '-' ||
         c == '/' || c == '_';
}

std::optional<std::string_view> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !utf8_valid(value)) return std::nullopt;
  return std::string_view(value);
}

std::optional<std::string_view> after_last(std::string_view text, std::string_view marker) {
  std::size_t at = text.rfind(marker);
  if (at == std::string_view::npos) return std::nullopt;
  return text.substr(at + marker.size());
}

// The first link on the way from /etc/localtime (or the given path) that names a zone.
std::optional<std::string> zone_link_target(const std::string& start) {
  std::string current = start;
  for (int i = 0; i < max_link_reads; ++i) {
    auto target = read_link(current);
    if (!target) return std::nullopt;
    if (timezone_from_link_target(*target)) return *target;
    auto parent = path_parent(current);
    if (!parent) return std::nullopt;
    current = path_join(*parent, *target);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> normalize_timezone_name(std::string_view text) {
  if (text.starts_with(':')) text.remove_prefix(1);
  text = trim_unicode_whitespace(text);
  if (text.empty() || text.starts_with('/') || text.find("..") != std::string_view::npos || text == "localtime" ||
      text == "posixrules" || text.starts_with("posix/") || text.starts_with("right/")) {
    return std::nullopt;
  }
  for (char c : text) {
    if (!timezone_char(c)) return std::nullopt;
  }
  return std::string(text);
}

std::optional<std::string> timezone_from_link_target(std::string_view target) {
  std::string text = utf8_lossy(target);
  auto zone = after_last(text, "/usr/share/zoneinfo/");
  if (!zone) zone = after_last(text, "usr/share/zoneinfo/");
  if (!zone) return std::nullopt;
  return normalize_timezone_name(*zone);
}

std::string detect_timezone_from(std::optional<std::string_view> korvo_timezone, std::optional<std::string_view> tz,
                                 const std::string& localtime_link) {
  if (korvo_timezone) {
    if (auto name = normalize_timezone_name(*korvo_timezone)) return *name;
  }
  if (tz) {
    if (auto name = normalize_timezone_name(*tz)) return *name;
  }
  if (auto target = zone_link_target(localtime_link)) {
    if (auto name = timezone_from_link_target(*target)) return *name;
  }
  return "UTC";
}

std::string detect_timezone() {
  return detect_timezone_from(env_text("KORVO_TIMEZONE"), env_text("TZ"), "/etc/localtime");
}

std::optional<std::string_view> abi_property_value(std::string_view property, std::string_view host_arch) {
  bool arm64 = host_arch == "aarch64" || host_arch == "arm64";
  std::string_view list = arm64 ? "arm64-v8a" : "x86_64,arm64-v8a";
  std::string_view primary = arm64 ? "arm64-v8a" : "x86_64";
  struct Row {
    std::string_view name;
    std::string_view value;
  };
  const std::array<Row, 8> rows{{
      {"ro.system.product.cpu.abilist", list},
      {"ro.system.product.cpu.abilist32", ""},
      {"ro.system.product.cpu.abilist64", list},
      {"ro.product.cpu.abilist", list},
      {"ro.product.cpu.abilist32", ""},
      {"ro.product.cpu.abilist64", list},
      {"ro.product.cpu.abi", primary},
      {"ro.arch", primary},
  }};
  for (const Row& row : rows) {
    if (row.name == property) return row.value;
  }
  return std::nullopt;
}

std::optional<std::string_view> selected_native_abi(std::string_view property, std::string_view host_arch,
                                                    std::optional<std::string_view> selected) {
  if (selected == "arm64-v8a") host_arch = "aarch64";
  return abi_property_value(property, host_arch);
}

}  // namespace korvo::cli
