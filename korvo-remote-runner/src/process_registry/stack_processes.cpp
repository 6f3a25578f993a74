/*
 * Works out which processes a stop of one bundle root has to reach, and whether a running Flatpak
 * daemon belongs to the branch that asks. The search starts from the registry: records that still
 * match their process and lie inside the root become starting points, a snapshot of parent links
 * from /proc adds their descendants, and the manifest library then narrows the set back to the
 * root. The root filter carries the whole search, so check_bundle_root has to refuse a root such
 * as "/" before the search is used. The Flatpak check goes by the daemon's pid file and live
 * process instead of the registry.
 */
#include "process_registry/stack_processes.hpp"

#include <dirent.h>
#include <limits.h>
#include <stdlib.h>

#include <cerrno>
#include <map>
#include <memory>
#include <set>

#include <fmt/format.h>

#include "korvo/manifest/runner_values.hpp"
#include "korvo/support/decimal.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {
namespace {

using ParentTable = std::multimap<std::uint32_t, std::uint32_t>;  // parent -> children, ascending

// Fails when /proc cannot be opened. The links are gathered one process after another, so the
// table is no single instant's picture: a process started or moved to another parent during the
// scan can be missing or stand under its former parent.
Result<ParentTable> scan_proc_parents() {
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> dir(::opendir("/proc"));
  if (!dir) return std::unexpected(Error::from_errno(errno, "scan /proc"));
  ParentTable children;
  while (dirent* entry = ::readdir(dir.get())) {
    auto pid = parse_unsigned_decimal<std::uint32_t>(entry->d_name);
    if (!pid) continue;
    auto stat = read_file_utf8(fmt::format("/proc/{}/stat", *pid));
    // A process may end between the listing and this read, so an unreadable or unparsable stat
    // drops that process and not the whole scan.
    if (!stat) continue;
    auto parsed = manifest::parse_proc_stat(*stat);
    if (parsed) children.emplace(parsed->parent_pid, *pid);
  }
  return children;
}

// Depth first with an explicit stack, so a long chain of descendants cannot exhaust the call
// stack; the set makes a pid seen twice (or a cycle in a racy snapshot) count once.
void add_with_descendants(std::uint32_t pid, const ParentTable& children, std::set<std::uint32_t>& out) {
  // `out` is shared between the calls for several records. With links 10 to 20 and 20 to 30, a
  // start at 10 leaves {10, 20, 30}; a later call for 20 finds 30 already present, pushes nothing
  // and ends.
  out.insert(pid);
  std::vector<std::uint32_t> pending = {pid};
  while (!pending.empty()) {
    std::uint32_t parent = pending.back();
    pending.pop_back();
    auto [begin, end] = children.equal_range(parent);
    for (auto it = begin; it != end; ++it) {
      if (out.insert(it->second).second) pending.push_back(it->second);
    }
  }
}

// True for an empty text as well, so the caller tests the length of 64 beside it.
bool lowercase_or_uppercase_hex(std::string_view text) {
  for (char c : text) {
    bool hex = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
    if (!hex) return false;
  }
  return true;
}

}  // namespace

// Links are resolved first, so a link that leads to "/" is refused like "/" itself. A path that
// realpath cannot resolve is judged as written, which is how "" arrives here with no components.
Status check_bundle_root(std::string_view remote_root) {
  const std::string root(remote_root);
  // realpath allocates the result with malloc when given no buffer, hence free as the deleter.
  std::unique_ptr<char, decltype(&::free)> canonical(::realpath(root.c_str(), nullptr), &::free);
  const std::string resolved = canonical ? std::string(canonical.get()) : root;
  auto components = path_components(resolved);
  if (components.empty() || components == std::vector<std::string_view>{"/"}) {
    return fail(ErrorKind::InvalidInput,
                fmt::format("remote_root \"{}\" resolves to \"{}\", where every process would count as the bundle's "
                            "own; refusing it",
                            utf8_lossy(remote_root), utf8_lossy(resolved)));
  }
  return {};
}

