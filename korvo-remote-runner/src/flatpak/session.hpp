#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/readiness.hpp"
#include "base/bounds.hpp"
#include "base/process_env.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"

namespace korvo::runner {

inline constexpr std::uint16_t kFlatpakAdbPortFirst = 16000;
inline constexpr std::uint16_t kFlatpakAdbPortCount = 16000;
inline constexpr std::chrono::milliseconds kFlatpakSupervisePoll{250};

// The first port the search tries for a Flatpak id: 16000 plus the first two bytes of the id's
// SHA-256, big-endian, modulo 16000.
std::uint16_t flatpak_adb_port_start(std::string_view flatpak_id);

// A TCP listener on the first address of host and port that can be bound.
Result<UniqueFd> adb_port_probe_bind(std::string_view host, std::uint16_t port);

// With a Flatpak id and a daemon that takes --adb-server-port: the first free port from the
// id's own start, wrapping within 16000..31999, set in the manifest.
Status runner_flatpak_adb_port(manifest::LaunchManifest& manifest, std::optional<std::string_view> flatpak_id);

// "adb-port" beside the control socket, for the sandbox's tools to find the chosen port.
Status runner_write_flatpak_adb_port_file(const manifest::LaunchManifest& manifest, const ProcessEnv& env);

// Device nodes the prerequisite check looks at; tests point them elsewhere.
struct HostDevicePaths {
  std::string dri = "/dev/dri";
  std::string fuse = "/dev/fuse";
};

// Refuses a Flatpak-mode start on a host that lacks what the sandboxed stack needs. A probe
// that a termination request ended ends the check ("termination requested while probing the
// host for {program}", kind Interrupted), never counting as missing.
Status runner_check_flatpak_host_prerequisites(const manifest::LaunchManifest& manifest, const ProcessEnv& env,
                                               const HostDevicePaths& devices = {});

// True only when the program started and exited with status 0; a probe that a termination
// request ended is no answer (kind Interrupted).
Result<bool> runner_probe_host_command(std::string_view program, const std::vector<std::string>& args,
                                       const ProcessEnv& env);

struct FlatpakLaunchTarget {
  std::string package;
  std::optional<std::string> activity;
  friend bool operator==(const FlatpakLaunchTarget&, const FlatpakLaunchTarget&) = default;
};

// What to launch in an instance that already runs: the --launch-package value, else (unless
// --no-app) the Capsule's primary package with its entry activity, else nothing.
std::optional<FlatpakLaunchTarget> runner_existing_instance_launch_target(
    const std::optional<std::string>& launch_package, const std::optional<manifest::CapsulePolicy>& capsule,
    bool no_app);

// An instance of this Flatpak already answers on the control socket: its bootstrap exchange and
// an installed-apps listing both succeed.
bool runner_flatpak_instance_reachable(std::string_view control_socket_path, const RunnerBounds& bounds);

// Hands the launch to that instance instead of starting a second stack.
Status runner_launch_in_existing_flatpak_instance(std::string_view control_socket_path, std::string_view package,
                                                  const std::optional<std::string>& activity, bool headless,
                                                  const RunnerBounds& bounds);

// Starts again whichever desktop component of a running instance is gone.
Status runner_flatpak_ensure_desktop_ui(const manifest::LaunchManifest& manifest, const BackendContext& context);

using FlatpakStop = std::function<Status(const manifest::LaunchManifest&)>;

// Stays with a freshly started stack: stops it when the flag is raised (the stop's result is the
// result), returns once no recorded process of the bundle runs any more.
Status runner_supervise_flatpak_session(const manifest::LaunchManifest& manifest, const std::atomic<bool>& termination,
                                        const WaitClock& clock, const FlatpakStop& stop);

}  // namespace korvo::runner
