#pragma once

#include <sys/types.h>

#include <cstddef>
#include <span>
#include <vector>

namespace korvo::host_vulkan::harness {

// One recvmsg into `buffer` (repeated on EINTR); descriptors passed with SCM_RIGHTS are appended to
// `fds`, owned by the caller. The byte count, 0 at end of stream, negative on error.
ssize_t ReceiveWithFds(int socket, std::span<std::byte> buffer, std::vector<int>& fds, int flags = 0);

}  // namespace korvo::host_vulkan::harness
