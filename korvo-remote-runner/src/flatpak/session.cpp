/*
 * Covers what surrounds the start of a Flatpak-mode stack: choosing an ADB port, probing the host,
 * handing a launch to an instance that already runs, and watching a new one until it ends. The
 * port search puts its choice in the manifest and the port file is written from there, so the
 * search must come first. Restoring the desktop components and supervising both take their view of
 * what runs from the process registry, which they read anew on each call or pass.
 */
#include "flatpak/session.hpp"

#include <netdb.h>
#include <signal.h>
#include <string.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <algorithm>
#include <memory>
#include <cerrno>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "backend/components.hpp"
#include "backend/daemon_client.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/sha256.hpp"
#include "korvo/support/termination.hpp"
#include "korvo/support/utf8.hpp"
#include "process_registry/registry.hpp"
#include "process_registry/stack_processes.hpp"
#include "session/environment.hpp"

namespace korvo::runner {
namespace {

bool has_arg(const std::vector<std::string>& args, std::string_view arg) {
  return std::find(args.begin(), args.end(), arg) != args.end();
}

}  // namespace

std::uint16_t flatpak_adb_port_start(std::string_view flatpak_id) {
  Sha256::Digest digest = Sha256::of(utf8_lossy(flatpak_id));
  // The same id gives the same start on every run. Bytes 0xff 0xff make 65535, which modulo 16000
  // is 1535, so the search starts at 17535. The highest possible start is 31999, which fits the
  // 16-bit result.
  unsigned offset = ((unsigned(digest[0]) << 8) | digest[1]) % kFlatpakAdbPortCount;
  return static_cast<std::uint16_t>(kFlatpakAdbPortFirst + offset);
}

Result<UniqueFd> adb_port_probe_bind(std::string_view host, std::uint16_t port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  const std::string host_text(host);
  const std::string port_text = fmt::format("{}", port);
  int rc = ::getaddrinfo(host_text.c_str(), port_text.c_str(), &hints, &found);
  if (rc != 0) return fail(ErrorKind::NotFound, ::gai_strerror(rc));
  // Takes ownership once the lookup has succeeded, so each return below frees the list.
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);
  // Returned as it stands only when the list is empty; otherwise the error of the last address
  // that failed replaces it.
  Error last(ErrorKind::NotFound, "could not resolve to any addresses");
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    UniqueFd fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
    int one = 1;
    // SO_REUSEADDR lets the bind succeed while old connections on the port are still in TIME_WAIT.
    // listen belongs to the test, because on Linux two sockets with this option can both bind one
    // port as long as neither listens.
    if (fd && ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) == 0 &&
        ::bind(fd.get(), a->ai_addr, a->ai_addrlen) == 0 && ::listen(fd.get(), 1) == 0) {
      return fd;
    }
    // errno is read before fd closes at the end of the pass, since closing may change it.
    last = Error::from_errno(errno);
  }
  return std::unexpected(std::move(last));
}

Status runner_flatpak_adb_port(manifest::LaunchManifest& manifest, std::optional<std::string_view> flatpak_id) {
  if (!flatpak_id || !has_arg(manifest.daemon_args, "--adb-server-port")) return {};
  const unsigned offset = flatpak_adb_port_start(*flatpak_id) - kFlatpakAdbPortFirst;
  for (unsigned k = 0; k < kFlatpakAdbPortCount; ++k) {
    // Visits each port once: a start of 31998 has offset 15998 and tries 31998, 31999, then 16000,
    // 16001 and so on.
    auto port = static_cast<std::uint16_t>(kFlatpakAdbPortFirst + (offset + k) % kFlatpakAdbPortCount);
    // The listener is a temporary of the condition and is closed before the branch runs, so the
    // probe does not keep the port from the daemon. Any probe error, not just a port in use, moves
    // the search on.
    if (adb_port_probe_bind("127.0.0.1", port)) return manifest_set_adb_server_port(manifest, port);
  }
  return fail(ErrorKind::AlreadyExists, "no free Flatpak ADB port in 16000..31999");
}

Status runner_write_flatpak_adb_port_file(const manifest::LaunchManifest& manifest, const ProcessEnv& env) {
  if (!env.flatpak_mode() || !has_arg(manifest.daemon_args, "--adb-server-port")) return {};
  auto dir = path_parent(manifest.control_socket_path);
  // Without a directory part the file would land in the working directory, so such a socket path
  // is refused.
  if (!dir || dir->empty()) return fail(ErrorKind::InvalidInput, "Flatpak control socket has no runtime directory");
  if (auto written = write_file(path_join(*dir, "adb-port"), fmt::format("{}\n", manifest.adb_port)); !written) {
    return std::unexpected(written.error().with_context("write Flatpak ADB port"));
  }
  return {};
}

Result<bool> runner_probe_host_command(std::string_view program, const std::vector<std::string>& args,
                                       const ProcessEnv& env) {
  std::vector<std::string> argv{std::string(program)};
  argv.insert(argv.end(), args.begin(), args.end());
  auto done = run_process({.argv = std::move(argv), .environment = env.entries(), .time_limit = runner_bounds(env).query});
  // A probe cut short says nothing about the host, so it becomes an error. Any other failure to
  // run falls through and gives false, like a nonzero exit.
  if (!done && done.error().kind == ErrorKind::Interrupted) {
    return fail(ErrorKind::Interrupted, fmt::format("termination requested while probing the host for {}", program));
  }
  return done && done->success();
}

