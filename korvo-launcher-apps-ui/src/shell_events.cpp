#include "shell_events.hpp"

#include <fmt/format.h>

#include "korvo/support/log.hpp"
#include "ui_thread.hpp"

namespace korvo::launcher {

void read_shell_event_stream(ShellEventStream& stream,
                             const std::function<void(std::chrono::milliseconds)>& pause) {
  while (true) {
    auto subscribed = stream.subscribe();
    if (!subscribed) {
      log::line("backend gone; closing the launcher UI");
      ui_thread::post_quit();
      return;
    }
    // Written before the reader goes on, so a refusal is never silent.
    if (*subscribed) log::info("shell event subscription refused: {}", **subscribed);
    Status read;
    while ((read = stream.next())) {
    }
    // This one line carries the shell's prefix, not the program's.
    log::write_stderr(fmt::format("korvo-launcher-ui: shell event stream ended: {}\n", read.error().text));
    pause(shell_event_retry_pause);
    stream.close();
  }
}

}  // namespace korvo::launcher
