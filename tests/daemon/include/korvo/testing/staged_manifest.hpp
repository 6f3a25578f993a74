#pragma once

// The launch manifest of a bundle that a test stages in its temporary tree, for the runner's
// and korvo's tests alike.

#include <string>

#include <fmt/format.h>

namespace korvo::testing {

// Every path lies under `root`: the programs in root/bin, the runtime directory root/run, the
// session directory root/sessions/s. The text fields are TOML as it stands in the file.
struct StagedManifest {
  std::string root;
  std::string control_socket_path = root + "/run/launcher-bootstrap.sock";
  // The env array's items; a test adds its own pairs with `+= R"(, ["NAME", "value"])"`.
  std::string env = fmt::format(R"(["KORVO_LAUNCHER_RUNTIME_DIR", "{}/run"])", root);
  std::string daemon_args;  // the daemon_args array's items
  bool headless = false;
  std::string extra;  // further lines at the end

  std::string text() const {
    return fmt::format(R"(remote_root = "{0}"
graphics_backend = "host"
adb_port = 5037
control_socket_path = "{1}"
env = [{2}]
daemon_binary = "{0}/bin/korvo-launcher-daemon"
daemon_args = [{3}]
launcher_cli_binary = "{0}/bin/korvo"
shell_binary = "{0}/bin/korvo-launcher-shell"
apps_ui_binary = "{0}/bin/korvo-launcher-apps-ui"
headless = {4}
session_dir = "{0}/sessions/s"
{5}
)",
                       root, control_socket_path, env, daemon_args, headless, extra);
  }
};

}  // namespace korvo::testing
