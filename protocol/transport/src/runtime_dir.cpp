/*
 * Settles where the launcher's sockets and pid file live and which path names the daemon binary.
 * Environment values are checked as UTF-8 first, one directory is chosen from them, that directory
 * is secured on disk, and only then are the file paths derived from it. An unset variable lets the
 * next choice apply, while a set one counts even when it is empty.
 */
#include "korvo/transport/runtime_dir.hpp"

#include <unistd.h>

#include <cstdlib>

#include <fmt/format.h>

#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::transport {

Result<std::optional<std::string>> read_env_var_unicode(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::optional<std::string>();
  // Copied at once, because a later change to the environment may invalidate the pointer from
  // getenv.
  std::string text(value);
  if (!utf8_valid(text)) return fail(ErrorKind::InvalidInput, fmt::format("{} must be valid unicode", name));
  return std::optional<std::string>(std::move(text));
}

std::string choose_runtime_dir(const std::optional<std::string>& override_dir,
                               const std::optional<std::string>& xdg_runtime_dir, uid_t uid) {
  if (override_dir) return *override_dir;
  if (xdg_runtime_dir) return path_join(*xdg_runtime_dir, "korvo");
  return fmt::format("/tmp/korvo-{}", uid);
}

Result<LauncherPaths> launcher_paths(std::string runtime_dir) {
  if (runtime_dir.empty()) return fail(ErrorKind::InvalidInput, "runtime_dir must not be empty");
  LauncherPaths paths;
  paths.bootstrap_socket = path_join(runtime_dir, "launcher-bootstrap.sock");
  paths.admin_socket = path_join(runtime_dir, "launcher-admin.sock");
  paths.host_socket = path_join(runtime_dir, "launcher-host.sock");
  paths.daemon_pid_file = path_join(runtime_dir, "launcher-daemon.pid");
  // Moved last, since the four joins above still read it.
  paths.runtime_dir = std::move(runtime_dir);
  return paths;
}

Result<LauncherPaths> resolve_launcher_paths() {
  auto override_dir = read_env_var_unicode("KORVO_LAUNCHER_RUNTIME_DIR");
  if (!override_dir) return std::unexpected(override_dir.error());
  // Read even when the override is set, so a malformed value fails the call either way.
  auto xdg = read_env_var_unicode("XDG_RUNTIME_DIR");
  if (!xdg) return std::unexpected(xdg.error());
  std::string dir = choose_runtime_dir(*override_dir, *xdg, ::getuid());
  if (auto st = ensure_private_runtime_dir(dir); !st) return std::unexpected(st.error());
  return launcher_paths(std::move(dir));
}

Result<std::string> resolve_daemon_binary(std::string_view own_executable) {
  auto configured = read_env_var_unicode("KORVO_LAUNCHER_DAEMON_BIN");
  if (!configured) return std::unexpected(configured.error());
  // A configured path is returned as it stands, with no check that the file exists.
  if (*configured) return std::move(**configured);
  auto parent = path_parent(own_executable);
  if (!parent) return fail(ErrorKind::InvalidInput, "current executable does not have a parent directory");
  return path_join(*parent, "korvo-launcher-daemon");
}

}  // namespace korvo::transport
