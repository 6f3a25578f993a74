#pragma once

// A staged bundle is a directory whose bin/ holds this korvo and whose launch.manifest says how
// the bundle's stack runs. Commands run from one talk to that stack's runtime directory.

#include <optional>
#include <string>

#include "korvo/manifest/launch_manifest.hpp"

namespace korvo::cli {

struct StagedBundle {
  std::string root;                   // the parent of the bin/ that holds the running program
  manifest::LaunchManifest manifest;  // path tokens expanded, environment completed
};

// The bundle of the running program, or nothing when there is none or it cannot be read or
// prepared; nothing is reported.
std::optional<StagedBundle> staged_bundle_env();

// The last KORVO_LAUNCHER_RUNTIME_DIR of the staged bundle's environment; nothing when the
// variable is set in this process's environment (`env_var_present`), without a bundle, or
// when the bundle does not name one.
std::optional<std::string> staged_launcher_runtime_dir(bool env_var_present);

}  // namespace korvo::cli
