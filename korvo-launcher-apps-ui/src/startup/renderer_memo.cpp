#include "renderer_memo.hpp"

#include <dirent.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include <fmt/format.h>

#include "korvo/support/file.hpp"
#include "korvo/support/sha256.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/utf8.hpp"
#include "options.hpp"
#include "ui_platform.hpp"


namespace korvo::launcher {

namespace {

constexpr std::string_view memo_folder = "io.ostrane.korvo.launcher";
constexpr std::string_view memo_file = "software-opengl";
constexpr std::size_t memo_bound = 4096;

// Read by libglvnd, Mesa's GLX and loader, its Gallium drivers and LLVM, the dynamic loader, and
// Qt's choice of GL integration.
constexpr std::string_view read_by_the_gl_libraries[] = {"LIBGL_", "GALLIUM_", "MESA_", "__GLX_", "__GL_",
                                                         "LP_",     "DRI_",     "VK_",   "LD_",    "QT_XCB_GL"};

// The digest and the memo's place are worked out on the X11 probe's thread too: they read the
// environment the launcher started with.
std::vector<std::string> gl_environment() {
  std::vector<std::string> entries;
  for (const std::string& entry : start_environment()) {
    if (std::ranges::any_of(read_by_the_gl_libraries, [&](std::string_view prefix) { return entry.starts_with(prefix); }))
      entries.push_back(entry);
  }
  std::ranges::sort(entries);
  return entries;
}

// A folder's identity and its last change: a file added, removed or renamed into it (as a
// package manager installs) changes its modification time.
std::optional<std::string> folder_state(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return path + " absent";
  if (!S_ISDIR(st.st_mode)) return std::nullopt;
  return fmt::format("{} {}:{} {}.{}", path, st.st_dev, st.st_ino, st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
}

std::vector<std::string> folder_names(const char* path) {
  std::vector<std::string> names;
  std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(path), ::closedir);
  if (!dir) return names;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) names.emplace_back(entry->d_name);
  }
  std::ranges::sort(names);
  return names;
}

// The folder the GL libraries are loaded from: the X client library's own, as the system keeps
// them side by side.
std::optional<std::string> library_folder() {
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&xcb_connect), &info) == 0 || info.dli_fname == nullptr) return std::nullopt;
  const std::string_view library = info.dli_fname;
  const std::size_t slash = library.rfind('/');
  if (slash == std::string_view::npos || slash == 0) return std::nullopt;
  return std::string(library.substr(0, slash));
}

std::optional<std::string> processor_features() {
  auto info = read_regular_file("/proc/cpuinfo", std::size_t{1} << 22);
  if (!info) return std::nullopt;
  const std::size_t at = info->find("\nflags");
  if (at == std::string::npos) return std::string();
  return info->substr(at + 1, info->find('\n', at + 1) - at - 1);
}