// The registry is read before the snapshot, and an error in either ends the search without a
// partial list.
Result<std::vector<ProcessRecord>> find_stack_processes(const std::string& registry_path, std::string_view root) {
  auto records = read_process_registry(registry_path);
  if (!records) return std::unexpected(std::move(records.error()));
  auto children = scan_proc_parents();
  if (!children) return std::unexpected(std::move(children.error()));
  std::set<std::uint32_t> stack;
  for (const ProcessRecord& r : *records) {
    // A record whose process has ended is skipped before its pid is used: the number may belong to
    // a stranger by now, whose descendants would otherwise join the set.
    if (!process_record_is_live(r) || !manifest::process_executable_within(r.executable, root)) continue;
    add_with_descendants(static_cast<std::uint32_t>(r.pid), *children, stack);
  }
  return manifest::collect_live_processes_within(std::move(stack), root);
}

// For the id X, ".../app/X/x86_64/stable/<64 hex digits>/files/lib/korvo" becomes
// ".../app/X/x86_64/stable". The tests run from the last component backwards, and the one for
// "app" needs eight components, which the size check ensures.
std::string flatpak_normalize_deployment_root(std::string_view root, std::optional<std::string_view> flatpak_id) {
  if (!flatpak_id) return std::string(root);
  auto parts = path_components(root);
  if (parts.size() < 8) return std::string(root);
  auto from_end = [&](std::size_t i) { return parts[parts.size() - 1 - i]; };
  bool deployment = from_end(0) == "korvo" && from_end(1) == "lib" && from_end(2) == "files" &&
                    from_end(3).size() == 64 && lowercase_or_uppercase_hex(from_end(3)) &&
                    (from_end(4) == "stable" || from_end(4) == "devel") && from_end(5) == "x86_64" &&
                    from_end(6) == *flatpak_id && from_end(7) == "app";
  if (!deployment) return std::string(root);
  std::string_view out = root;
  // Four steps up drop "korvo", "lib", "files" and the commit.
  for (int i = 0; i < 4; ++i) out = path_parent(out).value_or(out);
  return std::string(out);
}

// A pid file that is missing or does not parse is an error and not a free instance, so success
// means that a running daemon of this branch was found.
Status flatpak_check_instance_owner(std::string_view control_socket_path, std::string_view requested_root,
                                    std::optional<std::string_view> flatpak_id) {
  auto dir = path_parent(control_socket_path);
  if (!dir) return fail("Flatpak control socket has no runtime directory");
  std::string pid_path = path_join(*dir, kDaemonPidFileName);
  auto text = read_daemon_pid_file(pid_path);
  if (!text) return fail(text.error().kind, fmt::format("read active Flatpak daemon pid {}: {}", pid_path, text.error().text));
  auto pid = parse_pid_text(*text);
  if (!pid) return fail(ErrorKind::InvalidData, fmt::format("parse active Flatpak daemon pid {}: {}", pid_path, pid.error()));
  auto live = manifest::read_live_process_record(*pid);
  if (!live) return std::unexpected(std::move(live.error()));
  std::string owner_root = flatpak_normalize_deployment_root(requested_root, flatpak_id);
  // Compared without the " (deleted)" suffix: a daemon whose commit a Flatpak update removed is
  // still this branch's own.
  ProcessRecord current = *live;
  current.executable = std::string(manifest::strip_deleted_suffix(current.executable));
  // The process is looked at a second time here, so a daemon that ended after its record was read
  // does not pass as the owner.
  if (process_record_is_live(current) && manifest::process_executable_within(current.executable, owner_root)) return {};
  return fail(ErrorKind::PermissionDenied,
              fmt::format("another Flatpak branch owns the running Korvo instance: daemon={} requested_root={}; stop "
                          "the active branch first",
                          live->executable, owner_root));
}

}  // namespace korvo::runner
