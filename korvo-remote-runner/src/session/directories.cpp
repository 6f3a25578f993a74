#include "session/directories.hpp"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include <fmt/format.h>

#include "korvo/manifest/env_list.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {
namespace {

bool stale_endpoint_name(std::string_view name) {
  std::string text = utf8_lossy(name);
  return text.ends_with(".sock") || text.ends_with(".seqpacket") || text.ends_with(".pid");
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
  if (plain_bundle) runtime_dir_remove_stale_endpoints(bundle_run);
  auto runtime = path_parent(manifest.control_socket_path);
  // A bare socket name has the working directory as its parent, which is not the runner's to
  // lock down or clean.
  if (!runtime || runtime->empty()) return {};
  if (auto made = ensure_private_runtime_dir(*runtime); !made) {
    return fail(made.error().kind, fmt::format("mkdir runtime {}: {}", *runtime, made.error().text));
  }
  runtime_dir_remove_stale_endpoints(*runtime);
  return {};
}

void runtime_dir_remove_stale_endpoints(std::string_view dir) {
  std::string path(dir);
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return;
  int dir_fd = fd.get();
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> listing(::fdopendir(fd.release()));
  if (!listing) {
    ::close(dir_fd);
    return;
  }
  while (dirent* entry = ::readdir(listing.get())) {
    // Removed relative to the opened directory, as a file: a directory of that name stays.
    if (stale_endpoint_name(entry->d_name)) ::unlinkat(dir_fd, entry->d_name, 0);
  }
}

}  // namespace korvo::runner
