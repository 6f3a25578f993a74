#include "korvo/support/file.hpp"

#include <fcntl.h>
#include <linux/magic.h>
#include <linux/major.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <stdlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "korvo/support/path.hpp"
#include "korvo/support/termination.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo {

namespace {

std::unexpected<Error> not_a_regular_file(const std::string& path) {
  return fail(ErrorKind::InvalidInput, fmt::format("{} is not a regular file", path));
}

std::unexpected<Error> termination_requested_here() { return fail(ErrorKind::Interrupted, "termination requested"); }

std::unexpected<Error> larger_than(const std::string& shown, std::size_t max_bytes) {
  return fail(ErrorKind::InvalidData, fmt::format("{} is larger than {} bytes", shown, max_bytes));
}

// What the descriptor gives until its end, refused as larger than `max_bytes` (naming the file
// `shown`) once more has come: the count is kept as the bytes come, since a file may grow while
// it is read. A `stream` is waited on before each read until it has bytes or has ended, or until
// the request (if any) is raised: a FIFO whose writer has not come yet reads as ended, while its
// poll waits for that writer (and reports a hang-up only once one has come and gone).
Result<std::string> read_to_end(int fd, const std::string& shown, std::size_t max_bytes, bool stream = false,
                                const TerminationRequest* request = nullptr) {
  std::string out;
  char buf[16384];
  while (true) {
    if (stream && wait_ready_or_terminated(fd, POLLIN, request, std::nullopt) == WaitWake::Terminated) {
      return termination_requested_here();
    }
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n < 0) return std::unexpected(Error::from_errno(errno));
    if (n == 0) return out;
    if (out.size() + static_cast<std::size_t>(n) > max_bytes) return larger_than(shown, max_bytes);
    out.append(buf, static_cast<std::size_t>(n));
  }
}

Result<std::string> utf8_checked(Result<std::string> text) {
  if (text && !utf8_valid(*text)) {
    return fail(ErrorKind::InvalidData, "stream did not contain valid UTF-8");
  }
  return text;
}

// open_regular_file, naming the file `shown` in its refusal and leaving what fstat said in `st`;
// `path` is taken in the folder `at` (AT_FDCWD: the working folder).
Result<UniqueFd> open_checked(int at, const std::string& path, const std::string& shown, int flags, mode_t mode,
                              struct stat& st) {
  // Looked at before the open, so a device there is not opened even for a moment: opening some
  // devices acts on them, and a serial line's open waits for its carrier.
  const int follow = (flags & O_NOFOLLOW) == 0 ? 0 : AT_SYMLINK_NOFOLLOW;
  if (::fstatat(at, path.c_str(), &st, follow) == 0 && !S_ISREG(st.st_mode)) return not_a_regular_file(shown);
  // Without waiting, and looked at again on the descriptor: a FIFO put at the name since then
  // neither holds the open nor passes.
  UniqueFd fd(::openat(at, path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode));
  if (!fd) return std::unexpected(Error::from_errno(errno));
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(Error::from_errno(errno));
  if (!S_ISREG(st.st_mode)) return not_a_regular_file(shown);
  const int status = ::fcntl(fd.get(), F_GETFL);
  if (status < 0 || ::fcntl(fd.get(), F_SETFL, status & ~O_NONBLOCK) != 0) {
    return std::unexpected(Error::from_errno(errno));
  }
  return fd;
}

Result<std::string> read_link_at(int at, const std::string& path) {
  std::string target(256, '\0');
  while (true) {
    ssize_t n = ::readlinkat(at, path.c_str(), target.data(), target.size());
    if (n < 0) return std::unexpected(Error::from_errno(errno));
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);  // possibly cut short: try again with more room
  }
}

}  // namespace

Result<std::string> read_file(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(Error::from_errno(errno));
  return read_to_end(fd.get(), path, kNoSizeBound);
}

Result<std::string> read_file_utf8(const std::string& path) { return utf8_checked(read_file(path)); }

Result<UniqueFd> open_regular_file(const std::string& path, int flags, mode_t mode) {
  struct stat st {};
  return open_checked(AT_FDCWD, path, path, flags, mode, st);
}

