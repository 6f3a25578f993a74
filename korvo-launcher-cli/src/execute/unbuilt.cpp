// The `app` flows, not built yet: each answers with a plain failure until its own file replaces
// it here.
#include <fmt/format.h>

#include "execute/families.hpp"

namespace korvo::cli {

namespace {

Status not_built(std::string_view words) {
  return fail(fmt::format("`korvo {}` is not available in this build", words));
}

}  // namespace

Status run_app_launch_command(std::string_view) { return not_built("app launch"); }
Status run_app_entry_command(bool) { return not_built("app entry"); }
Status run_launcher_ui_command() { return not_built("app launcher-ui"); }

}  // namespace korvo::cli
