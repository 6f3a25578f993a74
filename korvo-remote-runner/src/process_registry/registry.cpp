#include "process_registry/registry.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/syscall.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "korvo/protocol/json.hpp"
#include "korvo/support/bounds.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {
namespace {

// Called through syscall(): the C library's header of these lacks C linkage in this release.
int open_pidfd(pid_t pid) { return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0)); }
int send_through_pidfd(int pidfd, int signal) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
}

}  // namespace

std::string process_registry_path(const manifest::LaunchManifest& manifest) {
  auto dir = path_parent(manifest.control_socket_path);
  return path_join(dir ? *dir : std::string_view(manifest.remote_root), kRegistryFileName);
}

std::string format_process_registry(const std::vector<ProcessRecord>& records) {
  return protocol::to_json_indented(records);
}

Result<std::vector<ProcessRecord>> read_process_registry(const std::string& path) {
  // A FIFO or a device in its place is refused unread, so a stop or a start never waits on it.
  auto text = read_regular_file_utf8(path, kRegistryMaxBytes);
  if (!text) {
    if (text.error().kind == ErrorKind::NotFound) return std::vector<ProcessRecord>{};
    return fail(text.error().kind, fmt::format("read process registry {}: {}", path, text.error().text));
  }
  auto records = protocol::read_json_document<std::vector<ProcessRecord>>(*text);
  if (!records) {
    return fail(ErrorKind::InvalidData, fmt::format("parse process registry {}: {}", path, records.error().text()));
  }
  return std::move(*records);
}

Status write_process_registry(const std::string& path, const std::vector<ProcessRecord>& records) {
  auto parent = path_parent(path);
  if (!parent) return fail(fmt::format("process registry {} has no parent", path));
  if (auto made = make_directories(*parent); !made) {
    return fail(made.error().kind, fmt::format("create process registry dir: {}", made.error().text));
  }
  for (const ProcessRecord& r : records) {
    if (!utf8_valid(r.executable)) {
      return fail(ErrorKind::InvalidData, "serialize process registry: path contains invalid UTF-8 characters");
    }
  }
  if (auto written = write_file(path, format_process_registry(records)); !written) {
    return fail(written.error().kind, fmt::format("write process registry: {}", written.error().text));
  }
  return {};
}

namespace {

// The texts of one lock's wait: what its open and lock failures say, a termination request's
// error and the error past its bound.
struct LockTexts {
  std::string open, lock, terminated, held;
};

// An exclusive flock on `lock_path` (created in the registry's directory when missing), waited
// for until `bound` has passed or a watched termination request is raised.
Result<UniqueFd> wait_for_lock_file(const std::string& registry_path, const std::string& lock_path,
                                    std::chrono::milliseconds bound, const WaitClock& clock, const LockTexts& texts) {
  auto parent = path_parent(registry_path);
  if (!parent) return fail(fmt::format("process registry {} has no parent", registry_path));
  // The runtime directory is the user's alone (the session directories step takes group and other
  // bits away); one made here for a lock is so from the first.
  if (auto made = make_directories(*parent, 0700); !made) {
    return fail(made.error().kind, fmt::format("create process registry dir: {}", made.error().text));
  }
  // A regular file of its own only: a link, a FIFO or a device in its place is refused unopened.
  // Close-on-exec, so no program the runner starts holds the lock after the runner has let it go.
  auto fd = open_regular_file(lock_path, O_RDWR | O_CREAT | O_NOFOLLOW);
  if (!fd) return std::unexpected(fd.error().with_context(texts.open));
  const auto deadline = clock.now() + bound;
  while (::flock(fd->get(), LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return std::unexpected(Error::from_errno(errno, texts.lock));
    if (termination_requested()) return fail(ErrorKind::Interrupted, texts.terminated);
    if (clock.now() >= deadline) return fail(ErrorKind::TimedOut, texts.held);
    clock.pause(kRegistryLockPoll);
  }
  return std::move(*fd);
}

}  // namespace

Result<RegistryLock> lock_process_registry(const std::string& path, const WaitClock& clock) {
  const std::string lock_path = path + ".lock";
  auto fd = wait_for_lock_file(
      path, lock_path, kRegistryLockTimeout, clock,
      {fmt::format("open process registry lock {}", lock_path), fmt::format("lock process registry {}", lock_path),
       fmt::format("termination requested while waiting for the lock of process registry {}", lock_path),
       fmt::format("process registry {} is still locked by another runner after {}s", lock_path,
                   kRegistryLockTimeout.count())});
  if (!fd) return std::unexpected(std::move(fd.error()));
  return RegistryLock(std::move(*fd));
}

Result<SessionStartLock> lock_session_start(const std::string& registry_path, std::chrono::milliseconds bound,
                                            const WaitClock& clock) {
  auto parent = path_parent(registry_path);
  const std::string lock_path = path_join(parent ? *parent : std::string_view(), kSessionStartLockFileName);
  auto fd = wait_for_lock_file(
      registry_path, lock_path, bound, clock,
      {fmt::format("open session start lock {}", lock_path), fmt::format("lock session start lock {}", lock_path),
       fmt::format("termination requested while waiting for the session start lock {}", lock_path),
       fmt::format("session start lock {} is still held by another runner after {}", lock_path, bound_text(bound))});
  if (!fd) return std::unexpected(std::move(fd.error()));
  return SessionStartLock(std::move(*fd));
}

Status record_process(const std::string& path, std::uint32_t pid, std::string_view root, const WaitClock& clock) {
  auto lock = lock_process_registry(path, clock);
  if (!lock) return std::unexpected(std::move(lock.error()));
  return record_process(*lock, path, pid, root);
}

Status record_process(const RegistryLock&, const std::string& path, std::uint32_t pid, std::string_view root) {
  auto live = manifest::read_live_process_record(pid);
  if (!live) return std::unexpected(std::move(live.error()));
  if (!manifest::process_executable_within(live->executable, root)) {
    return fail(ErrorKind::PermissionDenied,
                fmt::format("refusing to record pid {}: executable {} is outside {}", pid, live->executable, root));
  }
  auto records = read_process_registry(path);
  if (!records) {
    // Kept for whoever wants to know what was lost, instead of being overwritten unseen.
    std::string kept = path + ".corrupt";
    if (::rename(path.c_str(), kept.c_str()) == 0) {
      log::warn("{}; kept it as {} and started a new registry", records.error().text, kept);
    } else {
      log::warn("{}; starting a new registry", records.error().text);
    }
    records = std::vector<ProcessRecord>{};
  }
  std::erase_if(*records, [&](const ProcessRecord& r) { return r.pid == live->pid; });
  records->push_back(std::move(*live));
  return write_process_registry(path, *records);
}

Status clear_process_registry(const std::string& path, std::string_view root, const WaitClock& clock) {
  auto lock = lock_process_registry(path, clock);
  if (!lock) return std::unexpected(std::move(lock.error()));
  auto records = read_process_registry(path);
  if (!records) return std::unexpected(std::move(records.error()));
  std::erase_if(*records, [&](const ProcessRecord& r) {
    return manifest::process_executable_within(r.executable, root) || !process_record_is_live(r);
  });
  if (!records->empty()) return write_process_registry(path, *records);
  if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
    return fail(Error::kind_from_errno(errno),
                fmt::format("remove process registry {}: {}", path, Error::errno_text(errno)));
  }
  return {};
}