Result<std::string> read_regular_file(const std::string& path, std::size_t max_bytes) {
  struct stat st {};
  auto fd = open_checked(AT_FDCWD, path, path, O_RDONLY, 0, st);
  if (!fd) return std::unexpected(std::move(fd.error()));
  if (static_cast<std::uintmax_t>(st.st_size) > max_bytes) return larger_than(path, max_bytes);
  return read_to_end(fd->get(), path, max_bytes);
}

Result<std::string> read_regular_file_utf8(const std::string& path, std::size_t max_bytes) {
  return utf8_checked(read_regular_file(path, max_bytes));
}

namespace {

Status write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Error::from_errno(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}

// The bytes on the disk before the rename makes them the file's: a crash or a full disk then
// leaves the old file or the new one, never the new name over a part. `cut`: what lies past them
// is cut off, for a file written over in place.
Status write_sync_and_close(UniqueFd fd, std::string_view bytes, bool cut = false) {
  auto written = write_all(fd.get(), bytes);
  if (written && cut && ::ftruncate(fd.get(), static_cast<off_t>(bytes.size())) != 0) {
    written = std::unexpected(Error::from_errno(errno));
  }
  if (written && ::fsync(fd.get()) != 0) written = std::unexpected(Error::from_errno(errno));
  if (written && ::close(fd.release()) != 0) return std::unexpected(Error::from_errno(errno));
  return written;
}

// A directory that takes no new name of ours (no write permission, an immutable directory, a
// sticky one around another user's file) may still hold a file the user may write.
bool directory_refuses(int err) { return err == EACCES || err == EPERM || err == EROFS; }

// Room for the first `length` bytes of the file, taken before the first old byte is written
// over, the file's length left as it is: a disk without that room fails here, and the old file
// stays whole. A file system that reserves nothing (ramfs, an older NFS) cannot make the room
// sure, so the rewrite is refused with `refused`, the error of the directory that took no
// temporary file, as it was before any rewrite in place.
Status reserve_room(int fd, std::size_t length, int refused) {
  if (length == 0) return {};
  while (::fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, static_cast<off_t>(length)) != 0) {
    const int err = errno;
    if (err == EINTR) continue;
    return std::unexpected(Error::from_errno(err == EOPNOTSUPP || err == ENOSYS ? refused : err));
  }
  return {};
}

// Copy-on-write file systems that Linux's own headers do not name.
constexpr std::uint32_t kBcachefsMagic = 0xca451a4e, kZfsMagic = 0x2fc12fc1;

// A copy-on-write file system (btrfs, bcachefs, ZFS) puts a byte written over in a new place, so
// overwriting needs new room, and room allocated over bytes already written reserves none: a
// nearly full disk takes the new document's head and fails on its tail. A file system that
// cannot be asked its kind is not sure either.
bool overwrites_need_new_room(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return true;
  const auto type = static_cast<std::uint32_t>(fs.f_type);
  return type == BTRFS_SUPER_MAGIC || type == kBcachefsMagic || type == kZfsMagic;
}

// What another user keeps in a sticky, world-writable folder (/tmp, /dev/shm), the folder's owner
// being a third: a link there, as the name ends at it or as one that name's links lead through, may
// have been planted to aim a write of ours at a file of our own; a file there may be kept to read
// what we write into it, or to lend its mode to the file that replaces it; a FIFO there to hold us
// until its reader comes. The kernel refuses to follow such a link where links are protected
// (fs.protected_symlinks), and the shell's `>` to open such a file, FIFO or anything else but a
// folder where those are (fs.protected_regular, fs.protected_fifos; a device always). Refused
// whether or not the machine protects them: the program follows the links itself and replaces a
// file by a rename, where the kernel's rule is never asked. The kernel follows a folder's links
// without it, and so does realpath.
bool kept_by_another_user(const struct stat& folder, const struct stat& entry) {
  constexpr mode_t shared = S_ISVTX | S_IWOTH;
  return (folder.st_mode & shared) == shared && entry.st_uid != ::geteuid() && entry.st_uid != folder.st_uid;
}

bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

