/*
 * Reads bytes from a Unix socket, together with any descriptors that travel with them, in one
 * call.
 */
#include "receive.hpp"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>

namespace korvo::host_vulkan::harness {

ssize_t ReceiveWithFds(int socket, std::span<std::byte> buffer, std::vector<int>& fds, int flags) {
  iovec iov{buffer.data(), buffer.size()};
  alignas(cmsghdr) char control[CMSG_SPACE(sizeof(int) * 4)];
  msghdr message{};
  message.msg_iov = &iov;
  message.msg_iovlen = 1;
  message.msg_control = control;
  message.msg_controllen = sizeof control;
  ssize_t n;
  do {
    // MSG_CMSG_CLOEXEC sets close-on-exec as the descriptors arrive, so no fork and exec can slip
    // in between.
    n = recvmsg(socket, &message, flags | MSG_CMSG_CLOEXEC);
  } while (n < 0 && errno == EINTR);
  if (n < 0) return n;
  for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
    if (c->cmsg_level != SOL_SOCKET || c->cmsg_type != SCM_RIGHTS) continue;
    // cmsg_len includes the header: on 64-bit Linux, 24 bytes less 16 of header give two
    // descriptors.
    for (std::size_t i = 0; i < (c->cmsg_len - CMSG_LEN(0)) / sizeof(int); ++i) {
      int fd;
      std::memcpy(&fd, CMSG_DATA(c) + i * sizeof(int), sizeof fd);
      fds.push_back(fd);
    }
  }
  return n;
}

}  // namespace korvo::host_vulkan::harness
