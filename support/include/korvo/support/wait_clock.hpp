#pragma once

#include <chrono>
#include <functional>

namespace korvo {

// Time as the waits see it; tests replace it so that a time-out passes at once.
struct WaitClock {
  std::function<std::chrono::steady_clock::time_point()> now;
  std::function<void(std::chrono::milliseconds)> sleep;
  static WaitClock system();
};

}  // namespace korvo
