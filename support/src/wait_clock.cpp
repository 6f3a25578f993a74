#include "korvo/support/wait_clock.hpp"

#include <poll.h>

#include <thread>

namespace korvo {

WaitClock WaitClock::system() {
  return {[] { return std::chrono::steady_clock::now(); },
          [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }, system_unix_ms,
          [](int fd, std::chrono::milliseconds d) {
            pollfd p{fd, POLLIN, 0};
            ::poll(&p, 1, static_cast<int>(d.count()));  // an interrupted wait only ends early
          }};
}

std::uint64_t WaitClock::system_unix_ms() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

}  // namespace korvo
