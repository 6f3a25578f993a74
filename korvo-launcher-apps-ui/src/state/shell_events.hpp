#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

#include "app_state.hpp"
#include "korvo/protocol/notifications.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/wait_clock.hpp"
#include "launcher_window.hpp"

namespace korvo::launcher {

// The pause before subscribing again after a broken stream: it doubles after each stream that
// broke sooner than the cap after it was opened, up to the cap, so a stream that breaks as soon
// as it opens is asked for again less and less often; a stream that lasted starts it over.
inline constexpr std::chrono::milliseconds shell_event_retry_pause{500};
inline constexpr std::chrono::milliseconds shell_event_retry_cap{30'000};

// The daemon's shell-event stream as the reader drives it: one subscription at a time.
class ShellEventStream {
 public:
  virtual ~ShellEventStream() = default;
  // Opens a new subscription. A daemon that refused it with an Error reply still leaves the
  // connection open: its message is returned, for the reader to write.
  virtual Result<std::optional<std::string>> subscribe() = 0;
  // Reads the next pushed message and applies it; an error ends this subscription's stream.
  virtual Status next() = 0;
  // Closes the current subscription.
  virtual void close() = 0;
};

// The body of the shell-event reader thread: follows the stream for the life of the launcher,
// subscribing again after each broken stream (after the pause), until a subscription fails.
// Then the daemon is gone: the UI event loop is asked to quit and the reader ends.
void read_shell_event_stream(ShellEventStream& stream, const WaitClock& clock);

// Applies one pushed notification to the shared state: the app grid follows runtimes that stop,
// exit or come to the front, and a raise brings the window up. One lock at a time, none held
// while posting.
void apply_shell_notification(const SharedState& state, const WeakWindow& weak,
                              const protocol::AdminNotificationPayload& payload);

// The stream on the daemon's admin socket, applying what it reads to the state.
class DaemonShellEventStream : public ShellEventStream {
 public:
  DaemonShellEventStream(SharedState state, WeakWindow weak);
  Result<std::optional<std::string>> subscribe() override;
  Status next() override;
  void close() override;

 private:
  SharedState state_;
  WeakWindow weak_;
  UniqueFd connection_;
};

// Starts the reader on its own detached thread, for the life of the process.
Status start_shell_event_reader(const SharedState& state, const WeakWindow& weak);

}  // namespace korvo::launcher