Status runner_check_flatpak_host_prerequisites(const manifest::LaunchManifest& manifest, const ProcessEnv& env,
                                               const HostDevicePaths& devices) {
  if (!env.flatpak_mode()) return {};
  // Collected instead of returned one at a time, so a single error lists all that is missing.
  std::vector<std::string_view> missing;
  struct stat st {};
  if (!env.has("WAYLAND_DISPLAY")) missing.push_back("WAYLAND_DISPLAY");
  // The directory matters only with the "host" graphics backend. The error says /dev/dri even when
  // `devices` points elsewhere.
  if (manifest.graphics_backend == "host" && !(::stat(devices.dri.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
    missing.push_back("/dev/dri");
  }
  // A command whose success stands for one prerequisite, with the name that the error shows for
  // it.
  struct Probe {
    std::string_view program;
    std::vector<std::string> args;
    std::string_view missing;
  };
  std::vector<Probe> probes;
  if (has_arg(manifest.daemon_args, "--fuse-binary")) {
    if (::stat(devices.fuse.c_str(), &st) != 0) missing.push_back("/dev/fuse");
    probes.push_back({"fusermount3", {"--version"}, "fusermount3"});
  }
  probes.push_back({"wl-copy", {"--version"}, "wl-copy"});
  // Creates a user namespace with the caller mapped to root, which succeeds only where the host
  // allows it. A host without the unshare program is reported under the same name.
  probes.push_back({"unshare", {"-Ur", "true"}, "unprivileged user namespaces"});
  for (const Probe& probe : probes) {
    auto present = runner_probe_host_command(probe.program, probe.args, env);
    if (!present) return std::unexpected(std::move(present.error()));
    if (!*present) missing.push_back(probe.missing);
  }
  if (missing.empty()) return {};
  return fail(ErrorKind::NotFound, fmt::format("Flatpak host prerequisites are missing: {}", fmt::join(missing, ", ")));
}

std::optional<FlatpakLaunchTarget> runner_existing_instance_launch_target(
    const std::optional<std::string>& launch_package, const std::optional<manifest::CapsulePolicy>& capsule,
    bool no_app) {
  // A named package wins even with no_app set, and it carries no activity, not even when it equals
  // the Capsule's primary package.
  if (launch_package) return FlatpakLaunchTarget{*launch_package, std::nullopt};
  if (!no_app && capsule) return FlatpakLaunchTarget{capsule->primary_package, capsule->entry_activity};
  return std::nullopt;
}

bool runner_flatpak_instance_reachable(std::string_view control_socket_path, const RunnerBounds& bounds) {
  auto admin = runner_bootstrap_exchange(control_socket_path, bounds);
  // A socket that completes the exchange but cannot list apps does not count as reachable. The
  // reasons are dropped; a caller learns only yes or no.
  return admin && runner_admin_list_installed_apps(*admin, bounds).has_value();
}

Status runner_launch_in_existing_flatpak_instance(std::string_view control_socket_path, std::string_view package,
                                                  const std::optional<std::string>& activity, bool headless,
                                                  const RunnerBounds& bounds) {
  // Makes an exchange of its own, so an instance that went away after an earlier reachability
  // check shows up here as a connect error.
  auto admin = runner_bootstrap_exchange(control_socket_path, bounds);
  if (!admin) return fail(admin.error().kind, fmt::format("connect existing Flatpak instance: {}", admin.error().text));
  auto launched = runner_admin_launch_app(*admin, package, activity, headless, bounds);
  if (!launched) {
    return fail(launched.error().kind, fmt::format("launch in existing Flatpak instance: {}", launched.error().text));
  }
  return {};
}

Status runner_flatpak_ensure_desktop_ui(const manifest::LaunchManifest& manifest, const BackendContext& context) {
  const std::string root = flatpak_normalize_deployment_root(manifest.remote_root, context.env.flatpak_id());
  auto records = read_process_registry(process_registry_path(manifest));
  if (!records) return std::unexpected(std::move(records.error()));
  // The file name alone is not enough: the record must also be live within the root, so a program
  // of the same name elsewhere does not count as running.
  auto running = [&](std::string_view binary) {
    auto name = path_file_name(binary);
    return std::any_of(records->begin(), records->end(), [&](const ProcessRecord& r) {
      return path_file_name(r.executable) == name && process_record_is_live_within(r, root);
    });
  };
  // Both answers come from one reading of the registry, taken before anything is started.
  const bool shell = running(manifest.shell_binary);
  const bool launcher = running(manifest.apps_ui_binary);
  if (!shell) {
    // A shell that fails to start ends the call, and the apps UI is then not attempted.
    if (auto started = runner_spawn_component(manifest.shell_binary, {}, manifest, "launcher-shell", context); !started) {
      return started;
    }
  }
  if (!launcher) return runner_spawn_component(manifest.apps_ui_binary, {}, manifest, "launcher-apps-ui", context);
  return {};
}

Status runner_supervise_flatpak_session(const manifest::LaunchManifest& manifest, const std::atomic<bool>& termination,
                                        const WaitClock& clock, const FlatpakStop& stop) {
  const std::string registry = process_registry_path(manifest);
  while (true) {
    // Tested first in each pass, so a raised flag leads to the stop even when no process is left.
    // A flag raised during the pause is seen after at most that pause.
    if (termination.load()) return stop(manifest);
    auto records = read_process_registry(registry);
    // An unreadable registry ends the supervision with its error, and the stop is not called.
    if (!records) return std::unexpected(std::move(records.error()));
    bool live = std::any_of(records->begin(), records->end(),
                            [&](const ProcessRecord& r) { return process_record_is_live_within(r, manifest.remote_root); });
    // There is no grace period: the stack's processes must be in the registry before this function
    // is called, or the first pass finds none live and returns success at once.
    if (!live) return {};
    clock.pause(kFlatpakSupervisePoll);
  }
}

}  // namespace korvo::runner
