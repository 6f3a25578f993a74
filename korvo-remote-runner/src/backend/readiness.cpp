#include "backend/readiness.hpp"

#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <thread>

#include <fmt/format.h>

#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/unique_fd.hpp"
#include "process_registry/registry.hpp"
#include "process_registry/stack_processes.hpp"

namespace korvo::runner {

// A socket bound just after a look is seen at once rather than a poll interval later; each wait
// is still bounded by the interval, for the termination flag and the Flatpak check.
void SocketDirectoryWatch::add(std::string_view socket_path) {
  auto dir = path_parent(socket_path);
  if (!dir) return;
  std::string name = dir->empty() ? std::string(".") : std::string(*dir);
  if (!fd_) fd_ = UniqueFd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  // A directory watched already keeps its watch; one that cannot be watched leaves the others.
  if (fd_ && ::inotify_add_watch(fd_.get(), name.c_str(), IN_CREATE | IN_MOVED_TO) >= 0) watching_ = true;
}

void SocketDirectoryWatch::wait(const WaitClock& clock, std::chrono::milliseconds interval) {
  if (!watching_ || !clock.wait_readable) {
    clock.pause(interval);
    return;
  }
  clock.wait_readable(fd_.get(), interval);
  char events[4096];
  while (::read(fd_.get(), events, sizeof events) > 0) {
  }
}

std::string launcher_protocol_socket_path(std::string_view control_socket_path) {
  std::size_t slash = control_socket_path.rfind('/');
  if (slash == std::string_view::npos) return "launcher-protocol.sock";
  return fmt::format("{}/launcher-protocol.sock", control_socket_path.substr(0, slash));
}

Status runner_wait_for_control_socket(const manifest::LaunchManifest& manifest, std::string_view socket_path,
                                      const ReadinessContext& context) {
  const auto deadline = context.clock.now() + kReadinessTimeout;
  const std::string path(socket_path);
  const std::string registry = process_registry_path(manifest);
  SocketDirectoryWatch own_watch;
  SocketDirectoryWatch& watch = context.watch ? *context.watch : own_watch;
  watch.add(socket_path);
  while (true) {
    if (context.clock.now() >= deadline) {
      return fail(ErrorKind::TimedOut, fmt::format("control socket {} did not appear within {}s", socket_path,
                                                   kReadinessTimeout.count()));
    }
    if (context.termination && context.termination->load()) {
      return fail(ErrorKind::Interrupted, "termination requested while waiting for Korvo startup");
    }
    if (context.env.flatpak_mode()) {
      auto records = read_process_registry(registry);
      if (!records) return std::unexpected(std::move(records.error()));
      bool any_live = std::any_of(records->begin(), records->end(), [&](const ProcessRecord& r) {
        return process_record_is_live_within(r, manifest.remote_root);
      });
      if (!any_live) return fail("Flatpak Korvo daemon exited during startup");
    }
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) return {};
    watch.wait(context.clock, kReadinessPoll);
  }
}

Status runner_read_daemon_pid(const manifest::LaunchManifest& manifest, const WaitClock& clock) {
  auto dir = path_parent(manifest.control_socket_path);
  if (!dir) return fail("control socket has no runtime directory");
  std::string pid_path = path_join(*dir, kDaemonPidFileName);
  auto text = read_daemon_pid_file(pid_path);
  if (!text) return fail(text.error().kind, fmt::format("read daemon pid file {}: {}", pid_path, text.error().text));
  auto pid = parse_pid_text(*text);
  if (!pid) return fail(ErrorKind::InvalidData, fmt::format("parse daemon pid file {}: {}", pid_path, pid.error()));
  return runner_record_process(manifest, *pid, clock);
}

namespace {

// `record` until it succeeds or the retry period has passed; the last result. The retries are
// `first_interval` apart at first, doubling up to kRecordRetryInterval.
Status record_with_retries(const WaitClock& clock, const std::function<Status()>& record,
                           std::chrono::milliseconds first_interval = kRecordRetryInterval) {
  const auto deadline = clock.now() + kRecordRetryPeriod;
  for (auto interval = first_interval;; interval = std::min(interval * 2, kRecordRetryInterval)) {
    auto recorded = record();
    if (recorded || clock.now() >= deadline) return recorded;
    clock.sleep(interval);
  }
}

}  // namespace

Status runner_record_process(const manifest::LaunchManifest& manifest, std::uint32_t pid, const WaitClock& clock) {
  const std::string registry = process_registry_path(manifest);
  return record_with_retries(clock, [&] { return record_process(registry, pid, manifest.remote_root, clock); });
}

Status runner_spawn_recorded(const manifest::LaunchManifest& manifest, const SpawnRequest& request,
                             std::string_view spawn_context, const WaitClock& clock) {
  const std::string registry = process_registry_path(manifest);
  auto lock = lock_process_registry(registry, clock);
  if (!lock) return std::unexpected(std::move(lock.error()));
  auto child = spawn_process(request);
  if (!child) return fail(child.error().kind, fmt::format("{}: {}", spawn_context, child.error().text));
  const auto pid = static_cast<std::uint32_t>(child->pid());
  auto recorded = record_with_retries(
      clock, [&] { return record_process(*lock, registry, pid, manifest.remote_root); }, kSpawnRecordFirstRetryInterval);
  if (!recorded) {
    // Once setsid has run the child leads a session of its own, whose other members go with it;
    // the child itself is killed and reaped when it is let go here.
    ::kill(-child->pid(), SIGKILL);
    return recorded;
  }
  child->release();  // it outlives the runner; the registry is how a later stop finds it
  return {};
}

}  // namespace korvo::runner
