/*
 * Replaces the held descriptor, closing the old one unless both are the same number.
 */
#include "korvo/support/unique_fd.hpp"

#include <unistd.h>

namespace korvo {

void UniqueFd::reset(int fd) {
  if (fd_ >= 0 && fd_ != fd) ::close(fd_);
  fd_ = fd;
}

}  // namespace korvo
