#include "shell_events.hpp"

#include <algorithm>
#include <future>
#include <memory>
#include <thread>

#include <fmt/format.h>

#include "admin_client.hpp"
#include "app_workers.hpp"
#include "gamescope.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/log.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "run_marks.hpp"
#include "store_extension_pages.hpp"
#include "ui_thread.hpp"
#include "workers.hpp"

namespace korvo::launcher {

namespace n = protocol::notification;

void read_shell_event_stream(ShellEventStream& stream, const WaitClock& clock) {
  std::chrono::milliseconds pause = shell_event_retry_pause;
  while (true) {
    auto subscribed = stream.subscribe();
    if (!subscribed) {
      log::line("backend gone; closing the launcher UI");
      ui_thread::post_quit();
      return;
    }
    const auto opened = clock.now();
    // Written before the reader goes on, so a refusal is never silent.
    if (*subscribed) log::info("shell event subscription refused: {}", **subscribed);
    Status read;
    while ((read = stream.next())) {
    }
    // This one line carries the shell's prefix, not the program's; the same ending again is
    // counted by the log rather than written again.
    log::unprefixed_line(fmt::format("korvo-launcher-ui: shell event stream ended: {}", read.error().text));
    if (clock.now() - opened >= shell_event_retry_cap) pause = shell_event_retry_pause;
    clock.sleep(pause);
    pause = std::min(pause * 2, shell_event_retry_cap);
    stream.close();
  }
}

namespace {

// How long the raise waits for the UI thread to have shown the window before it activates.
constexpr auto raise_shown_bound = std::chrono::seconds(2);

void raise_launcher(LauncherAppState& state, const WeakWindow& weak, const std::string& token) {
  // Under gamescope showing the window gives it a new surface: the activation waits for it, so
  // it names the surface the user sees. A closure dropped unrun ends the wait at once.
  auto shown = std::make_shared<std::promise<void>>();
  std::future<void> done = shown->get_future();
  if (ui_thread::post([weak, shown] {
        ui_apply_gamescope_visibility(weak, LauncherVisibility::Show);
        shown->set_value();
      })) {
    shown.reset();
    done.wait_for(raise_shown_bound);
  }
  const bool usable = state.activator.with([&](std::shared_ptr<WindowActivator>& activator) {
    if (!activator) {
      log::line("launcher raise skipped: no Wayland activator");
      return;
    }
    if (auto raised = activator->activate(token); !raised) log::info("launcher raise failed: {}", raised.error().text);
  });
  if (!usable) log::line("launcher raise skipped: activator mutex poisoned");
}

// A finished install changes the page's list and may have brought new apps.
void relist_after_install(const SharedState& state, const WeakWindow& weak,
                          Status (*spawn_list)(const SharedState&, const WeakWindow&)) {
  Status started = spawn_list(state, weak);
  if (started) started = spawn_refresh_apps_worker(state, weak);
  if (!started) log::line(started.error().text);
}

}  // namespace

void apply_shell_notification(const SharedState& shared, const WeakWindow& weak,
                              const protocol::AdminNotificationPayload& payload) {
  LauncherAppState& state = *shared;
  if (const auto* exited = payload.get_if<n::RuntimeExited>()) {
    launch_marks_apply_notification(state, payload);
    state.stopping_packages.with([&](std::set<std::string>& stopping) { stopping.erase(exited->package_name); });
    running_apps_remove_session(state, exited->package_name, exited->display_session_id);
    publish_app_grid(shared, weak);
  } else if (const auto* stopping = payload.get_if<n::RuntimeStopping>()) {
    launch_marks_apply_notification(state, payload);
    state.stopping_packages.with([&](std::set<std::string>& packages) { packages.insert(stopping->package_name); });
    publish_app_grid(shared, weak);
  } else if (const auto* front = payload.get_if<n::ForegroundPresentationChanged>()) {
    launch_marks_apply_notification(state, payload);
    state.foreground_package.set(front->package_name);
    publish_app_grid(shared, weak);
  } else if (const auto* raise = payload.get_if<n::RaiseLauncherWithToken>()) {
    // The launcher in front means no app is.
    state.foreground_package.set(std::nullopt);
    publish_app_grid(shared, weak);
    raise_launcher(state, weak, raise->token);
  } else if (const auto* store = payload.get_if<n::AppStoreInstallProgress>()) {
    const bool done = apply_app_store_install_progress(state, *store);
    publish_app_stores_page(state, weak);
    if (done) relist_after_install(shared, weak, spawn_list_app_stores_worker);
  } else if (const auto* extension = payload.get_if<n::ExtensionInstallProgress>()) {
    apply_extension_notification(state, weak, *extension);
    const bool done = apply_extension_install_progress(state, *extension);
    publish_extensions_page(state, weak);
    if (done) relist_after_install(shared, weak, spawn_list_extensions_worker);
  }
  // Every other notification leaves the launcher as it is.
}

DaemonShellEventStream::DaemonShellEventStream(SharedState state, WeakWindow weak)
    : state_(std::move(state)), weak_(std::move(weak)) {}

Result<std::optional<std::string>> DaemonShellEventStream::subscribe() {
  auto subscription = subscribe_shell_events(state_->admin_socket_path);
  if (!subscription) return std::unexpected(std::move(subscription.error()));
  connection_ = std::move(subscription->connection);
  return std::move(subscription->refusal);
}

Status DaemonShellEventStream::next() {
  auto message = transport::read_frame(connection_.get());
  if (!message) return std::unexpected(std::move(message.error()));
  const auto* pushed = std::get_if<protocol::message::AdminNotification>(&*message);
  if (pushed == nullptr)
    return fail(ErrorKind::InvalidData,
                fmt::format("unexpected shell event message: {}", protocol::text_form(*message)));
  apply_shell_notification(state_, weak_, pushed->value.payload);
  return {};
}

void DaemonShellEventStream::close() { connection_.reset(); }

Status start_shell_event_reader(const SharedState& state, const WeakWindow& weak) {
  return start_worker([state, weak] {
    DaemonShellEventStream stream(state, weak);
    read_shell_event_stream(stream, WaitClock::system());
  });
}

}  // namespace korvo::launcher
