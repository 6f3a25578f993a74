#pragma once

// The exchanges with the launcher daemon. Each opens its own connection, writes one frame, reads
// one frame and closes, except the shell-event subscription, whose connection stays open for the
// notifications that follow. No reply's request id is compared: one exchange per connection
// pairs them.

#include <string>
#include <string_view>

#include "korvo/protocol/messages.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/unique_fd.hpp"

namespace korvo::transport {

// The request ids of the command-line client.
inline constexpr std::uint64_t bootstrap_request_id = 1;
inline constexpr std::uint64_t admin_request_id = 2;
inline constexpr std::uint64_t subscription_request_id = 3;

// One protocol frame: read and decoded (the JSON reader's message, kind InvalidData), or
// encoded compactly and written.
Result<protocol::ProtocolMessage> read_frame(int fd);
Status write_frame(int fd, const protocol::ProtocolMessage& message);

// Writes the request, reads the one reply.
Result<protocol::ProtocolMessage> exchange(int fd, const protocol::ProtocolMessage& request);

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

Result<protocol::BootstrapResponsePayload> send_bootstrap_request(std::string_view bootstrap_socket,
                                                                  protocol::BootstrapRequestPayload payload);
Result<std::string> discover_admin_endpoint(std::string_view bootstrap_socket);
Result<protocol::AdminResponsePayload> send_admin_request(std::string_view admin_socket,
                                                          protocol::AdminRequestPayload payload);
// SubscribeShellEvents answered with Ack: the connection, on which AdminNotification frames
// follow. Anything else closes it ("unexpected subscribe response: {text form}").
Result<UniqueFd> open_shell_event_subscription(std::string_view admin_socket);

}  // namespace korvo::transport
