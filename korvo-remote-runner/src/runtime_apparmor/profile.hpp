#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "korvo/manifest/env_list.hpp"

namespace korvo::runner {

inline constexpr std::string_view kAppArmorProfileDir = "/var/lib/apparmor/profiles";
inline constexpr std::string_view kRuntimeProfilePrefix = "click_io.ostrane.korvo_runtime_";

// True when profile file name `a` is older than `b`. Names whose suffix after the prefix is a
// dotted number ("1.10") are ordered by those numbers and rank above every other name; the
// others, and equal numbers ("1.2" and "1.2.0"), go by bytes. A total order, so the newest
// profile does not depend on the order the directory lists its files in.
bool runtime_profile_name_less(std::string_view a, std::string_view b);

// The newest runtime profile in `dir`, without its "click_"; none when there is none or the
// directory cannot be listed.
std::optional<std::string> runtime_apparmor_find_profile(std::string_view dir);

// Announces the profile found in `dir` and appends KORVO_RUNTIME_APPARMOR_PROFILE to `env`.
void runtime_apparmor_export_profile(manifest::EnvList& env, std::string_view dir);
void runtime_apparmor_apply(manifest::EnvList& env);

}  // namespace korvo::runner