// This process's descriptor folder, as the kernel names it once the links to it are resolved:
// /proc/<pid>/fd (/proc/self/fd, /dev/fd), or a thread's /proc/<pid>/task/<tid>/fd.
bool own_descriptor_folder(std::string_view folder) {
  const std::string own = fmt::format("/proc/{}/", ::getpid());
  if (!folder.starts_with(own)) return false;
  folder.remove_prefix(own.size());
  if (folder == "fd") return true;
  if (!folder.starts_with("task/") || !folder.ends_with("/fd")) return false;
  return all_digits(folder.substr(5, folder.size() - 8));
}

// The kernel's limit of symbolic links followed in one lookup.
constexpr int kMaxLinks = 40;

// Where a name leads once the links of its last part are followed, one at a time, the way an open
// of it follows them: the file there, or the descriptor of this process that names it.
struct Destination {
  std::string file;  // its folder resolved, its own name never a link but for the kernel's own
  std::optional<int> descriptor;
  // The folder that holds the file, opened as it was looked at, and the file's name in it: all
  // that is done to the file afterwards goes through them and follows no link, so a link put at the
  // name since it was looked at is never followed, and a name the file system takes is written
  // whatever the length of the folder's path. None for a kernel's own link in /proc, which only
  // reaches its file by being followed, and for a folder's name: those go by `file`.
  UniqueFd folder;
  std::string name;
  // What stood at the name when it was looked at (links followed only for the kernel's own), or
  // none when nothing did.
  std::optional<struct stat> found;

  int at() const { return folder ? folder.get() : AT_FDCWD; }
  const std::string& entry() const { return folder ? name : file; }
  int no_follow_open() const { return folder ? O_NOFOLLOW : 0; }
  int no_follow_look() const { return folder ? AT_SYMLINK_NOFOLLOW : 0; }
};

// The file that `file` names, looked at as an open of it follows it: nothing there is none.
Result<Destination> followed(std::string file) {
  Destination d{std::move(file), std::nullopt, {}, {}, std::nullopt};
  struct stat st {};
  if (::stat(d.file.c_str(), &st) == 0) {
    d.found = st;
  } else if (errno != ENOENT) {
    return std::unexpected(Error::from_errno(errno));
  }
  return d;
}

