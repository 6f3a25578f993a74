#pragma once

// The launcher's side of the daemon protocol. Every exchange opens its own connection, sends one
// request and reads one reply, so any number may run at once on different threads. Each reply is
// awaited whole for at most daemon_reply_timeout (or the tests' shorter KORVO_TEST_REPLY_TIMEOUT_MS):
// a daemon that accepts and never answers, or answers a byte at a time, fails the exchange instead
// of holding a worker (and whatever flag it claimed) for good. A request answered only once its
// work is done (an install, the diagnostic archive, a launch) waits for
// transport::work_reply_timeout() instead, so a large package is never reported failed while the
// daemon goes on installing it, and its install flag stays claimed until the answer.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/protocol/messages.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/transport/daemon_client.hpp"

namespace korvo::launcher {

inline constexpr std::chrono::milliseconds daemon_reply_timeout = transport::daemon_reply_timeout;
// daemon_reply_timeout, or the tests' shorter bound.
inline std::chrono::milliseconds reply_timeout() { return transport::reply_timeout(); }

inline constexpr std::uint64_t bootstrap_request_id = 1;
inline constexpr std::uint64_t admin_request_id = 2;
inline constexpr std::uint64_t subscription_request_id = 1;

// The admin socket path that the daemon's endpoint discovery names.
Result<std::string> bootstrap_get_admin_endpoint(std::string_view bootstrap_socket,
                                                 std::chrono::milliseconds timeout = reply_timeout());

// The bound of one request's reply: work_reply_timeout() for one that waits for its work, else
// reply_timeout().
std::chrono::milliseconds reply_timeout_for(const protocol::AdminRequestPayload& payload);

// One admin request; any reply payload but Error is the caller's to judge. A daemon's Error is
// its message alone (kind Other). Without a timeout, the request's own (reply_timeout_for).
Result<protocol::AdminResponsePayload> admin_round_trip(std::string_view admin_socket,
                                                        protocol::AdminRequestPayload payload,
                                                        std::optional<std::chrono::milliseconds> timeout = std::nullopt);
// The same, with the daemon's Error kept as a reply: for callers that word a refusal apart from a
// request that never got an answer.
Result<protocol::AdminResponsePayload> admin_round_trip_keeping_errors(
    std::string_view admin_socket, protocol::AdminRequestPayload payload,
    std::optional<std::chrono::milliseconds> timeout = std::nullopt);

// Why an exchange that expects one kind of answer did not give it.
struct UnexpectedAnswer {
  bool other_answer = false;  // false: the exchange failed or the daemon answered Error
  std::string text;           // the error text, or the other answer's text form
};
template <class Expected>
std::expected<Expected, UnexpectedAnswer> expect_admin_answer(Result<protocol::AdminResponsePayload> reply) {
  if (!reply) return std::unexpected(UnexpectedAnswer{false, std::move(reply.error().text)});
  if (auto* value = reply->template get_if<Expected>()) return std::move(*value);
  return std::unexpected(UnexpectedAnswer{true, protocol::to_text_form(*reply)});
}

// One admin request judged in the words of an operation: the expected answer, or `failed` before
// the error text, or `unexpected` before another answer's text form.
template <class Expected>
std::expected<Expected, std::string> request_admin_answer(std::string_view admin_socket,
                                                          protocol::AdminRequestPayload request,
                                                          std::string_view failed, std::string_view unexpected) {
  auto answer = expect_admin_answer<Expected>(admin_round_trip(admin_socket, std::move(request)));
  if (answer) return std::move(*answer);
  std::string text(answer.error().other_answer ? unexpected : failed);
  return std::unexpected(text + answer.error().text);
}

struct ShellEventSubscription {
  UniqueFd connection;  // open, unbounded in time from here on: a quiet stream is the idle state
  // The daemon's message when it answered the request with Error; the connection is kept all
  // the same, and what follows on it decides the stream's fate.
  std::optional<std::string> refusal;
};
Result<ShellEventSubscription> subscribe_shell_events(std::string_view admin_socket,
                                                      std::chrono::milliseconds timeout = reply_timeout());

struct FetchedAppLists {
  std::vector<protocol::AppSummary> installed_apps;
  // Only the apps whose display session has a surface to show, in the daemon's order.
  std::vector<protocol::RunningAppSummary> running_apps;
  // The installed list's reply as it came, and whether it was the known one (installed_apps is
  // then left empty: the caller holds that list already).
  std::string installed_reply;
  bool installed_as_known = false;
};
// ListInstalledApps, ListRunningApps, ListSessions, each on its own connection; the first
// failure ends it. An installed list's reply byte for byte the known one is not decoded again:
// with hundreds of apps that decode was most of an idle refresh.
Result<FetchedAppLists> fetch_app_lists(std::string_view admin_socket, std::string_view known_installed_reply = {});
// The installed list of a reply that fetch_app_lists returned.
Result<std::vector<protocol::AppSummary>> installed_apps_from_reply(std::string_view reply);

// Shutdown, answered with Ack.
Status request_stack_shutdown(std::string_view admin_socket);

struct DiagnosticArchiveReply {
  std::string path;
  std::uint32_t warning_count = 0;
};
// The outcome of a CreateDiagnosticArchive request judged; errors are plain texts.
std::expected<DiagnosticArchiveReply, std::string> expect_diagnostic_archive_created(
    Result<protocol::AdminResponsePayload> outcome);
std::expected<std::filesystem::path, std::string> archive_parent_directory(std::string_view archive_path);

}  // namespace korvo::launcher
