/*
 * Turns a start inside a Flatpak sandbox into one host command, after a chain of checks in which
 * the first failure ends the run with its error. The entry file supplies the app id that
 * FLATPAK_ID and then the sandbox's info text must match; the info text yields the instance whose
 * paths are next resolved on the host. The words are looked at last, so an uninstall passes the
 * same checks as a launch.
 */
#include "flatpak/personality.hpp"

#include <fmt/format.h>

#include "flatpak/host_command.hpp"
#include "korvo/protocol/json_error.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {
namespace {

// A regular file only: something else at the deployment's fixed names never holds the start.
Result<std::string> read_text(const std::string& path) {
  auto text = read_regular_file_utf8(path);
  // The error keeps its kind and only its text gains the path, so a caller can still branch on the
  // kind.
  if (!text) return fail(text.error().kind, fmt::format("read {}: {}", path, text.error().text));
  return text;
}

}  // namespace

Result<manifest::FlatpakEntry> flatpak_read_entry_file(const std::string& path) {
  auto text = read_text(path);
  if (!text) return std::unexpected(std::move(text.error()));
  auto entry = manifest::read_flatpak_entry(*text);
  if (!entry) return fail(ErrorKind::InvalidData, fmt::format("parse {}: {}", path, entry.error().text));
  // Tested before the app id, so an entry of another schema is reported as that and not as a bad
  // id.
  if (entry->schema_version != 1) {
    return fail(ErrorKind::InvalidData,
                fmt::format("unsupported flatpak-entry schema {}; expected 1", entry->schema_version));
  }
  if (auto valid = flatpak_validate_app_id(entry->app_id); !valid) return std::unexpected(std::move(valid.error()));
  return entry;
}

Result<int> flatpak_main(const ArgList& args, const ProcessEnv& env, const FlatpakSandboxPaths& paths) {
  auto entry = flatpak_read_entry_file(paths.entry_file);
  if (!entry) return std::unexpected(std::move(entry.error()));
  auto sandbox_id = env.get("FLATPAK_ID");
  // An id that is set but not valid UTF-8 leaves here like an unset one, so the comparison below
  // sees only well-formed text.
  if (!sandbox_id || !utf8_valid(*sandbox_id)) {
    return fail(ErrorKind::NotFound, "FLATPAK_ID is missing; korvo-flatpak must run inside Flatpak");
  }
  if (*sandbox_id != entry->app_id) {
    return fail(ErrorKind::PermissionDenied,
                fmt::format("FLATPAK_ID {} does not match packaged app id {}", protocol::debug_quoted(*sandbox_id),
                            protocol::debug_quoted(entry->app_id)));
  }
  auto info = read_text(paths.info_file);
  if (!info) return std::unexpected(std::move(info.error()));
  auto runtime_dir = env.get("XDG_RUNTIME_DIR");
  if (!runtime_dir) return fail(ErrorKind::NotFound, "XDG_RUNTIME_DIR is missing");
  auto instance = flatpak_read_instance_info(*info, entry->app_id, *runtime_dir);
  if (!instance) return std::unexpected(std::move(instance.error()));
  if (auto canonical = flatpak_check_host_path_canonical(*instance, env); !canonical) {
    return std::unexpected(std::move(canonical.error()));
  }
  if (auto complete = flatpak_check_deployment_complete(paths.app_dir); !complete) {
    return std::unexpected(std::move(complete.error()));
  }
  // An empty list or any other first word goes to the launcher, along with the entry's mode.
  if (!args.empty() && args[0] == "uninstall") return flatpak_uninstall(*instance, args, env);
  return flatpak_launcher_command(entry->mode, *instance, args, env);
}

}  // namespace korvo::runner