// Follows the links of the name `path` to what they name, so that the rename replaces that file
// and never a link (a user's link, or /dev/stdout), and a link that names nothing yet names the
// file to create, as the shell's `>` would. A link planted in a shared folder, or what the name
// ends at that another user keeps there (kept_by_another_user), fails with EACCES, and a loop, or
// more links than the kernel follows, with ELOOP, before anything is made, replaced or waited on.
// With `descriptors`, the first link to land in this process's descriptor folder (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N) names that descriptor, where following it further would name the
// file behind it; the kernel's own names have no leading zero. The links are counted for the
// last part alone, the folders' apart (realpath), and only up to the descriptor folder: so a
// chain of 39 links and /dev/stdout reaches the descriptor, where an open of it (the shell's `>`)
// fails, since the kernel counts every link of the lookup, /proc/self and the descriptor's own
// too, and follows at most 37 before /dev/stdout.
Result<Destination> destination(const std::string& path, bool descriptors) {
  std::string current = path;
  // The last link followed when it stood in /proc: the kernel's own links there (a descriptor, a
  // cwd) reach their file by themselves, whatever their text says ("pipe:[7]", "... (deleted)").
  std::optional<std::string> kernel_link;
  for (int links = 0;; ++links) {
    const std::size_t slash = current.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : current.substr(0, slash);
    std::string name = slash == std::string::npos ? current : current.substr(slash + 1);
    if (name.empty() || name == "." || name == "..") return followed(current);  // a folder's name
    std::unique_ptr<char, decltype(&::free)> real(::realpath(folder.c_str(), nullptr), &::free);
    if (!real) return std::unexpected(Error::from_errno(errno));
    const std::string_view real_folder(real.get());
    if (descriptors && own_descriptor_folder(real_folder) && all_digits(name) && (name == "0" || name[0] != '0')) {
      int fd = -1;
      auto [end, err] = std::from_chars(name.data(), name.data() + name.size(), fd);
      if (err == std::errc{} && end == name.data() + name.size()) return Destination{current, fd, {}, {}, std::nullopt};
    }
    UniqueFd folder_fd(::open(real.get(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    struct stat folder_st {};
    if (!folder_fd || ::fstat(folder_fd.get(), &folder_st) != 0) return std::unexpected(Error::from_errno(errno));
    std::string file = real_folder == "/" ? "/" + name : fmt::format("{}/{}", real_folder, name);
    struct stat st {};
    if (::fstatat(folder_fd.get(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
      const int err = errno;
      if (err != ENOENT) return std::unexpected(Error::from_errno(err));
      if (kernel_link) return followed(std::move(*kernel_link));
      // Nothing there yet.
      return Destination{std::move(file), std::nullopt, std::move(folder_fd), std::move(name), std::nullopt};
    }
    const bool link = S_ISLNK(st.st_mode);
    if (link && links == kMaxLinks) return std::unexpected(Error::from_errno(ELOOP));
    if (!S_ISDIR(st.st_mode) && kept_by_another_user(folder_st, st)) return std::unexpected(Error::from_errno(EACCES));
    if (!link) return Destination{std::move(file), std::nullopt, std::move(folder_fd), std::move(name), st};
    auto target = read_link_at(folder_fd.get(), name);
    if (!target) return std::unexpected(std::move(target.error()));
    struct statfs fs {};
    kernel_link.reset();
    if (::fstatfs(folder_fd.get(), &fs) == 0 && fs.f_type == PROC_SUPER_MAGIC) kernel_link = file;
    current = target->starts_with('/') ? *target : fmt::format("{}/{}", real_folder, *target);
  }
}

// The same rule for what an open found at the destination, which destination() had looked at
// before: another user may have put something at a name that was free then.
Status refuse_kept_by_another_user(const Destination& d, const struct stat& opened) {
  struct stat folder_st {};
  const int looked = d.folder ? ::fstat(d.folder.get(), &folder_st)
                              : ::stat(std::string(path_parent(d.file).value_or(".")).c_str(), &folder_st);
  if (looked != 0) return std::unexpected(Error::from_errno(errno));
  if (kept_by_another_user(folder_st, opened)) return std::unexpected(Error::from_errno(EACCES));
  return {};
}

// What an open of an existing file by the name the user gave asks the kernel, as the shell's `>`
// asks it: O_CREAT makes the kernel refuse a file, a FIFO or a device that another user keeps in
// a sticky, world-writable folder (/tmp) where the machine protects them (fs.protected_regular,
// fs.protected_fifos), so the bytes never go to a file such a user may have put there to read
// them. A file gone since it was looked at is made anew, with `mode`, as the shell would.
constexpr int kAsTheShellOpens = O_CREAT;

// The existing file rewritten through its own descriptor, which no reader sees whole at once: a
// crash part way may leave it cut. Opened without following a link or waiting, and written only
// once the descriptor shows a regular file, so a FIFO put there meanwhile is neither waited on nor
// written. `refused`: why the directory took no temporary file.
Status write_in_place(const Destination& d, const std::string& shown, std::string_view bytes, mode_t mode,
                      int refused) {
  struct stat st {};
  auto fd = open_checked(d.at(), d.entry(), shown, O_WRONLY | O_NOFOLLOW | kAsTheShellOpens, mode, st);
  if (!fd) return std::unexpected(std::move(fd.error()));
  if (auto kept = refuse_kept_by_another_user(d, st); !kept) return kept;
  // No room to be made sure of: refused as the directory refused the temporary file.
  if (overwrites_need_new_room(fd->get())) return std::unexpected(Error::from_errno(refused));
  if (auto room = reserve_room(fd->get(), bytes.size(), refused); !room) return room;
  return write_sync_and_close(std::move(*fd), bytes, true);
}

// The mode a file made with `mode` gets once the umask has taken its bits. Read from /proc, since
// umask() sets the mask as it reads it, and a file another thread makes meanwhile would meet the
// mask it was set to.
mode_t as_made(mode_t mode) {
  constexpr std::string_view field = "\nUmask:";
  const std::string status = read_file("/proc/self/status").value_or("");
  const std::size_t at = status.find_first_not_of(" \t", std::min(status.find(field), status.size()) + field.size());
  unsigned mask = 0;
  if (at < status.size() && std::from_chars(status.data() + at, status.data() + status.size(), mask, 8).ec == std::errc{}) {
    return mode & ~static_cast<mode_t>(mask) & 07777;
  }
  const mode_t mask_now = ::umask(077);  // a kernel that does not show it (before 4.7)
  ::umask(mask_now);
  return mode & ~mask_now & 07777;
}

// Who may read and write the file made to take the place of `old`, which a truncating open would
// have kept with its owner, group and mode; `fd` was made for the writer alone, and is given all of
// it before its first byte. Where the writer may give the new file away (root), it keeps all three,
// as the shell's `>` leaves them: a user's file written by root stays that user's, as private as it
// was. A file of the writer's own keeps its mode, and another user's that the writer may not give
// back becomes the writer's with no more than the old one's mode nor a new file's (made with `mode`).
// Either keeps its group where the writer may give it; where it may not, the members of the group
// it gets were only others to the old file, so its group's bits are cut to what others had, and a
// set-group-ID bit, which would lend that group, is dropped.
Status take_the_place_of(int fd, const struct stat& old, mode_t mode) {
  const mode_t old_mode = old.st_mode & 07777;
  auto set_mode = [fd](mode_t mode) { return ::fchmod(fd, mode) == 0 ? Status{} : std::unexpected(Error::from_errno(errno)); };
  if (::fchown(fd, old.st_uid, old.st_gid) == 0) return set_mode(old_mode);
  const bool own = old.st_uid == ::geteuid();
  mode_t kept = own ? old_mode : old_mode & as_made(mode) & 0777;
  // A file of the writer's own was not given its group just now either.
  if (own || ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    kept &= static_cast<mode_t>(~(S_IRWXG | S_ISGID)) | (old_mode & S_IRWXO) << 3;
  }
  return set_mode(kept);
}

// The temporary file's name beside `entry` (a name, or a path whose last part is one), this
// writer's own, so two writers never share one and the rename never crosses a file system: the
// file's own name with a suffix, or where that would pass the longest name the folder takes
// (`longest`), a short one of the program's own.
std::string temporary_name(std::string_view entry, std::size_t longest, std::uint64_t tag) {
  const std::size_t slash = entry.rfind('/');
  const std::string_view folder = slash == std::string_view::npos ? "" : entry.substr(0, slash + 1);
  const std::string_view name = entry.substr(folder.size());
  std::string temp = fmt::format("{}.{}-{:x}.tmp", name, ::getpid(), tag);
  if (temp.size() > longest) temp = fmt::format(".korvo-{}-{:x}.tmp", ::getpid(), tag);
  return fmt::format("{}{}", folder, temp);
}

// The tag of the next temporary name: counted, then, once a name was taken (left by a crash, or
// put there), drawn at random, so a name put there in advance takes it only by chance.
std::uint64_t next_tag(bool taken_before) {
  static std::atomic<std::uint64_t> counter{0};
  std::uint64_t tag = counter.fetch_add(1);
  if (taken_before && ::getrandom(&tag, sizeof tag, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof tag)) {
    tag ^= static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) << 16;
  }
  return tag;
}

// How many taken temporary names a write tries past before it gives up.
constexpr int kTemporaryNameTries = 64;

// A regular file, or none yet, at the destination (links resolved): a temporary file renamed over
// it, or the old file rewritten in place where the directory takes no temporary file. `as_opened`:
// an existing file is written only where the truncating open of the shell's `>` would write it,
// so one its mode keeps from the writer (0444, or another user's 0644) is refused as that open
// refuses it, where the rename alone would replace it; root writes it, as the shell's `>` does.
Status write_regular(const Destination& d, const std::string& shown, std::string_view bytes, mode_t mode,
                     bool as_opened) {
  const struct stat* old = d.found ? &*d.found : nullptr;
  const int at = d.at();
  const std::string& target = d.entry();
  if (as_opened && old != nullptr && ::faccessat(at, target.c_str(), W_OK, AT_EACCESS | d.no_follow_look()) != 0) {
    return std::unexpected(Error::from_errno(errno));
  }
  // A file of the writer's own that is rewritten in place but gone by then is made anew with
  // the mode it had; one of another user's with a new file's.
  const mode_t mode_in_place = old != nullptr && old->st_uid == ::geteuid() ? old->st_mode & 07777 : mode;
  struct statfs fs {};
  const std::size_t longest = d.folder && ::fstatfs(at, &fs) == 0 && fs.f_namelen > 0 ? fs.f_namelen : NAME_MAX;
  std::string temp;
  UniqueFd fd;
  // One that replaces a file is made for the writer alone, and opened to others only as the file
  // it replaces was, before its first byte: another user who opened it in between would keep a
  // descriptor that reads all that is written.
  const mode_t made = old != nullptr ? mode & S_IRWXU : mode;
  for (int tries = 0;; ++tries) {
    temp = temporary_name(target, longest, next_tag(tries > 0));
    fd = UniqueFd(::openat(at, temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, made));
    if (fd) break;
    const int err = errno;
    if (err == EEXIST && tries + 1 < kTemporaryNameTries) continue;
    if (old != nullptr && directory_refuses(err)) return write_in_place(d, shown, bytes, mode_in_place, err);
    return std::unexpected(Error::from_errno(err));
  }
  Status written = old != nullptr ? take_the_place_of(fd.get(), *old, mode) : Status{};
  if (written) written = write_sync_and_close(std::move(fd), bytes);
  if (written && ::renameat(at, temp.c_str(), at, target.c_str()) != 0) {
    const int err = errno;
    ::unlinkat(at, temp.c_str(), 0);
    // What another user put at the name since the look (a link, in /tmp) is refused as the look
    // refuses it, where the kernel's own refusal of the rename over it says something else.
    struct stat now {};
    if (d.folder && ::fstatat(at, target.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0) {
      if (auto kept = refuse_kept_by_another_user(d, now); !kept) return kept;
    }
    if (old != nullptr && directory_refuses(err)) return write_in_place(d, shown, bytes, mode_in_place, err);
    return std::unexpected(Error::from_errno(err));
  }
  if (!written) ::unlinkat(at, temp.c_str(), 0);
  return written;
}

// How often an output FIFO is looked at again while it has no reader: opening it for writing
// without waiting fails until one comes, and nothing can be polled for that moment.
constexpr std::chrono::milliseconds kReaderLookInterval{20};

// Opened without waiting, so neither a FIFO's missing reader nor a device holds the open past a
// termination request: a FIFO is opened again until its reader has come. Opened by the name
// destination() looked at without following a link there, as the look followed none.
Result<UniqueFd> open_stream(const Destination& d, const TerminationRequest* request, mode_t mode) {
  const int flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | kAsTheShellOpens | d.no_follow_open();
  while (true) {
    UniqueFd fd(::openat(d.at(), d.entry().c_str(), flags, mode));
    struct stat st {};
    if (fd) {
      if (::fstat(fd.get(), &st) != 0) return std::unexpected(Error::from_errno(errno));
      if (auto kept = refuse_kept_by_another_user(d, st); !kept) return std::unexpected(std::move(kept.error()));
      return fd;
    }
    const int err = errno;
    if (err == EINTR) continue;
    // A link put at the name since destination() looked there and found none: refused
    // unfollowed, as a planted link is.
    if (err == ELOOP && d.folder) return std::unexpected(Error::from_errno(EACCES));
    // Only a FIFO's ENXIO passes once a reader comes; a socket or a device without its driver
    // gives it for good.
    if (err != ENXIO || ::fstatat(d.at(), d.entry().c_str(), &st, d.no_follow_look()) != 0) {
      return std::unexpected(Error::from_errno(err));
    }
    if (S_ISLNK(st.st_mode)) return std::unexpected(Error::from_errno(EACCES));  // the same, met here
    if (!S_ISFIFO(st.st_mode)) return std::unexpected(Error::from_errno(err));
    if (auto kept = refuse_kept_by_another_user(d, st); !kept) return std::unexpected(std::move(kept.error()));
    if (wait_readable_or_terminated({}, request, kReaderLookInterval) == WaitWake::Terminated) {
      return termination_requested_here();
    }
  }
}

// How a stream takes bytes: written, or for a socket sent without waiting (a socket's own
// description may not be made to stop waiting for us alone, but each send may).
enum class StreamWrite { write, send_without_waiting };

// The bytes as the stream takes them: a full pipe or a stopped terminal is waited out, until a
// termination request.
Status write_stream(int fd, std::string_view bytes, const TerminationRequest* request,
                    StreamWrite how = StreamWrite::write) {
  while (!bytes.empty()) {
    ssize_t n = how == StreamWrite::write ? ::write(fd, bytes.data(), bytes.size())
                                          : ::send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (wait_ready_or_terminated(fd, POLLOUT, request, std::nullopt) == WaitWake::Terminated) {
        return termination_requested_here();
      }
      continue;
    }
    if (n < 0) return std::unexpected(Error::from_errno(errno));
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return {};
}


// Whether the held descriptor's open through /proc gives back the very stream it holds, to be
// written without waiting. A pipe or a FIFO does (the same pipe), and so does a terminal's own
// side, whose device names that one terminal. Other devices need not: each open of /dev/ptmx
// makes a new terminal, a BSD pseudo-terminal's master takes one open, /dev/tty and /dev/console
// stand for whichever terminal is theirs at the time, /dev/net/tun gives an interface not yet
// made, a sound or input device a client of its own. Asked of the descriptor, never by an open.
bool reopens_as_itself(int fd, const struct stat& st) {
  if (S_ISFIFO(st.st_mode)) return true;
  if (!S_ISCHR(st.st_mode)) return false;
  const unsigned device = major(st.st_rdev);
  if (device == TTYAUX_MAJOR || device == PTY_MASTER_MAJOR) return false;
  // A master opened through a devpts instance's own ptmx answers its terminal's number.
  unsigned number = 0;
  return ::isatty(fd) == 1 && ::ioctl(fd, TIOCGPTN, &number) != 0;
}

// The shell's redirection as it stands: appended where the shell appends, at its offset where it
// truncated, taken as it comes by a pipe or a terminal; left open for what the program prints
// after it. A descriptor that is not open is no file, as the kernel's open of its name says.
//
// A blocking write on a full pipe or a stopped terminal would hold the program past a caught
// termination request: the handler restarts the call. The descriptor's own description is shared
// with the shell and whoever else holds it, so it is not made non-blocking; a pipe, a FIFO or a
// terminal's own side is written through a description of its own that does not wait, opened
// through /proc, and a socket by sends that do not wait. A file's writes wait on no reader.
// Anything else (a pseudo-terminal's master, another device) and what /proc does not open again
// (a terminal the user may no longer open) is written through the descriptor itself, and its
// writes wait as the descriptor does.
Status write_held_descriptor(int fd, std::string_view bytes, const TerminationRequest* request) {
  if (::fcntl(fd, F_GETFD) < 0) return std::unexpected(Error::from_errno(ENOENT));
  // What the program printed to that stream before comes first.
  if (fd == ::fileno(stdout)) std::fflush(stdout);
  if (fd == ::fileno(stderr)) std::fflush(stderr);
  struct stat st {};
  const int status = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || status < 0) return std::unexpected(Error::from_errno(errno));
  const bool blocking = (status & O_NONBLOCK) == 0, writable = (status & O_ACCMODE) != O_RDONLY;
  if (blocking && S_ISSOCK(st.st_mode)) return write_stream(fd, bytes, request, StreamWrite::send_without_waiting);
  // A read end is not opened for writing: its write fails as the descriptor's own does.
  if (!blocking || !writable || !reopens_as_itself(fd, st)) return write_stream(fd, bytes, request);
  UniqueFd own(::open(fmt::format("/proc/self/fd/{}", fd).c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!own) {
    // A pipe whose reader has gone opens as no device; its write would have met the broken pipe.
    if (errno == ENXIO && S_ISFIFO(st.st_mode)) return std::unexpected(Error::from_errno(EPIPE));
    return write_stream(fd, bytes, request);
  }
  auto written = write_stream(own.get(), bytes, request);
  if (written && ::close(own.release()) != 0) return std::unexpected(Error::from_errno(errno));
  return written;
}

}  // namespace

Status write_file(const std::string& path, std::string_view bytes, mode_t mode) {
  auto named = destination(path, false);
  if (!named) return std::unexpected(std::move(named.error()));
  // Nothing here is opened for writing: a FIFO would hold the open until a reader came.
  if (named->found && !S_ISREG(named->found->st_mode)) return not_a_regular_file(path);
  return write_regular(*named, path, bytes, mode, false);
}

Status write_output_file(const std::string& path, std::string_view bytes, mode_t mode) {
  auto named = destination(path, true);
  if (!named) return std::unexpected(std::move(named.error()));
  if (named->descriptor) return write_held_descriptor(*named->descriptor, bytes, caught_termination_request());
  if (!named->found || S_ISREG(named->found->st_mode)) return write_regular(*named, path, bytes, mode, true);
  // A FIFO, a terminal or another device takes the bytes as they come: nothing to replace.
  const TerminationRequest* request = caught_termination_request();
  auto fd = open_stream(*named, request, mode);
  if (!fd) return std::unexpected(std::move(fd.error()));
  auto written = write_stream(fd->get(), bytes, request);
  if (written && ::close(fd->release()) != 0) return std::unexpected(Error::from_errno(errno));
  return written;
}

std::optional<int> output_descriptor(const std::string& path) {
  auto named = destination(path, true);
  return named ? named->descriptor : std::nullopt;
}

Result<std::string> read_input_file(const std::string& path, std::size_t max_bytes) {
  // Opened without waiting: a FIFO's open would wait for its writer, a serial line's for its
  // carrier. A directory opens and fails its read, a socket fails the open, as they always did.
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd) return std::unexpected(Error::from_errno(errno));
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(Error::from_errno(errno));
  if (S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) > max_bytes) return larger_than(path, max_bytes);
  // A FIFO, a pipe, a terminal or another device gives its bytes as they come, or never, and
  // perhaps without end (/dev/zero): counted as they come.
  return read_to_end(fd.get(), path, max_bytes, !S_ISREG(st.st_mode), caught_termination_request());
}

Status make_directories(std::string_view path, mode_t mode) {
  if (path.empty()) return {};
  std::string partial;
  partial.reserve(path.size());
  for (std::size_t i = 0; i <= path.size(); ++i) {
    if (i < path.size() && path[i] != '/') continue;
    partial.assign(path.substr(0, i));
    if (partial.empty() || partial.ends_with('/')) continue;
    if (::mkdir(partial.c_str(), mode) == 0) continue;
    int err = errno;
    struct stat st {};
    if (err == EEXIST && ::stat(partial.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
    if (err == EEXIST && i < path.size()) err = ENOTDIR;  // a file stands where a parent should be
    return std::unexpected(Error::from_errno(err));
  }
  return {};
}

namespace {

Status secure_runtime_dir(std::string_view path, bool missing_ok) {
  std::string name(path);  // the empty path fails here with the system's not-found error
  // O_PATH needs no read permission, so a directory its owner may only write to and search
  // (0300) is checked and kept like any other.
  UniqueFd fd(::open(name.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd) {
    int err = errno;
    if (err == ENOENT && missing_ok && !path.empty()) return {};
    if (err == ELOOP || err == ENOTDIR) {
      return fail(ErrorKind::AlreadyExists,
                  fmt::format("runtime dir {} is not a directory (symlinks are refused)", path));
    }
    return std::unexpected(Error::from_errno(err));
  }
  struct stat st {};
  if (::fstat(fd.get(), &st) != 0) return std::unexpected(Error::from_errno(errno));
  uid_t uid = ::getuid();
  if (st.st_uid != uid) {
    return fail(ErrorKind::PermissionDenied, fmt::format("runtime dir {} must be owned by uid {}", path, uid));
  }
  // fchmod refuses a descriptor opened with O_PATH; its /proc name reaches the very directory
  // checked above, never whatever stands at the path by now.
  if ((st.st_mode & 077) != 0 && ::chmod(fmt::format("/proc/self/fd/{}", fd.get()).c_str(), 0700) != 0) {
    return std::unexpected(Error::from_errno(errno));
  }
  return {};
}

}  // namespace

Status ensure_private_runtime_dir(std::string_view path) {
  // Something else standing at the final name is refused below with the check's own text.
  if (auto made = make_directories(path); !made && made.error().kind != ErrorKind::AlreadyExists) return made;
  return secure_runtime_dir(path, false);
}

Status check_existing_private_runtime_dir(std::string_view path) { return secure_runtime_dir(path, true); }

Result<std::string> read_link(const std::string& path) { return read_link_at(AT_FDCWD, path); }

Result<std::string> current_executable_path() { return read_link("/proc/self/exe"); }

}  // namespace korvo
