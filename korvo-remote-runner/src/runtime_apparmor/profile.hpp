#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "korvo/manifest/env_list.hpp"

namespace korvo::runner {

inline constexpr std::string_view kAppArmorProfileDir = "/var/lib/apparmor/profiles";
inline constexpr std::string_view kRuntimeProfilePrefix = "click_io.ostrane.korvo_runtime_";

// The runtime profile of `dir` with the greatest file name, compared byte by byte, without its
// "click_"; none when there is none or the directory cannot be listed.
std::optional<std::string> runtime_apparmor_find_profile(std::string_view dir);

// Announces the profile found in `dir` and appends KORVO_RUNTIME_APPARMOR_PROFILE to `env`.
void runtime_apparmor_export_profile(manifest::EnvList& env, std::string_view dir);
void runtime_apparmor_apply(manifest::EnvList& env);

}  // namespace korvo::runner
