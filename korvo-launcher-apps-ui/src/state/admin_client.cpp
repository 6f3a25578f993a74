/*
 * Turns the launcher's requests into exchanges with the daemon over its socket and judges what
 * comes back. The functions here build the message, pick the time limit and word the failures,
 * while connecting, sending and reading are left to transport. Replies then pass through a check
 * for the one payload type the caller expects, so a wrong answer becomes an error value with its
 * text form in it. Nothing mutable is shared between calls: results are returned by value, and the
 * one static is a constant message.
 */
#include "admin_client.hpp"

#include <unordered_set>

#include <fmt/format.h>

#include "korvo/protocol/text_form.hpp"
#include "korvo/support/utf8.hpp"
#include "korvo/transport/daemon_client.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;

// A late reply says what the user waited for.
Error reply_timed_out(std::string_view, std::chrono::milliseconds timeout) {
  return Error(ErrorKind::TimedOut,
               fmt::format("the launcher daemon did not answer within {} ms", timeout.count()));
}

// A refused peer says which socket is served by whom; other failed connects keep the system's
// text alone.
Error connect_failed(std::string_view socket, Error error) {
  if (error.kind != ErrorKind::PermissionDenied) return error;
  return error.with_context(fmt::format("launcher daemon socket {}", socket));
}

// Gives every exchange here the same two error wordings, so calls differ in request id and time
// limit alone.
transport::ExchangeRules launcher_rules(std::uint64_t request_id, std::chrono::milliseconds timeout) {
  return transport::ExchangeRules{request_id, timeout, connect_failed, reply_timed_out};
}

// Narrows a reply to the one payload type the caller can use. An error already in the reply is
// left to transport::expect_reply; `what` serves the text for a payload of another type.
template <class Expected>
Result<Expected> expect_payload(Result<p::AdminResponsePayload> reply, std::string_view what) {
  return transport::expect_reply<Expected>(std::move(reply), [&](const p::AdminResponsePayload& other) {
    return Error(ErrorKind::InvalidData, fmt::format("unexpected admin payload for {}: {}", what, p::to_text_form(other)));
  });
}

bool blank(std::string_view text) { return trim_unicode_whitespace(text).empty(); }

}  // namespace

Result<std::string> bootstrap_get_admin_endpoint(std::string_view bootstrap_socket,
                                                 std::chrono::milliseconds timeout) {
  return transport::discover_admin_endpoint(bootstrap_socket, launcher_rules(bootstrap_request_id, timeout));
}

std::chrono::milliseconds reply_timeout_for(const p::AdminRequestPayload& payload) {
  return transport::answer_waits_for_work(payload) ? transport::work_reply_timeout() : reply_timeout();
}

Result<p::AdminResponsePayload> admin_round_trip(std::string_view admin_socket, p::AdminRequestPayload payload,
                                                 std::optional<std::chrono::milliseconds> timeout) {
  // Worked out before the payload is moved on the next line: the default limit depends on which
  // request the payload holds, and a moved-from payload could no longer be relied on to tell.
  const auto rules = launcher_rules(admin_request_id, timeout.value_or(reply_timeout_for(payload)));
  return transport::admin_exchange(admin_socket, std::move(payload), rules);
}

Result<p::AdminResponsePayload> admin_round_trip_keeping_errors(std::string_view admin_socket,
                                                                p::AdminRequestPayload payload,
                                                                std::optional<std::chrono::milliseconds> timeout) {
  const auto rules = launcher_rules(admin_request_id, timeout.value_or(reply_timeout_for(payload)));
  auto reply = transport::exchange_once(admin_socket, p::message::AdminRequest{{admin_request_id, std::move(payload)}},
                                        rules);
  if (!reply) return std::unexpected(std::move(reply.error()));
  // A daemon's Error is one of the payloads of AdminResponse, so it leaves here as a value.
  // Messages of other kinds take the shared conversion below.
  if (auto* response = std::get_if<p::message::AdminResponse>(&*reply)) return std::move(response->value.payload);
  return transport::admin_response_into_result(std::move(*reply));
}

