#include "korvo/manifest/flatpak_entry.hpp"

#include "record_reader.hpp"

namespace korvo::manifest {
namespace {

constexpr std::string_view kModeNames[] = {"desktop", "capsule"};

using FE = FlatpakEntry;
constexpr detail::Record<FE, 3> kFlatpakEntry{
    "struct FlatpakEntry",
    "struct FlatpakEntry with 3 elements",
    true,
    {{
        detail::required<FE, &FE::schema_version, toml_read_u32>("schema_version"),
        detail::required<FE, &FE::app_id, toml_read_text>("app_id"),
        detail::required<FE, &FE::mode, toml_read_flatpak_mode>("mode"),
    }},
};

}  // namespace

TomlResult<FlatpakMode> flatpak_mode_from_text(std::string_view text) {
  return detail::enum_from_text<FlatpakMode>(text, kModeNames);
}
TomlResult<FlatpakMode> toml_read_flatpak_mode(TomlValue&& value) {
  return detail::read_enum<FlatpakMode>(std::move(value), kModeNames);
}

TomlResult<FlatpakEntry> flatpak_entry_from_toml(TomlValue&& value) {
  return detail::record_from_toml(kFlatpakEntry, std::move(value));
}
TomlResult<FlatpakEntry> flatpak_entry_from_table(TomlValue&& table) {
  return detail::record_from_table(kFlatpakEntry, std::move(table));
}

Result<FlatpakEntry> read_flatpak_entry(std::string_view text) {
  return detail::read_document<FlatpakEntry>(text, flatpak_entry_from_toml);
}

}  // namespace korvo::manifest
