#include "backend/daemon_client.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "korvo/protocol/text_form.hpp"
#include "korvo/support/utf8.hpp"
#include "korvo/transport/daemon_client.hpp"

namespace korvo::runner {
namespace {

namespace p = protocol;

// The runner sends one request per connection, so one id serves every request; the system's
// texts of a failed connect stand as they are.
transport::ExchangeRules rules(std::chrono::milliseconds bound) {
  return {1, bound, nullptr, transport::daemon_reply_timed_out};
}

// The answer's value when it is the `Expected` variant, else "expected {name}, got {answer}".
template <class Expected>
Result<Expected> expect(Result<p::AdminResponsePayload> answer, std::string_view name) {
  return transport::expect_reply<Expected>(std::move(answer), [&](const p::AdminResponsePayload& other) {
    return Error(ErrorKind::InvalidData, fmt::format("expected {}, got {}", name, p::text_form(other)));
  });
}

}  // namespace

Result<std::string> runner_bootstrap_exchange(std::string_view bootstrap_socket, const RunnerBounds& bounds) {
  return transport::discover_admin_endpoint(bootstrap_socket, rules(bounds.query));
}

Result<p::AdminResponsePayload> runner_admin_exchange(std::string_view admin_socket, p::AdminRequestPayload payload,
                                                      std::chrono::milliseconds bound) {
  return transport::admin_exchange(admin_socket, std::move(payload), rules(bound));
}

Result<p::LaunchedRuntimeSummary> runner_admin_launch_app(std::string_view admin_socket, std::string_view package,
                                                          const std::optional<std::string>& activity, bool headless,
                                                          const RunnerBounds& bounds) {
  p::request::LaunchApp launch;
  launch.package_name = std::string(package);
  launch.activity_name = activity;
  launch.headless = headless;
  auto launched = expect<p::response::LaunchedRuntime>(
      runner_admin_exchange(admin_socket, std::move(launch), bounds.work), "LaunchedRuntime");
  if (!launched) return std::unexpected(std::move(launched.error()));
  return std::move(launched->value);
}

Result<p::AppSummary> runner_admin_install_app(std::string_view admin_socket, std::string_view apk_path,
                                               const RunnerBounds& bounds) {
  auto installed = expect<p::response::InstalledApp>(
      runner_admin_exchange(admin_socket, p::request::InstallApp{utf8_lossy(apk_path)}, bounds.work), "InstalledApp");
  if (!installed) return std::unexpected(std::move(installed.error()));
  return std::move(installed->value);
}

Result<std::vector<p::ExtensionEntry>> runner_admin_list_extensions(std::string_view admin_socket,
                                                                    const RunnerBounds& bounds) {
  auto listed = expect<p::response::Extensions>(
      runner_admin_exchange(admin_socket, p::request::ListExtensions{}, bounds.query), "Extensions");
  if (!listed) return std::unexpected(std::move(listed.error()));
  return std::move(listed->value);
}

Result<std::vector<p::AppSummary>> runner_admin_list_installed_apps(std::string_view admin_socket,
                                                                    const RunnerBounds& bounds) {
  auto listed = expect<p::response::InstalledApps>(
      runner_admin_exchange(admin_socket, p::request::ListInstalledApps{}, bounds.query), "InstalledApps");
  if (!listed) return std::unexpected(std::move(listed.error()));
  return std::move(listed->value);
}

Status runner_admin_wait_for_first_frame(std::string_view admin_socket, std::string_view display_session_id,
                                         std::uint64_t timeout_ms, const RunnerBounds& bounds) {
  // Past a day is beyond any first frame; the cap keeps the sum in range.
  const auto daemon_wait = std::chrono::milliseconds(std::min<std::uint64_t>(timeout_ms, 86'400'000));
  auto acked = expect<p::response::Ack>(
      runner_admin_exchange(admin_socket, p::request::WaitForFirstFrame{std::string(display_session_id), timeout_ms},
                            daemon_wait + bounds.query),
      "Ack");
  if (!acked) return std::unexpected(std::move(acked.error()));
  return {};
}

Result<UniqueFd> runner_open_shell_events(std::string_view admin_socket, const RunnerBounds& bounds) {
  const transport::ExchangeRules subscribe = rules(bounds.query);
  auto fd = transport::connect_daemon_socket(admin_socket, subscribe);
  if (!fd) return std::unexpected(std::move(fd.error()));
  auto reply = transport::exchange_on(fd->get(), admin_socket,
                                      p::message::AdminRequest{{subscribe.request_id, p::request::SubscribeShellEvents{}}},
                                      subscribe);
  if (!reply) return std::unexpected(std::move(reply.error()));
  auto acked = expect<p::response::Ack>(transport::admin_response_into_result(std::move(*reply)), "Ack");
  if (!acked) return std::unexpected(std::move(acked.error()));
  return std::move(*fd);
}

}  // namespace korvo::runner