// The memo's folder, opened itself and never through a link, and only when it is the user's own
// and no one else may write in it: another user could otherwise put there what the launcher reads,
// or a link that sends its write to a file of the user's elsewhere. `create`: made when missing,
// with the cache folder above it, for the user alone.
UniqueFd open_memo_folder(bool create) {
  const auto memo = renderer_memo_path();
  if (!memo) return {};
  const std::string folder = memo->substr(0, memo->rfind('/'));
  if (create && make_directories(folder.substr(0, folder.rfind('/')), 0700)) (void)::mkdir(folder.c_str(), 0700);
  UniqueFd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (!fd || ::fstat(fd.get(), &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return {};
  return fd;
}

// The memo's text when it is a regular file of at most memo_bound bytes. What else stands at its
// name (a link, a FIFO, a device) is looked at, never opened, and the open itself neither follows
// a link nor waits on a FIFO put there in between.
std::optional<std::string> read_memo(int folder) {
  struct stat st {};
  if (::fstatat(folder, memo_file.data(), &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  const UniqueFd fd(::openat(folder, memo_file.data(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  std::string text;
  char buffer[1024];
  while (text.size() <= memo_bound) {
    const ssize_t n = ::read(fd.get(), buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;
    if (n == 0) return text;
    text.append(buffer, std::size_t(n));
  }
  return std::nullopt;
}

// The text goes to a new file of the process's own beside the memo, renamed over it within the
// folder: a reader finds the old memo or the new one, and a link at the memo's name is replaced,
// never written through. Not flushed to the disk: a memo lost or cut short by a crash is as if
// nothing were remembered, and the next start asks Mesa again.
void write_memo(int folder, std::string_view text) {
  const std::string temporary = fmt::format("{}.{}.tmp", memo_file, ::getpid());
  // One left by a start of the same process id that was killed while it wrote.
  (void)::unlinkat(folder, temporary.c_str(), 0);
  UniqueFd fd(::openat(folder, temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
  if (!fd) return;
  bool written = true;
  for (std::string_view left = text; written && !left.empty();) {
    const ssize_t n = ::write(fd.get(), left.data(), left.size());
    if (n < 0 && errno == EINTR) continue;
    written = n > 0;
    if (written) left.remove_prefix(std::size_t(n));
  }
  written = ::close(fd.release()) == 0 && written;
  if (!written || ::renameat(folder, temporary.c_str(), folder, memo_file.data()) != 0)
    (void)::unlinkat(folder, temporary.c_str(), 0);
}

// The memo's writes, one at a time; once closed (the process ends) none begins, and closing waits
// for the one under way, so no temporary file outlives the process.
struct MemoWrites {
  std::mutex mutex;
  bool closed = false;
};
MemoWrites memo_writes;

}  // namespace

std::optional<std::string> glx_setup_digest(xcb_connection_t* connection) {
  if (connection == nullptr || xcb_connection_has_error(connection) != 0) return std::nullopt;
  std::string text = "korvo launcher GLX set-up 1\n";
  const xcb_setup_t* setup = xcb_get_setup(connection);
  text += fmt::format("server {} {}.{} {}\n", std::string_view(xcb_setup_vendor(setup), xcb_setup_vendor_length(setup)),
                      setup->protocol_major_version, setup->protocol_minor_version, setup->release_number);
  const std::string_view name = start_environment_value("DISPLAY").value_or("");
  text += fmt::format("host {}\n", name.substr(0, std::min(name.rfind(':'), name.size())));
  std::unique_ptr<xcb_list_extensions_reply_t, decltype(&std::free)> extensions(
      xcb_list_extensions_reply(connection, xcb_list_extensions(connection), nullptr), std::free);
  if (!extensions) return std::nullopt;
  std::vector<std::string> names;
  for (auto it = xcb_list_extensions_names_iterator(extensions.get()); it.rem > 0; xcb_str_next(&it))
    names.emplace_back(xcb_str_name(it.data), xcb_str_name_length(it.data));
  std::ranges::sort(names);
  for (const std::string& extension : names) text += fmt::format("extension {}\n", extension);
  for (const std::string& entry : gl_environment()) text += fmt::format("environment {}\n", entry);
  const auto libraries = library_folder();
  if (!libraries) return std::nullopt;
  for (const std::string& folder : {*libraries, *libraries + "/dri"}) {
    const auto state = folder_state(folder);
    if (!state) return std::nullopt;
    text += fmt::format("folder {}\n", *state);
  }
  for (const std::string& device : folder_names("/dev/dri")) text += fmt::format("device {}\n", device);
  struct stat st {};
  if (::stat("/dev/dxg", &st) == 0) text += "device dxg\n";
  const auto features = processor_features();
  if (!features) return std::nullopt;
  text += fmt::format("processor {}\n", *features);
  return Sha256::hex(Sha256::of(text));
}

bool offers_direct_rendering(xcb_connection_t* connection) {
  if (connection == nullptr || xcb_connection_has_error(connection) != 0) return false;
  std::vector<xcb_query_extension_cookie_t> asked;
  for (std::string_view extension : {"DRI3", "DRI2"})
    asked.push_back(xcb_query_extension(connection, std::uint16_t(extension.size()), extension.data()));
  bool offered = false;
  for (const auto cookie : asked) {
    std::unique_ptr<xcb_query_extension_reply_t, decltype(&std::free)> reply(
        xcb_query_extension_reply(connection, cookie, nullptr), std::free);
    offered = offered || (reply && reply->present != 0);
  }
  return offered;
}

std::optional<std::string> renderer_memo_path() {
  if (const auto cache = start_environment_value("XDG_CACHE_HOME"); cache && cache->starts_with('/'))
    return fmt::format("{}/{}/{}", *cache, memo_folder, memo_file);
  if (const auto home = start_environment_value("HOME")) return fmt::format("{}/.cache/{}/{}", *home, memo_folder, memo_file);
  return std::nullopt;
}

std::optional<std::string> remembered_software_renderer(std::string_view digest) {
  const UniqueFd folder = open_memo_folder(false);
  if (!folder) return std::nullopt;
  const auto text = read_memo(folder.get());
  if (!text) return std::nullopt;
  const std::string_view memo = *text;
  const std::size_t end = memo.find('\n');
  if (end == std::string_view::npos || memo.substr(0, end) != digest || !memo.ends_with('\n')) return std::nullopt;
  const std::string_view name = memo.substr(end + 1, memo.size() - end - 2);
  // Mesa's names are printable text, and the name goes to the launcher's standard error: a control
  // character (a terminal's escape) is no name of its.
  const bool printable = std::ranges::none_of(name, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7f; });
  if (name.empty() || !printable || !utf8_valid(name) || !drawn_in_software(name)) return std::nullopt;
  return std::string(name);
}

void remember_software_renderer(std::string_view digest, std::string_view renderer) {
  const std::lock_guard lock(memo_writes.mutex);
  if (memo_writes.closed) return;
  const UniqueFd folder = open_memo_folder(true);
  if (folder) write_memo(folder.get(), fmt::format("{}\n{}\n", digest, renderer));
}

void forget_software_renderer(std::string_view digest, std::string_view renderer) {
  const std::lock_guard lock(memo_writes.mutex);
  if (memo_writes.closed) return;
  const UniqueFd folder = open_memo_folder(false);
  if (!folder) return;
  // Another start may have remembered another set-up's rasteriser since, which stays.
  if (read_memo(folder.get()) == fmt::format("{}\n{}\n", digest, renderer)) (void)::unlinkat(folder.get(), memo_file.data(), 0);
}

void close_renderer_memo() {
  const std::lock_guard lock(memo_writes.mutex);
  memo_writes.closed = true;
}

}  // namespace korvo::launcher
