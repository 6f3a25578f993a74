#pragma once

// The exchanges with the launcher daemon. Each opens its own connection, writes one frame, reads
// one frame and closes, except the shell-event subscription, whose connection stays open for the
// notifications that follow. No reply's request id is compared: one exchange per connection
// pairs them. Each exchange's whole reply is awaited for at most reply_timeout(), so a daemon
// that accepts and never answers, or answers a byte at a time, cannot hold the caller for good.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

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

// One protocol frame: read and decoded (the JSON reader's message, kind InvalidData), or
// encoded compactly and written; with a deadline, kind TimedOut once it has passed.
Result<protocol::ProtocolMessage> read_frame(int fd, std::optional<Deadline> deadline = std::nullopt);
Status write_frame(int fd, const protocol::ProtocolMessage& message, std::optional<Deadline> deadline = std::nullopt);

// Writes the request, reads the one reply.
Result<protocol::ProtocolMessage> exchange(int fd, const protocol::ProtocolMessage& request,
                                           std::optional<Deadline> deadline = std::nullopt);

// connect_unix_stream with the failure worded "launcher daemon socket {path}: {reason}".
Result<UniqueFd> connect_launcher_socket(std::string_view path);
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
Result<protocol::AdminResponsePayload> send_admin_request(std::string_view admin_socket,
                                                          protocol::AdminRequestPayload payload);
// SubscribeShellEvents answered with Ack: the connection, on which AdminNotification frames
// follow, unbounded in time. Anything else closes it ("unexpected subscribe response: {text form}").
Result<UniqueFd> open_shell_event_subscription(std::string_view admin_socket);

}  // namespace korvo::transport
