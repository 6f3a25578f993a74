#include "file_text.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "korvo/support/unique_fd.hpp"
#include "utf8.hpp"

namespace korvo::manifest::detail {

Result<std::string> read_file(const std::string& path) {
  UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd) return std::unexpected(Error::from_errno(errno));
  std::string out;
  char buf[4096];
  while (true) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::unexpected(Error::from_errno(errno));
    if (n == 0) return out;
    out.append(buf, static_cast<std::size_t>(n));
  }
}

Result<std::string> read_file_utf8(const std::string& path) {
  auto text = read_file(path);
  if (text && !utf8_valid(*text)) {
    return fail(ErrorKind::InvalidData, "stream did not contain valid UTF-8");
  }
  return text;
}

}  // namespace korvo::manifest::detail
