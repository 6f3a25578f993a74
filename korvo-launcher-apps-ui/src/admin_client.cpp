/*
 * Carries requests to the launcher daemon over Unix sockets and turns the replies into typed
 * results or error text. Each request opens a connection of its own, and bounded_exchange drops it
 * once the reply is read; subscribe_shell_events instead hands its connection to the caller, for
 * the notifications that follow. fetch_app_lists and request_stack_shutdown build on
 * admin_round_trip, with expect_payload checking that the answer is of the kind asked for.
 * Failures come back as values, so a caller must test each result before using it.
 */
#include "admin_client.hpp"

#include <unordered_set>

#include <fmt/format.h>

#include "korvo/protocol/text_form.hpp"
#include "korvo/support/utf8.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "korvo/transport/unix_socket.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;

// The system's "Resource temporarily unavailable" says nothing to a user who waited.
Error reply_error(Error error, std::chrono::milliseconds timeout) {
  if (error.kind != ErrorKind::TimedOut) return error;
  return Error(ErrorKind::TimedOut,
               fmt::format("the launcher daemon did not answer within {} ms", timeout.count()));
}

// Connects (the system's error text alone on failure) with every reply read bounded.
Result<UniqueFd> connect_bounded(std::string_view socket, std::chrono::milliseconds timeout) {
  // The bound is set once connected, so it covers the reads and not the connect itself.
  auto fd = transport::connect_unix_stream(socket);
  if (!fd) return std::unexpected(std::move(fd.error()));
  if (auto bounded = transport::set_receive_timeout(fd->get(), timeout); !bounded) return std::unexpected(bounded.error());
  return fd;
}

Result<p::ProtocolMessage> bounded_exchange(std::string_view socket, const p::ProtocolMessage& request,
                                            std::chrono::milliseconds timeout) {
  auto fd = connect_bounded(socket, timeout);
  if (!fd) return std::unexpected(std::move(fd.error()));
  auto reply = transport::exchange(fd->get(), request);
  // Only the exchange goes through reply_error: a connect failure keeps its own text, while a
  // timeout here is reworded with the limit.
  if (!reply) return std::unexpected(reply_error(std::move(reply.error()), timeout));
  return reply;
}

template <class Expected>
Result<Expected> expect_payload(Result<p::AdminResponsePayload> reply, std::string_view what) {
  // A failed round trip leaves with its own error first, so that only an answer of the wrong kind
  // is reported as an unexpected payload.
  if (!reply) return std::unexpected(std::move(reply.error()));
  auto answer = expect_admin_answer<Expected>(std::move(reply));
  if (!answer)
    return fail(ErrorKind::InvalidData, fmt::format("unexpected admin payload for {}: {}", what, answer.error().text));
  return std::move(*answer);
}

bool blank(std::string_view text) { return trim_unicode_whitespace(text).empty(); }

}  // namespace

Result<std::string> bootstrap_get_admin_endpoint(std::string_view bootstrap_socket,
                                                 std::chrono::milliseconds timeout) {
  static const p::ProtocolMessage discovery =
      p::message::BootstrapRequest{{bootstrap_request_id, p::bootstrap_request::GetEndpointDiscovery{}}};
  auto reply = bounded_exchange(bootstrap_socket, discovery, timeout);
  if (!reply) return std::unexpected(std::move(reply.error()));
  auto payload = transport::bootstrap_response_into_result(std::move(*reply));
  if (!payload) return std::unexpected(std::move(payload.error()));
  return transport::admin_endpoint_from_payload(std::move(*payload));
}

Result<p::AdminResponsePayload> admin_round_trip(std::string_view admin_socket, p::AdminRequestPayload payload,
                                                 std::chrono::milliseconds timeout) {
  auto reply = bounded_exchange(admin_socket, p::message::AdminRequest{{admin_request_id, std::move(payload)}}, timeout);
  if (!reply) return std::unexpected(std::move(reply.error()));
  return transport::admin_response_into_result(std::move(*reply));
}

Result<p::AdminResponsePayload> admin_round_trip_keeping_errors(std::string_view admin_socket,
                                                                p::AdminRequestPayload payload,
                                                                std::chrono::milliseconds timeout) {
  auto reply = bounded_exchange(admin_socket, p::message::AdminRequest{{admin_request_id, std::move(payload)}}, timeout);
  if (!reply) return std::unexpected(std::move(reply.error()));
  // An admin response is handed over as it came, a p::response::Error included, so the caller can
  // tell a refusal from a failed exchange. Only other message kinds go on to
  // admin_response_into_result.
  if (auto* response = std::get_if<p::message::AdminResponse>(&*reply)) return std::move(response->value.payload);
  return transport::admin_response_into_result(std::move(*reply));
}

