#pragma once

#include "base/bounds.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"

namespace korvo::runner {

// A Capsule bundle's plain session: installs its ESB (the daemon may take it as an update),
// refuses a bundle that yields another primary package than the policy names, and launches the
// fixed entry. No timing document belongs to this launch.
Status runner_reconcile_capsule_and_launch_entry(const manifest::LaunchManifest& manifest, bool headless,
                                                 const RunnerBounds& bounds);

}  // namespace korvo::runner
