#include "flatpak/cleanup.hpp"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>

#include <fmt/format.h>

#include "flatpak/sandbox.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {

Result<std::size_t> flatpak_remove_generated_launchers(std::string_view app_id, std::string_view host_data_home) {
  if (auto valid = flatpak_validate_app_id(app_id); !valid) return std::unexpected(std::move(valid.error()));
  const std::string dir = path_join(host_data_home, "applications");
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> listing(::opendir(dir.c_str()));
  if (!listing) {
    int err = errno;
    if (err == ENOENT) return 0;
    return std::unexpected(Error::from_errno(err, fmt::format("scan {}", dir)));
  }
  const std::string marker = fmt::format("X-Korvo-Flatpak-ID={}\n", app_id);
  const std::string prefix = fmt::format("{}.", app_id);
  std::size_t removed = 0;
  while (true) {
    errno = 0;
    const dirent* entry = ::readdir(listing.get());
    if (entry == nullptr) {
      int err = errno;
      if (err != 0) return std::unexpected(Error::from_errno(err, "scan desktop entry"));
      return removed;
    }
    std::string_view name = entry->d_name;
    if (!utf8_valid(name) || name.size() < 8 || !name.starts_with(prefix) || !name.ends_with(".desktop")) continue;
    const std::string path = path_join(dir, name);
    // A FIFO or a device by such a name is no launcher of ours: left as it is, and never waited on.
    // Nor is a file far larger than any desktop entry, which is left unread.
    auto text = read_regular_file(path, kGeneratedLauncherMaxBytes);
    if (!text) {
      // InvalidData: past the bound. Any other failure to read it is passed over without a word.
      if (text.error().kind == ErrorKind::InvalidData) {
        log::warn("{}; not a generated launcher, left in place", text.error().text);
      }
      continue;
    }
    if (!utf8_valid(*text) || text->find(marker) == std::string::npos) continue;
    if (::unlink(path.c_str()) != 0) {
      int err = errno;
      return std::unexpected(Error::from_errno(err, fmt::format("remove generated entry {}", path)));
    }
    ++removed;
  }
}

}  // namespace korvo::runner
