#pragma once

#include <string_view>

#include "base/process_env.hpp"
#include "korvo/manifest/env_list.hpp"

namespace korvo::runner {

inline constexpr std::string_view kRotationLockSchema = "com.lomiri.touch.system";
inline constexpr std::string_view kRotationLockKey = "rotation-lock";

// "<state_dir>/rotation-lock.prev": the key's value from before the first engage.
std::string rotation_lock_parked_path(std::string_view state_dir);

// With KORVO_PANEL_NATURAL_ORIENTATION in the session environment: parks the shell's current
// rotation lock (unless a value is parked already) and locks rotation. Only warns.
void lomiri_engage_rotation_lock(std::string_view state_dir, const manifest::EnvList& session_env,
                                 const ProcessEnv& env);

// Puts a parked value back, removing the file first so a failed restore is not tried again.
void lomiri_restore_rotation_lock(std::string_view state_dir, const ProcessEnv& env);

}  // namespace korvo::runner
