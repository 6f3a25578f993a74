#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "korvo/manifest/toml.hpp"
#include "korvo/support/error.hpp"

namespace korvo::manifest {

enum class FlatpakMode : std::uint8_t { Desktop, Capsule };

// The record of `flatpak-entry.toml`: which Flatpak the runner belongs to and what it starts.
struct FlatpakEntry {
  std::uint32_t schema_version = 0;
  std::string app_id;
  FlatpakMode mode = FlatpakMode::Desktop;
  friend bool operator==(const FlatpakEntry&, const FlatpakEntry&) = default;
};

TomlResult<FlatpakEntry> flatpak_entry_from_toml(TomlValue&& value);
TomlResult<FlatpakEntry> flatpak_entry_from_table(TomlValue&& table);
TomlResult<FlatpakMode> flatpak_mode_from_text(std::string_view text);
TomlResult<FlatpakMode> toml_read_flatpak_mode(TomlValue&& value);

// Parses the file's text and reads its root; a fault gives the error report as the text. The
// schema version and the app id are the caller's checks.
Result<FlatpakEntry> read_flatpak_entry(std::string_view text);

}  // namespace korvo::manifest
