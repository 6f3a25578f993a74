#include "package_kinds.hpp"

#include <array>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "korvo/protocol/text_form.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::launcher {

namespace {

// The file name as UTF-8 text; none when it is not valid UTF-8.
std::optional<std::string> file_name_text(const std::filesystem::path& path) {
  std::string name = path.filename().string();
  if (!utf8_valid(name)) return std::nullopt;
  return name;
}

bool blank(std::string_view text) { return trim_unicode_whitespace(text).empty(); }

}  // namespace

std::optional<DropPackageKind> drop_package_kind(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  const auto dot = name.rfind('.');
  if (dot == std::string::npos || dot == 0) return std::nullopt;
  const std::string_view raw = std::string_view(name).substr(dot + 1);
  if (!utf8_valid(raw)) return std::nullopt;
  const std::string extension = ascii_lower(trim_unicode_whitespace(raw));
  static constexpr std::array<std::pair<std::string_view, DropPackageKind>, 5> kinds = {{
      {"apk", DropPackageKind::Apk},
      {"xapk", DropPackageKind::Xapk},
      {"apkm", DropPackageKind::Apkm},
      {"aab", DropPackageKind::AppBundle},
      {"esb", DropPackageKind::Esb},
  }};
  for (const auto& [text, kind] : kinds)
    if (extension == text) return kind;
  return std::nullopt;
}

std::string format_drop_install_progress(const std::filesystem::path& path) {
  const auto name = file_name_text(path);
  const std::string shown = name && !blank(*name) ? std::string(trim_unicode_whitespace(*name)) : "package";
  return fmt::format("Installing {}\u2026", shown);
}

std::string format_drop_install_result(protocol::AdminResponsePayload answer) {
  const auto* installed = answer.get_if<protocol::response::InstalledApp>();
  if (installed == nullptr) return fmt::format("Unexpected install response: {}", protocol::text_form(answer));
  const protocol::AppSummary& app = installed->value;
  const auto label = app.label();
  const std::string_view name = label && !blank(*label) ? *label : app.package_name();
  std::string suffix;
  if (!app.native_abi_compatible && !app.native_abis.empty())
    suffix = fmt::format(" (no matching ABI: {})", fmt::join(app.native_abis, ", "));
  return fmt::format("Installed {}{}", name, suffix);
}

}  // namespace korvo::launcher
