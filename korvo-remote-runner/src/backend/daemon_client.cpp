#include "backend/daemon_client.hpp"

#include <fmt/format.h>

#include "korvo/protocol/text_form.hpp"
#include "korvo/support/utf8.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "korvo/transport/unix_socket.hpp"

namespace korvo::runner {
namespace {

namespace p = protocol;

// The runner sends one request per connection, so one id serves every request.
constexpr std::uint64_t kRequestId = 1;

Result<p::ProtocolMessage> exchange_once(std::string_view socket, const p::ProtocolMessage& request) {
  auto fd = transport::connect_unix_stream(socket);
  if (!fd) return std::unexpected(std::move(fd.error()));
  return transport::exchange(fd->get(), request);
}

// The answer's value when it is the `Expected` variant, else "expected {name}, got {answer}".
template <class Expected>
Result<Expected> expect(Result<p::AdminResponsePayload> answer, std::string_view name) {
  if (!answer) return std::unexpected(std::move(answer.error()));
  if (auto* value = answer->get_if<Expected>()) return std::move(*value);
  return fail(ErrorKind::InvalidData, fmt::format("expected {}, got {}", name, p::text_form(*answer)));
}

}  // namespace

Result<std::string> runner_bootstrap_exchange(std::string_view bootstrap_socket) {
  auto reply = exchange_once(bootstrap_socket,
                             p::message::BootstrapRequest{{kRequestId, p::bootstrap_request::GetEndpointDiscovery{}}});
  if (!reply) return std::unexpected(std::move(reply.error()));
  auto payload = transport::bootstrap_response_into_result(std::move(*reply));
  if (!payload) return std::unexpected(std::move(payload.error()));
  return transport::admin_endpoint_from_payload(std::move(*payload));
}

Result<p::AdminResponsePayload> runner_admin_exchange(std::string_view admin_socket, p::AdminRequestPayload payload) {
  auto reply = exchange_once(admin_socket, p::message::AdminRequest{{kRequestId, std::move(payload)}});
  if (!reply) return std::unexpected(std::move(reply.error()));
  return transport::admin_response_into_result(std::move(*reply));
}

Result<p::LaunchedRuntimeSummary> runner_admin_launch_app(std::string_view admin_socket, std::string_view package,
                                                          const std::optional<std::string>& activity, bool headless) {
  p::request::LaunchApp launch;
  launch.package_name = std::string(package);
  launch.activity_name = activity;
  launch.headless = headless;
  auto launched = expect<p::response::LaunchedRuntime>(runner_admin_exchange(admin_socket, std::move(launch)),
                                                       "LaunchedRuntime");
  if (!launched) return std::unexpected(std::move(launched.error()));
  return std::move(launched->value);
}

Result<p::AppSummary> runner_admin_install_app(std::string_view admin_socket, std::string_view apk_path) {
  auto installed = expect<p::response::InstalledApp>(
      runner_admin_exchange(admin_socket, p::request::InstallApp{utf8_lossy(apk_path)}), "InstalledApp");
  if (!installed) return std::unexpected(std::move(installed.error()));
  return std::move(installed->value);
}

Result<std::vector<p::ExtensionEntry>> runner_admin_list_extensions(std::string_view admin_socket) {
  auto listed = expect<p::response::Extensions>(runner_admin_exchange(admin_socket, p::request::ListExtensions{}),
                                                "Extensions");
  if (!listed) return std::unexpected(std::move(listed.error()));
  return std::move(listed->value);
}

Result<std::vector<p::AppSummary>> runner_admin_list_installed_apps(std::string_view admin_socket) {
  auto listed = expect<p::response::InstalledApps>(
      runner_admin_exchange(admin_socket, p::request::ListInstalledApps{}), "InstalledApps");
  if (!listed) return std::unexpected(std::move(listed.error()));
  return std::move(listed->value);
}

Status runner_admin_wait_for_first_frame(std::string_view admin_socket, std::string_view display_session_id,
                                         std::uint64_t timeout_ms) {
  auto acked = expect<p::response::Ack>(
      runner_admin_exchange(admin_socket, p::request::WaitForFirstFrame{std::string(display_session_id), timeout_ms}),
      "Ack");
  if (!acked) return std::unexpected(std::move(acked.error()));
  return {};
}

}  // namespace korvo::runner
