#pragma once

// The per-user runtime directory where the launcher daemon and its clients meet, and the fixed
// names of what it holds.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "korvo/support/error.hpp"

namespace korvo::transport {

struct LauncherPaths {
  std::string runtime_dir;
  std::string bootstrap_socket;
  std::string admin_socket;
  std::string host_socket;
  std::string daemon_pid_file;
  friend bool operator==(const LauncherPaths&, const LauncherPaths&) = default;
};

// The variable's value: absent when unset, its text (possibly empty) when set, and
// "{name} must be valid unicode" (kind InvalidInput) when it is not UTF-8.
Result<std::optional<std::string>> read_env_var_unicode(const char* name);

// The override unchanged, else XDG_RUNTIME_DIR joined with "korvo", else /tmp/korvo-{uid}.
std::string choose_runtime_dir(const std::optional<std::string>& override_dir,
                               const std::optional<std::string>& xdg_runtime_dir, uid_t uid);

// The paths inside the directory, without touching the file system; "runtime_dir must not be
// empty" (kind InvalidInput) for the empty path.
Result<LauncherPaths> launcher_paths(std::string runtime_dir);

// KORVO_LAUNCHER_RUNTIME_DIR, XDG_RUNTIME_DIR and the real user id choose the directory, which
// is created and secured (ensure_private_runtime_dir) before its paths are returned.
Result<LauncherPaths> resolve_launcher_paths();

// The daemon program: KORVO_LAUNCHER_DAEMON_BIN unchanged, else korvo-launcher-daemon beside
// the client's own executable.
Result<std::string> resolve_daemon_binary(std::string_view own_executable);

}  // namespace korvo::transport
