/*
 * Supplies the real clock: steady time for measuring, system time for Unix milliseconds, and a
 * pause that a caught termination request cuts short.
 */
#include "korvo/support/wait_clock.hpp"

#include <thread>

#include "korvo/support/termination.hpp"

namespace korvo {

WaitClock WaitClock::system() {
  return {[] { return std::chrono::steady_clock::now(); },
          [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }, system_unix_ms,
          [](int fd, std::chrono::milliseconds d) {
            const int fds[] = {fd};
            (void)wait_readable_or_terminated(fds, caught_termination_request(), d);
          }};
}

void WaitClock::pause(std::chrono::milliseconds d) const {
  if (wait_readable) {
    // No descriptor is waited for here, hence -1; a clock without wait_readable falls back to its
    // plain sleep.
    wait_readable(-1, d);
  } else {
    sleep(d);
  }
}

std::uint64_t WaitClock::system_unix_ms() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count());
}

}  // namespace korvo
