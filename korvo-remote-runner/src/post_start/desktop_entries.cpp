/*
 * Looks up one session environment entry and reports a missing and an empty value alike, so a
 * returned directory is never empty.
 */
#include "post_start/desktop_entries.hpp"

#include "korvo/manifest/env_list.hpp"

namespace korvo::runner {

std::optional<std::string> desktop_applications_dir(const manifest::LaunchManifest& manifest) {
  const manifest::EnvEntry* dir = manifest::env_list_first(manifest.env, "KORVO_UT_APPLICATIONS_DIR");
  if (!dir || dir->value.empty()) return std::nullopt;
  return dir->value;
}

}  // namespace korvo::runner
