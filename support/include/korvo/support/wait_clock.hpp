#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

namespace korvo {

// Time as the waits see it; tests replace it so that a time-out passes at once and a record of
// when things happened has known instants.
struct WaitClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
  // Wall-clock milliseconds since the Unix epoch.
  std::function<std::uint64_t()> unix_ms = system_unix_ms;
  // Waits at most the time for the descriptor (none: -1) to turn readable; the system clock's
  // also ends once the process's termination request is raised (a caught signal), at whatever
  // moment it lands. A clock without it (a test's) makes the waiter sleep the time instead.
  std::function<void(int fd, std::chrono::milliseconds)> wait_readable;
  // Sleeps the time, cut short by the termination request where wait_readable is.
  void pause(std::chrono::milliseconds d) const;
  static WaitClock system();
  static std::uint64_t system_unix_ms();
};

}  // namespace korvo
