#include "korvo/support/wait_clock.hpp"

#include <thread>

namespace korvo {

WaitClock WaitClock::system() {
  return {[] { return std::chrono::steady_clock::now(); },
          [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); }};
}

}  // namespace korvo
