#pragma once

// The stamps of the tiles' icon files, each taken once and kept until the kernel reports a change
// in the file's folder (inotify), so that a refresh with nothing changed reads no icon file's
// metadata: with 500 icons those reads were most of an idle tick. A path whose folder cannot be
// watched, or that is itself a symbolic link (whose target may change elsewhere), is read again
// at every refresh. A change above the folder (a parent renamed, a link on the way retargeted)
// is not reported, as the kernel reports none.

#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "app_grid.hpp"
#include "korvo/support/unique_fd.hpp"

namespace korvo::launcher {

class IconStamps {
 public:
  IconStamps() = default;
  IconStamps(const IconStamps&) = delete;
  IconStamps& operator=(const IconStamps&) = delete;

  // Takes in the changes reported since the last call: the stamps they touch are taken again at
  // their next use, and the paths not watched are read now. True when a kept stamp may have
  // changed or an unwatched one did.
  bool refresh();

  // The file's stamp as icon_file_stamp gives it, kept from an earlier call when no change was
  // reported since. None without a path.
  std::optional<IconStamp> stamp(const std::optional<std::string>& path);

 private:
  struct Entry {
    std::optional<IconStamp> stamp;
    // The watch of the file's folder; -1 for a path read at every refresh.
    int watch = -1;
  };
  struct Watch {
    // The watched paths by their last component, as the folder's events name them.
    std::map<std::string, std::vector<std::string>> paths;
  };
  int watch_folder_of(const std::string& path, std::string& name);
  void forget_watch(int watch);

  std::mutex mutex_;
  UniqueFd inotify_;
  bool inotify_tried_ = false;
  std::map<std::string, Entry> entries_;
  // The entries' paths that have no watch.
  std::set<std::string> unwatched_;
  std::map<int, Watch> watches_;
  std::map<std::string, int> folders_;
};

}  // namespace korvo::launcher
