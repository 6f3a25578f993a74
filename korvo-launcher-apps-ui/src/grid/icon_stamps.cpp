#include "icon_stamps.hpp"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace korvo::launcher {

namespace {

// Whatever can change a stamp, or what a name in the folder points to, and the folder's own end.
constexpr std::uint32_t folder_events = IN_ATTRIB | IN_MODIFY | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_MOVED_FROM |
                                        IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

}  // namespace

int IconStamps::watch_folder_of(const std::string& path, std::string& name) {
  // Made at the first stamp, so a state that never shows an icon holds no instance of the few
  // the system allows each user.
  if (!inotify_tried_) {
    inotify_tried_ = true;
    inotify_.reset(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC));
  }
  if (!inotify_) return -1;
  const std::filesystem::path file(path);
  name = file.filename().string();
  if (name.empty()) return -1;
  const std::string folder = file.has_parent_path() ? file.parent_path().string() : std::string(1, '.');
  if (const auto found = folders_.find(folder); found != folders_.end()) return found->second;
  const int watch = ::inotify_add_watch(inotify_.get(), folder.c_str(), folder_events);
  if (watch < 0) return -1;
  folders_[folder] = watch;
  return watch;
}

void IconStamps::forget_watch(int watch) {
  const auto found = watches_.find(watch);
  if (found == watches_.end()) return;
  for (const auto& [name, paths] : found->second.paths)
    for (const std::string& path : paths) entries_.erase(path);
  watches_.erase(found);
  // Other spellings of the folder share the watch.
  std::erase_if(folders_, [&](const auto& folder) { return folder.second == watch; });
}

bool IconStamps::refresh() {
  // Held across the reads of metadata too: a change reported meanwhile is never taken in before
  // the stamp it makes stale is kept.
  std::lock_guard lock(mutex_);
  const std::size_t kept = entries_.size();
  while (inotify_) {
    alignas(inotify_event) char buffer[16 * 1024];
    const ssize_t got = ::read(inotify_.get(), buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += ssize_t(sizeof(inotify_event) + event->len);
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        // Lost events: every stamp is taken again.
        entries_.clear();
        unwatched_.clear();
        for (auto& [watch, folder] : watches_) folder.paths.clear();
        continue;
      }
      const auto watch = watches_.find(event->wd);
      if (watch == watches_.end()) continue;
      if ((event->mask & IN_MOVE_SELF) != 0) {
        // The folder went elsewhere with its watch: its paths name another folder now, if any.
        ::inotify_rm_watch(inotify_.get(), event->wd);
        forget_watch(event->wd);
      } else if ((event->mask & (IN_DELETE_SELF | IN_IGNORED)) != 0 || event->len == 0) {
        if ((event->mask & IN_IGNORED) != 0) forget_watch(event->wd);
        else {
          for (const auto& [name, paths] : watch->second.paths)
            for (const std::string& path : paths) entries_.erase(path);
          watch->second.paths.clear();
        }
      } else if (const auto named = watch->second.paths.find(event->name); named != watch->second.paths.end()) {
        for (const std::string& path : named->second) entries_.erase(path);
        watch->second.paths.erase(named);
      }
    }
  }
  bool changed = entries_.size() != kept;
  for (const std::string& path : unwatched_) {
    Entry& entry = entries_[path];
    auto now = icon_file_stamp(path);
    if (now != entry.stamp) {
      entry.stamp = now;
      changed = true;
    }
  }
  return changed;
}

std::optional<IconStamp> IconStamps::stamp(const std::optional<std::string>& path) {
  if (!path) return std::nullopt;
  std::lock_guard lock(mutex_);
  if (const auto found = entries_.find(*path); found != entries_.end()) return found->second.stamp;
  Entry entry;
  std::string name;
  // Watched before the file is read, so that a change right after the read is reported.
  entry.watch = watch_folder_of(*path, name);
  struct stat link {};
  if (entry.watch >= 0 && ::lstat(path->c_str(), &link) == 0 && S_ISLNK(link.st_mode)) entry.watch = -1;
  entry.stamp = icon_file_stamp(path);
  if (entry.watch >= 0) watches_[entry.watch].paths[name].push_back(*path);
  else unwatched_.insert(*path);
  entries_.emplace(*path, entry);
  return entry.stamp;
}

}  // namespace korvo::launcher
