#pragma once

// Scratch space for tests: a temporary directory removed afterwards, files and scripts written
// into it, environment variables restored when the test ends, a socket nobody accepts on, a disk
// with no room left and the things that can stand where a program looks for a regular file.

#include <stdlib.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::testing {

namespace fs = std::filesystem;

struct TempDir {
  fs::path path;
  TempDir() {
    // Short names: socket paths must stay under the 108 bytes of a socket address.
    std::string pattern = "/tmp/korvo-t-XXXXXX";
    path = ::mkdtemp(pattern.data());
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ec;
    fs::permissions(path, fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(path, ec);
  }
  std::string str() const { return path.string(); }
  std::string operator/(std::string_view rest) const { return (path / rest).string(); }
};

inline void write_text(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << text;
}

// An executable file (a "#!" script, most often).
inline void write_script(const fs::path& p, std::string_view text) {
  write_text(p, text);
  fs::permissions(p, fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read);
}

// Something other than a regular file where a program keeps or reads a file of its own: a FIFO
// holds an open until its peer comes, /dev/zero never ends, /dev/null takes everything and gives
// nothing back, a socket does not open at all. `make` is false when it could not be made.
struct NotARegularFile {
  std::string_view kind;
  bool (*make)(const std::string& path);
  // Read to its end, it never ends: only for readers that keep nothing of what they read (a
  // digest), since one that keeps it all would fill the memory before its bound.
  bool endless = false;
};

inline bool make_bound_socket(const std::string& path) {
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (path.size() >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path.data(), path.size());
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  const bool bound = fd >= 0 && ::bind(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) == 0;
  if (fd >= 0) ::close(fd);  // the socket file stays, with nobody behind it
  return bound;
}

inline constexpr NotARegularFile kNotRegularFiles[] = {
    {"FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0600) == 0; }},
    {"link to /dev/null", [](const std::string& path) { return ::symlink("/dev/null", path.c_str()) == 0; }},
    {"link to /dev/zero", [](const std::string& path) { return ::symlink("/dev/zero", path.c_str()) == 0; }, true},
    {"socket", make_bound_socket},
};

// Sets or unsets variables for the life of the object, then puts the old values back.
class ScopedEnv {
 public:
  ScopedEnv() = default;
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;
  ~ScopedEnv() {
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->second) ::setenv(it->first.c_str(), it->second->c_str(), 1);
      else ::unsetenv(it->first.c_str());
    }
  }
  ScopedEnv& set(const std::string& name, const std::string& value) {
    save(name);
    ::setenv(name.c_str(), value.c_str(), 1);
    return *this;
  }
  ScopedEnv& unset(const std::string& name) {
    save(name);
    ::unsetenv(name.c_str());
    return *this;
  }

 private:
  void save(const std::string& name) {
    const char* old = ::getenv(name.c_str());
    saved_.emplace_back(name, old ? std::optional<std::string>(old) : std::nullopt);
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// A listening socket at `path` that never accepts, its queue already full: a connect to it waits
// until the one connecting gives up. The socket file is removed with the object.
class FullListener {
 public:
  explicit FullListener(std::string path) : path_(std::move(path)) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path_.data(), std::min(path_.size(), sizeof addr.sun_path - 1));
    ::unlink(path_.c_str());  // in place of a socket some daemon bound there
    listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listener_, 0) != 0) {
      return;
    }
    while (true) {  // until the queue takes no more
      int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
        full_ = errno == EAGAIN;
        ::close(fd);
        break;
      }
      queued_.push_back(fd);
    }
  }
  FullListener(const FullListener&) = delete;
  FullListener& operator=(const FullListener&) = delete;
  ~FullListener() {
    for (int fd : queued_) ::close(fd);
    if (listener_ >= 0) ::close(listener_);
    ::unlink(path_.c_str());
  }
  bool full() const { return full_; }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
  int listener_ = -1;
  std::vector<int> queued_;
  bool full_ = false;
};

// A small tmpfs mounted on a fresh directory, to be filled up once the test has put there what it
// needs: every write after fill() fails for want of room. Mounting takes root; mounted() is false
// without it. Unmounted with the object.
class FullDisk {
 public:
  FullDisk() { mounted_ = ::mount("tmpfs", dir_.path.c_str(), "tmpfs", 0, "size=64k,mode=0755") == 0; }
  FullDisk(const FullDisk&) = delete;
  FullDisk& operator=(const FullDisk&) = delete;
  ~FullDisk() {
    if (mounted_) ::umount2(dir_.path.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  std::string str() const { return dir_.str(); }
  std::string operator/(std::string_view rest) const { return dir_ / rest; }
  // Takes every block left; true when the disk is full.
  bool fill() const {
    const std::string filler = dir_ / ".filler";
    std::ofstream out(filler, std::ios::binary | std::ios::app);
    const std::string block(4096, 'f');
    while (out.write(block.data(), block.size()) && out.flush()) {
    }
    out.close();
    std::ofstream probe(dir_ / ".probe", std::ios::binary);
    probe << 'x';
    probe.flush();
    return !probe;
  }

 private:
  TempDir dir_;
  bool mounted_ = false;
};

}  // namespace korvo::testing