bool process_record_is_live(const ProcessRecord& record) {
  if (record.pid <= 0) return false;
  auto live = manifest::read_live_process_record(static_cast<std::uint32_t>(record.pid));
  if (!live || live->start_time != record.start_time) return false;
  return path_equal(manifest::strip_deleted_suffix(live->executable), record.executable);
}

bool process_record_is_live_within(const ProcessRecord& record, std::string_view root) {
  return process_record_is_live(record) && manifest::process_executable_within(record.executable, root);
}

bool signal_pinned_process(std::int32_t pid, const std::function<bool()>& still_same, int signal) {
  if (pid <= 0) return false;
  UniqueFd pidfd(open_pidfd(pid));
  if (!pidfd) {
    if (errno != ENOSYS) return false;  // gone already
    // A kernel without pidfds: the identity check directly before the signal is all there is.
    return still_same() && ::kill(pid, signal) == 0;
  }
  // The pidfd names the process that held the pid when it was opened; if the check below sees a
  // newer process under that pid, the pidfd's own process has ended and the signal goes nowhere.
  if (!still_same()) return false;
  return send_through_pidfd(pidfd.get(), signal) == 0;
}

bool signal_recorded_process(const ProcessRecord& record, std::string_view root, int signal) {
  return signal_pinned_process(record.pid, [&] { return process_record_is_live_within(record, root); }, signal);
}

std::vector<ProcessRecord> records_live_after(const std::vector<ProcessRecord>& records, std::string_view root,
                                              std::chrono::milliseconds timeout) {
  std::vector<UniqueFd> pidfds;
  std::vector<pollfd> waits;
  for (const ProcessRecord& r : records) {
    UniqueFd fd(open_pidfd(r.pid));
    if (fd && process_record_is_live_within(r, root)) {
      waits.push_back({fd.get(), POLLIN, 0});
      pidfds.push_back(std::move(fd));
    }
  }
  // A pidfd turns readable when its process ends; wait until every one has or the time is up.
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!waits.empty()) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    int n = ::poll(waits.data(), waits.size(), static_cast<int>(left.count()));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    std::erase_if(waits, [](const pollfd& p) { return p.revents != 0; });
  }
  std::vector<ProcessRecord> out;
  for (const ProcessRecord& r : records) {
    if (process_record_is_live_within(r, root)) out.push_back(r);
  }
  return out;
}

}  // namespace korvo::runner