Result<ShellEventSubscription> subscribe_shell_events(std::string_view admin_socket,
                                                      std::chrono::milliseconds timeout) {
  // The request has no varying part, so one constant message is built on the first call and reused
  // by later ones.
  static const p::ProtocolMessage subscription =
      p::message::AdminRequest{{subscription_request_id, p::request::SubscribeShellEvents{}}};
  const auto rules = launcher_rules(subscription_request_id, timeout);
  auto fd = transport::connect_daemon_socket(admin_socket, rules);
  if (!fd) return std::unexpected(std::move(fd.error()));
  // Only the first reply is bounded; the notifications after it come when they come.
  auto first = transport::exchange_on(fd->get(), admin_socket, subscription, rules);
  if (!first) return std::unexpected(std::move(first.error()));

  // Ownership of the connection moves to the result only after the first reply has been read
  // through it; on the early returns above, fd still owns it and closes it.
  ShellEventSubscription out{std::move(*fd), std::nullopt};
  if (auto* response = std::get_if<p::message::AdminResponse>(&*first)) {
    if (auto* refused = response->value.payload.get_if<p::response::Error>()) out.refusal = std::move(refused->message);
  }
  return out;
}

Result<std::vector<p::AppSummary>> installed_apps_from_reply(std::string_view reply) {
  auto installed = expect_payload<p::response::InstalledApps>(transport::admin_reply_from_body(reply), "installed apps");
  if (!installed) return std::unexpected(std::move(installed.error()));
  return std::move(installed->value);
}

Result<FetchedAppLists> fetch_app_lists(std::string_view admin_socket, std::string_view known_installed_reply) {
  // Kept as a named constant because it is used twice in one call, in the message and for the time
  // limit. The message takes a copy, so the order in which the arguments are evaluated doesn't
  // matter.
  const p::AdminRequestPayload list = p::request::ListInstalledApps{};
  auto reply = transport::exchange_once_body(admin_socket, p::message::AdminRequest{{admin_request_id, list}},
                                             launcher_rules(admin_request_id, reply_timeout_for(list)));
  if (!reply) return std::unexpected(std::move(reply.error()));
  FetchedAppLists out;
  // An empty known reply means the caller holds no list yet, so it never counts as a match and the
  // reply is decoded.
  out.installed_as_known = !known_installed_reply.empty() && *reply == known_installed_reply;
  if (!out.installed_as_known) {
    auto installed = installed_apps_from_reply(*reply);
    if (!installed) return std::unexpected(std::move(installed.error()));
    out.installed_apps = std::move(*installed);
  }
  // Moved last, since the comparison and the decoding above both read these bytes.
  out.installed_reply = std::move(*reply);
  auto running = expect_payload<p::response::RunningApps>(admin_round_trip(admin_socket, p::request::ListRunningApps{}),
                                                          "running apps");
  if (!running) return std::unexpected(std::move(running.error()));
  // The running apps and the sessions come from separate exchanges, so they may describe slightly
  // different moments; an app whose session is absent from this later answer is left out.
  auto sessions =
      expect_payload<p::response::Sessions>(admin_round_trip(admin_socket, p::request::ListSessions{}), "sessions");
  if (!sessions) return std::unexpected(std::move(sessions.error()));

  std::unordered_set<std::string> shown;
  for (auto& session : sessions->value)
    if (session.has_renderable_surface) shown.insert(std::move(session.display_session_id));
  // With session s1 showing a surface and s2 not, apps on s2, on s1 and on no session leave just
  // the one on s1.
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
  // A created archive with a blank path is no use to the caller: it fails this test, isn't an
  // Error either, and ends as an unexpected response.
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
  // After trimming, "/b.zip" gives "/", while "b.zip" has an empty parent and "/" has no relative
  // part, so both of those are refused.
  const std::filesystem::path path{std::string(trimmed)};
  // The root's parent is the root itself: no directory holds it.
  if (!path.has_relative_path() || path.parent_path().empty())
    return std::unexpected(std::string("archive path has no parent directory"));
  return path.parent_path();
}

}  // namespace korvo::launcher
