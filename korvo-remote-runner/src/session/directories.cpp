#include "session/directories.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "korvo/manifest/env_list.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/utf8.hpp"
#include "korvo/transport/unix_socket.hpp"

namespace korvo::runner {
namespace {

bool endpoint_name(std::string_view name) {
  std::string text = utf8_lossy(name);
  return text.ends_with(".sock") || text.ends_with(".seqpacket") || text.ends_with(".pid");
}

// How long a listener whose queue is full may hold the look: a queue that stays full that long
// is a live daemon's, busy, not a socket whose server has gone.
constexpr std::chrono::seconds kListenerLookBound{1};

// Something accepts on the socket: a connection is made, or refused for another reason than
// that nothing listens there (a peer of another user, a socket of another type, a queue still
// full at the bound). A file that is no socket, or a socket whose server has gone, is refused or
// missing. A termination request ends the look with kind Interrupted.
Result<bool> something_listens(const std::string& path) {
  auto connected = transport::connect_unix_stream(path, std::chrono::steady_clock::now() + kListenerLookBound);
  if (connected) return true;
  switch (connected.error().kind) {
    case ErrorKind::ConnectionRefused:
    case ErrorKind::NotFound:
    case ErrorKind::InvalidInput:  // no socket address can name it: nobody reaches it by its path
      return false;
    case ErrorKind::Interrupted:
      return fail(ErrorKind::Interrupted, fmt::format("termination requested while looking for a listener on {}", path));
    default:
      return true;
  }
}

}  // namespace

Status runner_prepare_session_dirs(const manifest::LaunchManifest& manifest, const ProcessEnv& env) {
  bool plain_bundle = !env.has("KORVO_FLATPAK_ID") && !env.has("KORVO_STATE_ROOT") && !manifest.host_package_id;
  std::string bundle_run = fmt::format("{}/run", manifest.remote_root);
  if (plain_bundle) {
    for (std::string_view name : {"run", "sessions", "data"}) {
      std::string dir = fmt::format("{}/{}", manifest.remote_root, name);
      auto made = name == "run" ? ensure_private_runtime_dir(dir) : make_directories(dir);
      if (!made) return fail(made.error().kind, fmt::format("mkdir {}: {}", dir, made.error().text));
    }
  }
  if (auto made = make_directories(manifest.session_dir); !made) {
    return fail(made.error().kind, fmt::format("mkdir session: {}", made.error().text));
  }
  if (const manifest::EnvEntry* diagnostics = manifest::env_list_first(manifest.env, "KORVO_DIAGNOSTICS_DIR")) {
    if (auto made = make_directories(diagnostics->value); !made) {
      return fail(made.error().kind, fmt::format("mkdir diagnostics {}: {}", diagnostics->value, made.error().text));
    }
  }
  if (plain_bundle) {
    if (auto cleaned = runtime_dir_remove_stale_endpoints(bundle_run); !cleaned) return cleaned;
  }
  auto runtime = path_parent(manifest.control_socket_path);
  // A bare socket name has the working directory as its parent, which is not the runner's to
  // lock down or clean.
  if (!runtime || runtime->empty()) return {};
  if (auto made = ensure_private_runtime_dir(*runtime); !made) {
    return fail(made.error().kind, fmt::format("mkdir runtime {}: {}", *runtime, made.error().text));
  }
  return runtime_dir_remove_stale_endpoints(*runtime);
}

Status runtime_dir_remove_stale_endpoints(std::string_view dir) {
  std::string path(dir);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return {};
  int dir_fd = fd.get();
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> listing(::fdopendir(fd.release()));
  if (!listing) {
    ::close(dir_fd);
    return {};
  }
  std::vector<std::string> endpoints;
  while (dirent* entry = ::readdir(listing.get())) {
    if (endpoint_name(entry->d_name)) endpoints.emplace_back(entry->d_name);
  }
  std::sort(endpoints.begin(), endpoints.end());  // the same socket named whatever the listing order
  // A socket that something still accepts on belongs to a session that is running: removing it
  // would leave that daemon running and unreachable, so nothing of the directory is removed.
  for (const std::string& name : endpoints) {
    if (name.ends_with(".pid")) continue;
    std::string socket = path_join(path, name);
    auto listens = something_listens(socket);
    if (!listens) return std::unexpected(std::move(listens.error()));
    if (*listens) {
      return fail(ErrorKind::AlreadyExists, fmt::format("another session's daemon is listening on {}", socket));
    }
  }
  // Removed relative to the opened directory, as a file: a directory of that name stays.
  for (const std::string& name : endpoints) ::unlinkat(dir_fd, name.c_str(), 0);
  return {};
}

}  // namespace korvo::runner
