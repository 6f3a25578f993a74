#include "lomiri_hygiene/desktop_hints.hpp"

#include <dirent.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "korvo/manifest/live_process.hpp"
#include "korvo/support/decimal.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"
#include "lomiri_hygiene/desktop_entries.hpp"
#include "process_registry/registry.hpp"

namespace korvo::runner {
namespace {

constexpr std::string_view kHintFlag = "--desktop_file_hint";
constexpr std::string_view kHintFlagWithValue = "--desktop_file_hint=";
constexpr std::string_view kDesktopSuffix = ".desktop";
constexpr std::chrono::seconds kStopGrace{3};
constexpr std::chrono::milliseconds kStopPoll{100};

bool in_applications_dir(std::string_view path, std::string_view applications_dir) {
  auto parent = path_parent(path);
  return parent && path_equal(*parent, applications_dir);
}

// Pieces between NUL bytes, empty ones dropped.
std::vector<std::string_view> nul_separated(std::string_view bytes) {
  std::vector<std::string_view> out;
  for (std::size_t start = 0; start < bytes.size();) {
    std::size_t end = bytes.find('\0', start);
    if (end == std::string_view::npos) end = bytes.size();
    if (end > start) out.push_back(bytes.substr(start, end - start));
    start = end + 1;
  }
  return out;
}

std::optional<std::uint64_t> start_time_of(std::int32_t pid) {
  auto stat = read_file(fmt::format("/proc/{}/stat", pid));
  if (!stat) return std::nullopt;
  auto parsed = manifest::parse_proc_stat(*stat);
  if (!parsed) return std::nullopt;
  return parsed->start_time;
}

std::optional<std::string> exe_target(std::int32_t pid) {
  std::string link = fmt::format("/proc/{}/exe", pid);
  char buf[PATH_MAX];
  ssize_t n = ::readlink(link.c_str(), buf, sizeof buf);
  if (n < 0) return std::nullopt;
  return std::string(buf, static_cast<std::size_t>(n));
}

// A process of this runner's own user: the real, effective, saved and file-system user ids of
// "/proc/<pid>/status" all the runner's real one. Another user's process is never a holder,
// whatever hint it carries; one that cannot be read is not looked at either.
bool owned_by_runner_user(std::int32_t pid) {
  auto status = read_file(fmt::format("/proc/{}/status", pid));
  if (!status) return false;
  std::string_view text = *status;
  std::size_t at = text.starts_with("Uid:") ? 0 : text.find("\nUid:");
  if (at == std::string_view::npos) return false;
  std::string_view line = text.substr(at + (text[at] == '\n' ? 5 : 4));
  line = line.substr(0, line.find('\n'));
  const uid_t own = ::getuid();
  int ids = 0;
  for (std::size_t start = 0; start < line.size();) {
    std::size_t end = line.find_first_of(" \t", start);
    if (end == std::string_view::npos) end = line.size();
    if (end > start) {
      auto id = parse_unsigned_decimal<std::uint32_t>(line.substr(start, end - start));
      if (!id || *id != own) return false;
      ++ids;
    }
    start = end + 1;
  }
  return ids == 4;
}

bool holds_hint_by_argument(const std::vector<std::string>& args, const HintSearch& search) {
  std::optional<std::string_view> host_id = search.host_package_id;
  for (std::size_t i = 0; i < args.size(); ++i) {
    std::string_view arg = args[i];
    std::optional<std::string_view> value;
    if (arg.starts_with(kHintFlagWithValue)) {
      value = arg.substr(kHintFlagWithValue.size());
    } else if (arg == kHintFlag && i + 1 < args.size()) {
      value = args[i + 1];
    }
    if (value && lomiri_desktop_hint_matches(*value, search.applications_dir, host_id)) return true;
  }
  return false;
}

bool holds_hint_by_environment(std::string_view environ, const HintSearch& search) {
  for (std::string_view entry : nul_separated(environ)) {
    if (!entry.starts_with("APP_ID=")) continue;
    std::string_view id = entry.substr(7);
    if (!utf8_valid(id)) continue;
    std::string path = path_join(search.applications_dir, fmt::format("{}{}", id, kDesktopSuffix));
    struct stat st {};
    if (desktop_entry_is_own(path, search.applications_dir) && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
      return true;
    }
  }
  return false;
}

// TERM, then CONT so that a stopped holder gets to act on it; both only while the pid is still
// the holder that was found.
void signal_holder(const HintHolder& holder, int signal) {
  signal_pinned_process(
      holder.pid,
      [&] { return start_time_of(holder.pid) == holder.start_time && owned_by_runner_user(holder.pid); }, signal);
}

}  // namespace

bool desktop_entry_is_own(std::string_view path, std::string_view applications_dir) {
  if (!in_applications_dir(path, applications_dir)) return false;
  auto name = path_file_name(path);
  if (!name || !utf8_valid(*name)) return false;
  if (*name == kWindowEntryName || *name == kLauncherEntryName) return true;
  if (!name->ends_with(kDesktopSuffix)) return false;
  return (name->starts_with("korvo-app-") && name->size() >= 19) || (name->starts_with("korvo.") && name->size() >= 15);
}

bool lomiri_desktop_hint_matches(std::string_view hint, std::string_view applications_dir,
                                 std::optional<std::string_view> host_package_id) {
  if (desktop_entry_is_own(hint, applications_dir)) return true;
  if (!host_package_id || !in_applications_dir(hint, applications_dir)) return false;
  auto name = path_file_name(hint);
  if (!name || !utf8_valid(*name)) return false;
  std::string_view id = *host_package_id;
  return name->starts_with(id) && name->size() >= id.size() + 10 && (*name)[id.size()] == '_' &&
         name->ends_with(kDesktopSuffix);
}

std::vector<HintHolder> lomiri_find_desktop_hint_holders(const HintSearch& search) {
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::vector<HintHolder> holders;
  std::unique_ptr<DIR, CloseDir> proc(::opendir("/proc"));
  if (!proc) return holders;
  while (dirent* entry = ::readdir(proc.get())) {
    auto number = parse_unsigned_decimal<std::uint32_t>(entry->d_name);
    if (!number || *number > static_cast<std::uint32_t>(INT32_MAX)) continue;
    auto pid = static_cast<std::int32_t>(*number);
    if (std::find(search.excluded.begin(), search.excluded.end(), pid) != search.excluded.end()) continue;
    if (!owned_by_runner_user(pid)) continue;
    auto start_time = start_time_of(pid);
    auto cmdline = read_file(fmt::format("/proc/{}/cmdline", pid));
    if (!start_time || !cmdline) continue;
    std::vector<std::string> args;
    for (std::string_view piece : nul_separated(*cmdline)) args.push_back(utf8_lossy(piece));
    bool holds = holds_hint_by_argument(args, search);
    if (!holds) {
      auto environ = read_file(fmt::format("/proc/{}/environ", pid));
      holds = holds_hint_by_environment(environ ? std::string_view(*environ) : std::string_view{}, search);
    }
    if (!holds) continue;
    if (search.owner_root) {
      auto exe = exe_target(pid);
      if (exe && path_starts_with(*exe, *search.owner_root)) continue;  // this bundle's own process
    }
    holders.push_back({pid, *start_time});
  }
  return holders;
}

std::vector<std::int32_t> runner_and_ancestor_pids() {
  std::vector<std::int32_t> out = {static_cast<std::int32_t>(::getpid())};
  for (std::int32_t current = out.front(); current >= 2 && out.size() <= 63;) {
    auto stat = read_file(fmt::format("/proc/{}/stat", current));
    if (!stat) break;
    auto parsed = manifest::parse_proc_stat(*stat);
    if (!parsed || parsed->parent_pid == 0 || parsed->parent_pid > static_cast<std::uint32_t>(INT32_MAX)) break;
    current = static_cast<std::int32_t>(parsed->parent_pid);
    out.push_back(current);
  }
  return out;
}

std::string pid_to_text(std::int32_t pid) { return fmt::format("{}", pid); }

void lomiri_terminate_stale_desktop_hint_holders(const manifest::LaunchManifest& manifest, bool stopping,
                                                 const WaitClock& clock) {
  auto dir = desktop_applications_dir(manifest);
  if (!dir) return;
  HintSearch search{*dir, manifest.host_package_id, std::nullopt, runner_and_ancestor_pids()};
  if (!stopping) {
    std::unique_ptr<char, decltype(&::free)> canonical(::realpath(manifest.remote_root.c_str(), nullptr), &::free);
    search.owner_root = canonical ? std::string(canonical.get()) : manifest.remote_root;
  }
  std::vector<HintHolder> remaining = lomiri_find_desktop_hint_holders(search);
  for (const HintHolder& holder : remaining) {
    log::info("terminating stale Lomiri desktop-hint holder pid={}", pid_to_text(holder.pid));
    signal_holder(holder, SIGTERM);
    signal_holder(holder, SIGCONT);
  }
  if (!stopping) return;
  const auto deadline = clock.now() + kStopGrace;
  while (!remaining.empty()) {
    if (clock.now() >= deadline) {
      for (const HintHolder& holder : remaining) {
        log::info("force-killing stale Lomiri desktop-hint holder pid={}", pid_to_text(holder.pid));
        signal_holder(holder, SIGKILL);
      }
      return;
    }
    clock.sleep(kStopPoll);
    std::vector<HintHolder> still = lomiri_find_desktop_hint_holders(search);
    std::erase_if(remaining, [&](const HintHolder& h) { return std::find(still.begin(), still.end(), h) == still.end(); });
  }
}

}  // namespace korvo::runner
