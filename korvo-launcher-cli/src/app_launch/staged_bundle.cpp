/*
 * Finds the bundle around the running executable and makes sure that its daemon stack is up and
 * ready. The bundle is derived from the path of the executable and its launch.manifest; without
 * one, the ordinary daemon is started instead. Bringing up a staged stack is serialized between
 * processes by a file lock beside the control socket, with the runner started only if the stack
 * still does not answer once the lock is held. The resulting admin socket is returned only after
 * the daemon reports the deployment ready.
 */
#include "app_launch/staged_bundle.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include <fmt/format.h>

#include "daemon_start.hpp"
#include "execute/answer.hpp"
#include "korvo/manifest/capsule_roots.hpp"
#include "korvo/manifest/environment.hpp"
#include "korvo/manifest/live_process.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/utf8.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "korvo/transport/runtime_dir.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;

// False for any stat failure, a directory that may not be searched included.
bool exists(std::string_view path) {
  struct stat st {};
  return ::stat(std::string(path).c_str(), &st) == 0;
}

// Keeps unset apart from empty: a variable set to nothing gives an empty string, not none.
std::optional<std::string> env_value(const char* name) {
  const char* value = ::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

// Open, created when missing, and exclusively locked; the lock ends when the descriptor closes.
// Close-on-exec, so that nothing the runner leaves running keeps the lock. Only a regular file
// is opened: a FIFO in its place would hold korvo in the open for good, and no device is opened
// for writing.
Result<UniqueFd> take_boot_lock(const std::string& lock_path) {
  auto failed = [&](const Error& error) {
    return fail(error.kind, fmt::format("stack boot lock {}: {}", lock_path, error.text));
  };
  if (auto dir = path_parent(lock_path); dir && !dir->empty()) {
    if (auto made = make_directories(*dir); !made) return failed(made.error());
  }
  auto fd = open_regular_file(lock_path, O_WRONLY | O_CREAT);
  if (!fd) return failed(fd.error());
  // flock blocks until the other holder is done; a signal handler may interrupt it, and then the
  // wait is simply resumed.
  while (::flock(fd->get(), LOCK_EX) != 0) {
    if (errno != EINTR) return failed(Error::from_errno(errno));
  }
  return fd;
}

// Blocks until the runner exits. An exit by signal fails just like a non-zero status; success says
// only that the runner ended well, and readiness is polled separately.
Status run_runner(const StagedBundle& bundle) {
  std::string runner = bundle.root + "/bin/korvo-remote-runner";
  std::vector<std::string> argv = {runner, "--manifest", bundle.root + "/launch.manifest", "--windowed", "--no-app"};
  auto child = spawn_process({.argv = std::move(argv), .environment = environment_with(bundle.manifest.env)});
  if (!child) return fail(child.error().kind, fmt::format("failed to run {}: {}", runner, child.error().text));
  auto status = child->wait();
  if (!status) return fail(status.error().kind, fmt::format("failed to run {}: {}", runner, status.error().text));
  if (!WIFEXITED(*status) || WEXITSTATUS(*status) != 0) {
    return fail(fmt::format("stack autostart failed: {} exited with {}", runner, wait_status_text(*status)));
  }
  return {};
}

Status bring_up(const StagedBundle& bundle) {
  const std::string& control = bundle.manifest.control_socket_path;
  // The common case, a stack already running, takes no lock.
  if (staged_stack_is_up(control, bundle.manifest, bundle.root)) return {};
  std::string lock_path = staged_boot_lock_path(control);
  // Held by this local until the function returns, so the lock covers the whole run of the runner.
  // Another invocation gets it only afterwards and then finds the stack up.
  auto lock = take_boot_lock(lock_path);
  if (!lock) return std::unexpected(std::move(lock.error()));
  // Another invocation may have started the stack while this one waited for the lock.
  if (staged_stack_is_up(control, bundle.manifest, bundle.root)) return {};
  return run_runner(bundle);
}

// A failed request, an unexpected answer and a not-ready answer are all retried; each replaces
// detail, so the timeout names the latest cause. The deadline is tested before each request, so
// one begun just in time may finish after it.
Result<std::string> wait_for_readiness(const std::string& admin_socket, const WaitClock& clock) {
  auto deadline = clock.now() + readiness_budget;
  std::string detail;
  while (true) {
    if (clock.now() >= deadline) {
      return fail(ErrorKind::TimedOut,
                  fmt::format("deployment did not become ready within {}s: {}", readiness_budget.count(), detail));
    }
    auto reply = transport::send_admin_request(admin_socket, p::request::GetDeploymentReadiness{});
    if (!reply) {
      detail = reply.error().text;
    } else if (auto* readiness = reply->get_if<p::response::DeploymentReadiness>()) {
      if (readiness->value.ready) return admin_socket;
      detail = fmt::format("{}", fmt::join(readiness->value.failure_reasons, "; "));
    } else {
      detail = unexpected_payload_error(*reply).text;
    }
    clock.sleep(readiness_poll_interval);
  }
}

// Returns the admin endpoint without the readiness wait that a staged stack gets.
Result<std::string> start_ordinary_daemon(const WaitClock& clock) {
  auto paths = transport::resolve_launcher_paths();
  if (!paths) return std::unexpected(std::move(paths.error()));
  if (auto running = ensure_daemon_running(*paths, clock); !running) return std::unexpected(std::move(running.error()));
  return transport::discover_admin_endpoint(paths->bootstrap_socket);
}

}  // namespace

