#include "korvo/transport/daemon_client.hpp"

#include <fmt/format.h>

#include "korvo/protocol/text_form.hpp"
#include "korvo/transport/frame.hpp"
#include "korvo/transport/unix_socket.hpp"

namespace korvo::transport {

namespace p = protocol;

Result<p::ProtocolMessage> read_frame(int fd) {
  auto body = read_frame_body(fd);
  if (!body) return std::unexpected(body.error());
  auto message = p::read_protocol_message(*body);
  if (!message) return std::unexpected(Error(ErrorKind::InvalidData, message.error().text()));
  return std::move(*message);
}

Status write_frame(int fd, const p::ProtocolMessage& message) {
  // The compact writer starts with 128 bytes of room; the length must be known before the header.
  return write_frame_body(fd, p::to_json(message));
}

Result<p::ProtocolMessage> exchange(int fd, const p::ProtocolMessage& request) {
  if (auto st = write_frame(fd, request); !st) return std::unexpected(st.error());
  return read_frame(fd);
}

Result<UniqueFd> connect_launcher_socket(std::string_view path) {
  auto fd = connect_unix_stream(path);
  if (!fd) return std::unexpected(fd.error().with_context(fmt::format("launcher daemon socket {}", path)));
  return fd;
}

bool is_daemon_unreachable_error(const Error& error) {
  return error.kind == ErrorKind::NotFound || error.kind == ErrorKind::ConnectionRefused;
}

Result<p::BootstrapResponsePayload> bootstrap_response_into_result(p::ProtocolMessage message) {
  if (auto* response = std::get_if<p::message::BootstrapResponse>(&message)) return std::move(response->value.payload);
  return fail(ErrorKind::InvalidData, fmt::format("unexpected bootstrap response: {}", p::text_form(message)));
}

Result<std::string> admin_endpoint_from_payload(p::BootstrapResponsePayload payload) {
  if (auto* discovery = std::get_if<p::bootstrap_response::EndpointDiscovery>(&payload)) {
    return std::move(discovery->value.admin_socket_path);
  }
  return fail(ErrorKind::InvalidData, fmt::format("unexpected bootstrap payload: {}", p::text_form(payload)));
}

Result<p::AdminResponsePayload> admin_response_into_result(p::ProtocolMessage message) {
  auto* response = std::get_if<p::message::AdminResponse>(&message);
  if (response == nullptr) {
    return fail(ErrorKind::InvalidData, fmt::format("unexpected admin response: {}", p::text_form(message)));
  }
  if (auto* error = response->value.payload.get_if<p::response::Error>()) {
    return fail(ErrorKind::Other, std::move(error->message));
  }
  return std::move(response->value.payload);
}

Result<p::BootstrapResponsePayload> send_bootstrap_request(std::string_view bootstrap_socket,
                                                           p::BootstrapRequestPayload payload) {
  auto fd = connect_launcher_socket(bootstrap_socket);
  if (!fd) return std::unexpected(fd.error());
  auto reply = exchange(fd->get(), p::message::BootstrapRequest{{bootstrap_request_id, std::move(payload)}});
  if (!reply) return std::unexpected(reply.error());
  return bootstrap_response_into_result(std::move(*reply));
}

Result<std::string> discover_admin_endpoint(std::string_view bootstrap_socket) {
  auto payload = send_bootstrap_request(bootstrap_socket, p::bootstrap_request::GetEndpointDiscovery{});
  if (!payload) return std::unexpected(payload.error());
  return admin_endpoint_from_payload(std::move(*payload));
}

Result<p::AdminResponsePayload> send_admin_request(std::string_view admin_socket, p::AdminRequestPayload payload) {
  auto fd = connect_launcher_socket(admin_socket);
  if (!fd) return std::unexpected(fd.error());
  p::ProtocolMessage request = p::message::AdminRequest{{admin_request_id, std::move(payload)}};
  auto reply = exchange(fd->get(), request);
  if (!reply) return std::unexpected(reply.error());
  return admin_response_into_result(std::move(*reply));
}

Result<UniqueFd> open_shell_event_subscription(std::string_view admin_socket) {
  auto fd = connect_launcher_socket(admin_socket);
  if (!fd) return std::unexpected(fd.error());
  auto reply = exchange(fd->get(), p::message::AdminRequest{{subscription_request_id, p::request::SubscribeShellEvents{}}});
  if (!reply) return std::unexpected(reply.error());
  auto payload = admin_response_into_result(std::move(*reply));
  if (!payload) return std::unexpected(payload.error());
  if (!payload->holds_alternative<p::response::Ack>()) {
    return fail(ErrorKind::InvalidData, fmt::format("unexpected subscribe response: {}", p::text_form(*payload)));
  }
  return std::move(*fd);
}

}  // namespace korvo::transport
