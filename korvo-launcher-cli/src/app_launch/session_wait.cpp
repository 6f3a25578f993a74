/*
 * Follows a launched display session by polling the daemon's list of running apps. Each answer is
 * classified as alive, pending or gone, and the loop ends on a gone session, on too many failed
 * polls in a row, or on the termination flag, which it answers with StopSession. The signal
 * handlers only set that flag, so every request to the daemon is made from the loop's own thread
 * of control.
 */
#include "app_launch/session_wait.hpp"

#include <signal.h>

#include <algorithm>

#include <fmt/format.h>

#include "execute/answer.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/termination.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;

// Pending means that the session has entries but none of them names a launcher package yet.
enum class SessionState { Alive, Pending, Gone };

SessionState classify(const std::vector<p::RunningAppSummary>& running, const SessionWait& wait) {
  if (wait.package_name) {
    bool alive = std::ranges::any_of(running, [&](const p::RunningAppSummary& app) {
      // An entry without a display session id still counts as the followed package; one with a
      // different id does not.
      return app.package_name == *wait.package_name &&
             (!app.display_session_id || *app.display_session_id == wait.display_session_id);
    });
    return alive ? SessionState::Alive : SessionState::Gone;
  }
  bool matched = false;
  for (const p::RunningAppSummary& app : running) {
    // An entry without a session id is unequal to the wanted one and is skipped, stricter than the
    // package case above.
    if (app.display_session_id != wait.display_session_id) continue;
    if (app.launcher_package_name) return SessionState::Alive;
    matched = true;
  }
  return matched ? SessionState::Pending : SessionState::Gone;
}

bool terminating(const SessionWait& wait) { return wait.termination != nullptr && wait.termination->load(); }

// Failure is only printed; the wait goes on, as polling does not depend on the registration.
void register_waiter(const SessionWait& wait) {
  auto reply =
      transport::send_admin_request(wait.admin_socket, p::request::RegisterSessionWaiter{wait.display_session_id});
  if (!reply) {
    print("session waiter not registered: {}\n", shown(reply.error().text));
  } else if (!reply->holds_alternative<p::response::Ack>()) {
    print("session waiter not registered: {}\n", p::text_form(*reply));
  }
  flush_stdout();
}

// The reply is dropped and success returned, so a wait ended by a signal is not an error.
Status stop_session(const SessionWait& wait) {
  (void)transport::send_admin_request(wait.admin_socket, p::request::StopSession{wait.display_session_id});
  return {};
}

}  // namespace

Result<const std::atomic<bool>*> install_termination_signal_handlers() {
  for (int sig : {SIGTERM, SIGINT}) {
    if (auto caught = catch_termination_signal(sig); !caught) {
      return fail(fmt::format("failed to install signal handler: {}", caught.error().text));
    }
  }
  return &process_termination_request().flag();
}

Status wait_for_app_session(const SessionWait& wait, const WaitClock& clock) {
  if (terminating(wait)) return stop_session(wait);
  register_waiter(wait);
  // Checked again because a signal may have arrived during the registration request.
  if (terminating(wait)) return stop_session(wait);
  // Matters only when following a session, as a package is never Pending. Pending, Alive, Pending
  // ends at the third poll: the launcher package was there and has left. Pending before the first
  // Alive keeps waiting.
  bool seen = wait.package_name.has_value();
  int failures = 0;
  while (true) {
    auto reply = transport::send_admin_request(wait.admin_socket, p::request::ListRunningApps{});
    const auto* running = reply ? reply->get_if<p::response::RunningApps>() : nullptr;
    if (running != nullptr) {
      // Only failures in a row count, so one good answer restores the full tolerance.
      failures = 0;
      switch (classify(running->value, wait)) {
        case SessionState::Gone: return {};
        case SessionState::Alive: seen = true; break;
        case SessionState::Pending:
          if (seen) return {};
          break;
      }
    } else if (++failures > session_poll_failures_tolerated) {
      std::string last = reply ? unexpected_payload_error(*reply).text : reply.error().text;
      return fail(fmt::format("launcher daemon stopped answering while waiting for display session {}: {}",
                              wait.display_session_id, last));
    }
    clock.pause(wait.poll_interval);  // a caught signal cuts it short
    if (terminating(wait)) return stop_session(wait);
  }
}

}  // namespace korvo::cli