Result<ShellEventSubscription> subscribe_shell_events(std::string_view admin_socket,
                                                      std::chrono::milliseconds timeout) {
  static const p::ProtocolMessage subscription =
      p::message::AdminRequest{{subscription_request_id, p::request::SubscribeShellEvents{}}};
  auto fd = connect_bounded(admin_socket, timeout);
  if (!fd) return std::unexpected(std::move(fd.error()));
  // The subscription's first answer is still read under the timeout; the bound is lifted only
  // after it, or a quiet stream would fail with a timeout.
  auto first = transport::exchange(fd->get(), subscription);
  if (!first) return std::unexpected(reply_error(std::move(first.error()), timeout));
  // Notifications come when they come: the stream's reads wait without bound.
  if (auto unbounded = transport::set_receive_timeout(fd->get(), std::chrono::milliseconds(0)); !unbounded)
    return std::unexpected(unbounded.error());

  ShellEventSubscription out{std::move(*fd), std::nullopt};
  if (auto* response = std::get_if<p::message::AdminResponse>(&*first)) {
    // A refusal is not an error here: the call succeeds with refusal filled, so the caller has to
    // look at it before waiting on the stream.
    if (auto* refused = response->value.payload.get_if<p::response::Error>()) out.refusal = std::move(refused->message);
  }
  return out;
}

Result<FetchedAppLists> fetch_app_lists(std::string_view admin_socket) {
  // The three lists come from separate connections one after the other, so they need not show the
  // same moment. The first failure ends the fetch, and no partial lists are returned.
  auto installed = expect_payload<p::response::InstalledApps>(
      admin_round_trip(admin_socket, p::request::ListInstalledApps{}), "installed apps");
  if (!installed) return std::unexpected(std::move(installed.error()));
  auto running = expect_payload<p::response::RunningApps>(admin_round_trip(admin_socket, p::request::ListRunningApps{}),
                                                          "running apps");
  if (!running) return std::unexpected(std::move(running.error()));
  auto sessions =
      expect_payload<p::response::Sessions>(admin_round_trip(admin_socket, p::request::ListSessions{}), "sessions");
  if (!sessions) return std::unexpected(std::move(sessions.error()));

  // Keeps only running apps whose session has a surface to draw. With s1 renderable and s2 not, an
  // app on s1 stays, while one on s2 or without a session id is dropped.
  std::unordered_set<std::string> shown;
  for (auto& session : sessions->value)
    if (session.has_renderable_surface) shown.insert(std::move(session.display_session_id));
  FetchedAppLists out{std::move(installed->value), {}};
  for (auto& app : running->value)
    if (app.display_session_id && shown.contains(*app.display_session_id)) out.running_apps.push_back(std::move(app));
  return out;
}

Status request_stack_shutdown(std::string_view admin_socket) {
  auto acked = expect_payload<p::response::Ack>(admin_round_trip(admin_socket, p::request::Shutdown{}), "stack shutdown");
  if (!acked) return std::unexpected(std::move(acked.error()));
  return {};
}

std::expected<DiagnosticArchiveReply, std::string> expect_diagnostic_archive_created(
    Result<p::AdminResponsePayload> outcome) {
  if (!outcome) return std::unexpected("archive request failed: " + outcome.error().text);
  // A created reply with a blank path matches neither branch and ends as an unexpected response,
  // so a successful result never carries a blank path.
  if (auto* created = outcome->get_if<p::response::DiagnosticArchiveCreated>(); created && !blank(created->path))
    return DiagnosticArchiveReply{std::move(created->path), created->warning_count};
  if (auto* refused = outcome->get_if<p::response::Error>()) return std::unexpected(std::move(refused->message));
  return std::unexpected(fmt::format("daemon returned an unexpected response: {}", p::text_form(*outcome)));
}

std::expected<std::filesystem::path, std::string> archive_parent_directory(std::string_view archive_path) {
  if (blank(archive_path)) return std::unexpected(std::string("archive path is empty"));
  // A trailing separator ends no component of its own: "/a/b.zip/" is held by "/a".
  std::string_view trimmed = archive_path;
  while (trimmed.size() > 1 && trimmed.ends_with('/')) trimmed.remove_suffix(1);
  // For example, "b.zip" has an empty parent and fails, "/b.zip" gives "/", and "///" was cut to
  // "/" above and fails as the root.
  const std::filesystem::path path{std::string(trimmed)};
  // The root's parent is the root itself: no directory holds it.
  if (!path.has_relative_path() || path.parent_path().empty())
    return std::unexpected(std::string("archive path has no parent directory"));
  return path.parent_path();
}

}  // namespace korvo::launcher
