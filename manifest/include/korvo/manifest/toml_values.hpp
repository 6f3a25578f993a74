#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/manifest/env_list.hpp"
#include "korvo/manifest/toml.hpp"

namespace korvo::manifest {

// Readers of the manifest's field values. Each consumes the value it is given and refuses any
// other kind with "invalid type: <found>, expected <what it takes>", positioned at that value.
// A text holding a NUL is refused too, with "invalid value: <found>, expected a string without
// NUL characters": every text becomes a path, an argument or an environment value.
TomlResult<std::string> toml_read_text(TomlValue&& value);
// The same values as toml_read_text; called only for a key that is present.
TomlResult<std::string> toml_read_optional_text(TomlValue&& value);
TomlResult<bool> toml_read_bool(TomlValue&& value);
TomlResult<std::uint16_t> toml_read_u16(TomlValue&& value);
TomlResult<std::uint32_t> toml_read_u32(TomlValue&& value);
TomlResult<std::uint64_t> toml_read_u64(TomlValue&& value);
TomlResult<std::vector<std::string>> toml_read_text_list(TomlValue&& value);
// A two-element array of strings, the name first; elements after the second are dropped.
TomlResult<EnvEntry> toml_read_env_pair(TomlValue&& value);
TomlResult<EnvList> toml_read_env_list(TomlValue&& value);
// Discards any value, nested ones included.
void toml_skip_value(TomlValue&& value);

// An enumeration value: a string naming the variant, or a table with exactly one key naming it
// whose value is empty. Gives the index of the variant in `names`.
TomlResult<std::size_t> toml_read_variant(TomlValue&& value, std::span<const std::string_view> names);
// Text to variant index, or the unknown-variant error listing `names`.
TomlResult<std::size_t> toml_variant_from_text(std::string_view text,
                                               std::span<const std::string_view> names);

}  // namespace korvo::manifest
