#pragma once

#include <optional>
#include <string>

#include "korvo/manifest/launch_manifest.hpp"

namespace korvo::runner {

// The applications directory of a Lomiri shell: the first KORVO_UT_APPLICATIONS_DIR of the
// session environment, when it is not empty (later entries are not looked at).
std::optional<std::string> desktop_applications_dir(const manifest::LaunchManifest& manifest);

}  // namespace korvo::runner
