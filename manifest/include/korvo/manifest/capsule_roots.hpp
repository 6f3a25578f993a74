#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"

namespace korvo::manifest {

// The roots that the path tokens stand for, as byte paths; an expansion accepts only roots that
// are absolute, free of "..", and valid UTF-8 (a path is never silently replaced by another).
struct CapsuleRoots {
  std::string bundle;
  std::string state;
  std::string runtime;
  std::string home;
};

inline constexpr std::string_view kBundleRootToken = "@KORVO_BUNDLE_ROOT@";
inline constexpr std::string_view kStateRootToken = "@KORVO_STATE_ROOT@";
inline constexpr std::string_view kRuntimeRootToken = "@KORVO_RUNTIME_ROOT@";
inline constexpr std::string_view kHomeToken = "@KORVO_HOME@";

// A product id: two or more "."-separated segments, each [a-z][a-z0-9_]*.
Status capsule_validate_product_id(std::string_view id);

// The root with repeated and trailing "/" and "." components dropped, or the error naming it.
Result<std::string> capsule_root_check(std::string_view path);

// One value with its token, if any, replaced by the root and the rest checked to stay inside it;
// a value with ":" is a list whose pieces are expanded one by one. `roots` must be normalised.
Result<std::string> manifest_expand_value(std::string_view value, const CapsuleRoots& roots);

// Checks the four roots and rewrites every path-valued field of the manifest in place. After a
// failure the manifest holds a mix of expanded and unexpanded fields and must not be used.
Status manifest_expand_path_tokens(LaunchManifest& manifest, std::string_view bundle_root,
                                   std::string_view state_root, std::string_view runtime_root,
                                   std::string_view home);

// Derives the default state and runtime roots of a Capsule product (or of the host package)
// and expands with them; a manifest with neither is left as it is. The runtime roots lie under
// `runtime_base` (the caller's XDG_RUNTIME_DIR); without one, under the user's own private
// directory in `tmp_dir` (see per_user_runtime_base), never under a name others can predict.
Status manifest_resolve_default_capsule_roots(LaunchManifest& manifest, std::string_view bundle_root,
                                              std::string_view home,
                                              std::optional<std::string_view> runtime_base,
                                              std::string_view tmp_dir = "/tmp");

// `<tmp_dir>/korvo-<uid>`, created with mode 0700 when missing and refused when it is a symbolic
// link, not a directory or not owned by the user; group and other bits are taken away.
Result<std::string> per_user_runtime_base(std::string_view tmp_dir);

}  // namespace korvo::manifest
