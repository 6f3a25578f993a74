#pragma once

// The exchanges with the launcher daemon. Each opens its own connection, writes one frame, reads
// one frame and closes, except the shell-event subscription, whose connection stays open for the
// notifications that follow. No reply's request id is compared: one exchange per connection
// pairs them. The command-line client, the launcher and the runner share one exchange
// (ExchangeRules, expect_reply) and differ only in its rules. The client's exchanges await their
// whole reply for at most reply_timeout(), so a daemon that accepts and never answers, or answers
// a byte at a time, cannot hold it for good.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "korvo/protocol/messages.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/transport/unix_socket.hpp"

namespace korvo::transport {

// The request ids of the command-line client.
inline constexpr std::uint64_t bootstrap_request_id = 1;
inline constexpr std::uint64_t admin_request_id = 2;
inline constexpr std::uint64_t subscription_request_id = 3;

// How long one exchange may wait for its whole reply: well above anything a working daemon
// needs, installs included.
inline constexpr std::chrono::milliseconds daemon_reply_timeout = std::chrono::minutes(2);
// daemon_reply_timeout, or the shorter bound KORVO_TEST_REPLY_TIMEOUT_MS names in decimal
// milliseconds, so that a test meets a silent daemon in seconds; any other value is ignored.
std::chrono::milliseconds reply_timeout();

// How long an install followed on the shell-event stream may go without a word of progress from
// the daemon: no real step takes that long, so a daemon that acknowledged an install and then
// fell silent cannot hold its waiter for good. KORVO_TEST_PROGRESS_TIMEOUT_MS shortens it as
// KORVO_TEST_REPLY_TIMEOUT_MS shortens reply_timeout().
inline constexpr std::chrono::milliseconds install_progress_quiet_limit = std::chrono::minutes(30);
std::chrono::milliseconds install_progress_timeout();

// The daemon answers an install, a diagnostic archive or a launch only once that work is done,
// which takes as long as the package, the logs or the app make it: such a request waits for
// work_reply_timeout(), a bound no real one reaches, instead of reply_timeout().
// KORVO_TEST_WORK_TIMEOUT_MS shortens it as KORVO_TEST_REPLY_TIMEOUT_MS shortens reply_timeout().
inline constexpr std::chrono::milliseconds work_reply_limit = std::chrono::minutes(30);
std::chrono::milliseconds work_reply_timeout();
bool answer_waits_for_work(const protocol::AdminRequestPayload& payload);

// One protocol frame: read and decoded (the JSON reader's message, kind InvalidData), or
// encoded compactly and written; with a deadline, kind TimedOut once it has passed.
Result<protocol::ProtocolMessage> read_frame(int fd, std::optional<Deadline> deadline = std::nullopt);
Status write_frame(int fd, const protocol::ProtocolMessage& message, std::optional<Deadline> deadline = std::nullopt);

// Writes the request, reads the one reply.
Result<protocol::ProtocolMessage> exchange(int fd, const protocol::ProtocolMessage& request,
                                           std::optional<Deadline> deadline = std::nullopt);

// How one exchange with the daemon goes: the request id it carries, how long its whole reply may
// take, and the words of the two failures each program puts its own way.
struct ExchangeRules {
  std::uint64_t request_id = admin_request_id;
  // Past it the exchange fails (kind TimedOut); none: the reply is awaited as long as it takes.
  std::optional<std::chrono::milliseconds> timeout;
  // A connect that failed, from the socket and the system's error; none: that error as it is.
  Error (*connect_failed)(std::string_view socket, Error error) = nullptr;
  // A reply not whole in time; none: the wait's own error.
  Error (*timed_out)(std::string_view socket, std::chrono::milliseconds timeout) = nullptr;
};

// The rules of the command-line client: request id 2, reply_timeout(), and failures that name
// the socket ("launcher daemon socket {path}: …", "… the daemon did not answer within 120 s").
ExchangeRules client_exchange_rules();
// The late reply of those rules: "launcher daemon socket {path}: the daemon did not answer
// within {time}" (kind TimedOut).
Error daemon_reply_timed_out(std::string_view socket, std::chrono::milliseconds timeout);

// connect_unix_stream within the rules' time-out, a failure worded by the rules (a termination
// request's as it is).
Result<UniqueFd> connect_daemon_socket(std::string_view socket, const ExchangeRules& rules);
// Writes the request and reads its reply on a connected socket, within the rules' time-out.
Result<protocol::ProtocolMessage> exchange_on(int fd, std::string_view socket, const protocol::ProtocolMessage& request,
                                              const ExchangeRules& rules);
// One request on a connection of its own, closed after the reply.
Result<protocol::ProtocolMessage> exchange_once(std::string_view socket, const protocol::ProtocolMessage& request,
                                                const ExchangeRules& rules);
// The same, the reply's frame body kept as it came, for a caller that decodes it only when it
// differs from one it decoded before; admin_reply_from_body decodes it as admin_exchange would.
Result<std::string> exchange_once_body(std::string_view socket, const protocol::ProtocolMessage& request,
                                       const ExchangeRules& rules);
Result<protocol::AdminResponsePayload> admin_reply_from_body(std::string_view body);
// The admin socket the daemon's endpoint discovery names (request id 1).
Result<std::string> discover_admin_endpoint(std::string_view bootstrap_socket, const ExchangeRules& rules);
// One admin request with the rules' request id: the reply's payload, checked as
// admin_response_into_result checks it.
Result<protocol::AdminResponsePayload> admin_exchange(std::string_view admin_socket, protocol::AdminRequestPayload payload,
                                                      const ExchangeRules& rules);

// The reply when it is the variant `Reply`; a failure as it came; any other variant is the
// error `unexpected(payload)` words, each program in its own words.
template <class Reply, class Unexpected>
Result<Reply> expect_reply(Result<protocol::AdminResponsePayload> reply, Unexpected&& unexpected) {
  if (!reply) return std::unexpected(std::move(reply.error()));
  if (auto* wanted = reply->template get_if<Reply>()) return std::move(*wanted);
  return std::unexpected(std::forward<Unexpected>(unexpected)(std::as_const(*reply)));
}
// admin_exchange, then expect_reply.
template <class Reply, class Unexpected>
Result<Reply> expect_reply(std::string_view admin_socket, protocol::AdminRequestPayload payload,
                           const ExchangeRules& rules, Unexpected&& unexpected) {
  return expect_reply<Reply>(admin_exchange(admin_socket, std::move(payload), rules),
                             std::forward<Unexpected>(unexpected));
}

// Not found or connection refused: how a daemon that is not running shows on connect.
bool is_daemon_unreachable_error(const Error& error);

// The checks of a received reply, for clients that connect their own way.
// Not a BootstrapResponse: "unexpected bootstrap response: {text form}".
Result<protocol::BootstrapResponsePayload> bootstrap_response_into_result(protocol::ProtocolMessage message);
// Not EndpointDiscovery: "unexpected bootstrap payload: {text form}".
Result<std::string> admin_endpoint_from_payload(protocol::BootstrapResponsePayload payload);
// Not an AdminResponse: "unexpected admin response: {text form}"; an Error payload: its message
// alone (kind Other); any other payload is the caller's to judge.
Result<protocol::AdminResponsePayload> admin_response_into_result(protocol::ProtocolMessage message);

// A reply that has not arrived whole in time: "launcher daemon socket {path}: the daemon did not
// answer within {time}" (kind TimedOut). A probe may ask for a shorter bound.
Result<protocol::BootstrapResponsePayload> send_bootstrap_request(std::string_view bootstrap_socket,
                                                                  protocol::BootstrapRequestPayload payload,
                                                                  std::chrono::milliseconds timeout = reply_timeout());
Result<std::string> discover_admin_endpoint(std::string_view bootstrap_socket);
// A request that waits for its work (answer_waits_for_work) has work_reply_timeout() instead.
Result<protocol::AdminResponsePayload> send_admin_request(std::string_view admin_socket,
                                                          protocol::AdminRequestPayload payload);
// SubscribeShellEvents answered with Ack: the connection, on which AdminNotification frames
// follow, unbounded in time. Anything else closes it ("unexpected subscribe response: {text form}").
Result<UniqueFd> open_shell_event_subscription(std::string_view admin_socket);

}  // namespace korvo::transport