// For /opt/k/bin/korvo the root is /opt/k. The directory has to be named bin, and a bare bin/korvo
// has no usable root. Every failure, an unreadable manifest among them, gives none, which callers
// cannot tell from an executable outside a bundle.
std::optional<StagedBundle> staged_bundle_at(std::string_view executable) {
  auto bin = path_parent(executable);
  if (!bin || bin->empty() || !exists(*bin)) return std::nullopt;
  auto bin_name = path_file_name(*bin);
  if (!bin_name || *bin_name != "bin") return std::nullopt;
  auto root = path_parent(*bin);
  if (!root || root->empty() || !exists(*root)) return std::nullopt;

  StagedBundle bundle{.root = std::string(*root), .manifest = {}};
  auto manifest = manifest::read_launch_manifest_file(path_join(bundle.root, "launch.manifest"));
  if (!manifest) return std::nullopt;
  bundle.manifest = std::move(*manifest);

  auto home = env_value("KORVO_CAPSULE_REAL_HOME");
  if (!home) home = env_value("HOME");
  // A home is required to resolve the Capsule roots, whereas a missing XDG_RUNTIME_DIR is passed
  // on as none.
  if (!home) return std::nullopt;
  auto runtime_base = env_value("XDG_RUNTIME_DIR");
  if (!manifest::manifest_resolve_default_capsule_roots(bundle.manifest, bundle.root, *home,
                                                        runtime_base ? std::optional<std::string_view>(*runtime_base)
                                                                     : std::nullopt)) {
    return std::nullopt;
  }
  if (!manifest::manifest_env_set_capsule_real_home(bundle.manifest, *home)) return std::nullopt;
  manifest::manifest_env_pass_host_display(bundle.manifest, manifest::host_display_env_snapshot());
  return bundle;
}

std::optional<StagedBundle> staged_bundle_env() {
  auto exe = current_executable_path();
  if (!exe) return std::nullopt;
  return staged_bundle_at(*exe);
}

std::optional<std::string> staged_launcher_runtime_dir(bool variable_present) {
  // A variable already present takes precedence, and the bundle is not even looked for.
  if (variable_present) return std::nullopt;
  auto bundle = staged_bundle_env();
  if (!bundle) return std::nullopt;
  // The last entry is taken, matching environment_with, where a later duplicate replaces an
  // earlier one.
  const manifest::EnvEntry* entry = manifest::env_list_last(bundle->manifest.env, "KORVO_LAUNCHER_RUNTIME_DIR");
  if (entry == nullptr) return std::nullopt;
  return entry->value;
}

// Any answer to the ping counts as up. The further check for a replaced release applies only when
// the manifest has a host_package_id.
bool staged_stack_is_up(std::string_view control_socket_path, const manifest::LaunchManifest& manifest,
                        std::string_view bundle_root) {
  if (!transport::send_bootstrap_request(control_socket_path, p::bootstrap_request::Ping{})) return false;
  auto runtime_dir = path_parent(control_socket_path);
  if (!manifest.host_package_id || !runtime_dir) return true;
  // A daemon of another release that still owns this runtime directory is not this stack.
  return !manifest::find_replaced_release_daemon(*runtime_dir, bundle_root).has_value();
}

// Replaces the extension of the socket's file name: /run/k/control.sock gives
// /run/k/control.boot.lock. A dot in a directory name or at the start of the file name is no
// extension, so /run/k.d/control gives /run/k.d/control.boot.lock and /run/k/.sock gives
// /run/k/.sock.boot.lock. Every invocation must derive the same name from the same socket, or the
// lock would not exclude them.
std::string staged_boot_lock_path(std::string_view control_socket_path) {
  std::string_view path = without_trailing_slashes(control_socket_path);
  std::size_t name_start = path.rfind('/') == std::string_view::npos ? 0 : path.rfind('/') + 1;
  std::size_t dot = path.rfind('.');
  bool has_extension = dot != std::string_view::npos && dot > name_start && path.substr(name_start) != "..";
  std::string stem(has_extension ? path.substr(0, dot) : path);
  return stem + ".boot.lock";
}

// Manifest entries override inherited ones. Removing the old entry before adding the new leaves
// each manifest name once, so A=1 followed by A=2 ends as A=2 alone. The prefix includes the
// equals sign, so setting PATH leaves a variable such as PATHS untouched.
std::vector<std::string> environment_with(const manifest::EnvList& entries) {
  std::vector<std::string> env = current_environment();
  for (const manifest::EnvEntry& e : entries) {
    std::string prefix = e.name + "=";
    std::erase_if(env, [&](const std::string& entry) { return entry.starts_with(prefix); });
    env.push_back(prefix + e.value);
  }
  return env;
}

Result<std::string> start_staged_stack(const std::optional<StagedBundle>& bundle, const WaitClock& clock) {
  if (!bundle) return start_ordinary_daemon(clock);
  if (auto up = bring_up(*bundle); !up) return std::unexpected(std::move(up.error()));
  // Asked only after bring_up, since the endpoint is discovered through the control socket of the
  // running stack.
  auto admin_socket = transport::discover_admin_endpoint(bundle->manifest.control_socket_path);
  if (!admin_socket) return std::unexpected(std::move(admin_socket.error()));
  return wait_for_readiness(*admin_socket, clock);
}

}  // namespace korvo::cli
