#include "korvo/transport/daemon_client.hpp"

#include <cstdlib>
#include <string_view>

#include <fmt/format.h>

#include "korvo/protocol/text_form.hpp"
#include "korvo/support/bounds.hpp"
#include "korvo/transport/frame.hpp"
#include "korvo/transport/unix_socket.hpp"

namespace korvo::transport {

namespace p = protocol;

namespace {

Error client_connect_failed(std::string_view socket, Error error) {
  return error.with_context(fmt::format("launcher daemon socket {}", socket));
}

std::optional<std::string_view> env_text(const char* name) {
  const char* text = std::getenv(name);
  if (text == nullptr) return std::nullopt;
  return std::string_view(text);
}

}  // namespace

Error daemon_reply_timed_out(std::string_view socket, std::chrono::milliseconds timeout) {
  return Error(ErrorKind::TimedOut, fmt::format("launcher daemon socket {}: the daemon did not answer within {}",
                                                socket, bound_text(timeout)));
}

std::chrono::milliseconds reply_timeout() {
  return shortened_bound(env_text("KORVO_TEST_REPLY_TIMEOUT_MS"), daemon_reply_timeout);
}

std::chrono::milliseconds install_progress_timeout() {
  return shortened_bound(env_text("KORVO_TEST_PROGRESS_TIMEOUT_MS"), install_progress_quiet_limit);
}

std::chrono::milliseconds work_reply_timeout() {
  return shortened_bound(env_text("KORVO_TEST_WORK_TIMEOUT_MS"), work_reply_limit);
}

bool answer_waits_for_work(const p::AdminRequestPayload& payload) {
  return payload.holds_alternative<p::request::InstallApp>() || payload.holds_alternative<p::request::InstallExtension>() ||
         payload.holds_alternative<p::request::InstallAppStore>() ||
         payload.holds_alternative<p::request::CreateDiagnosticArchive>() ||
         payload.holds_alternative<p::request::LaunchApp>() ||
         payload.holds_alternative<p::request::LaunchExtensionAction>();
}

namespace {

Result<p::ProtocolMessage> message_from_body(std::string_view body) {
  auto message = p::read_protocol_message(body);
  if (!message) return std::unexpected(Error(ErrorKind::InvalidData, message.error().text()));
  return std::move(*message);
}

}  // namespace

Result<p::ProtocolMessage> read_frame(int fd, std::optional<Deadline> deadline) {
  auto body = read_frame_body(fd, deadline);
  if (!body) return std::unexpected(body.error());
  return message_from_body(*body);
}

Status write_frame(int fd, const p::ProtocolMessage& message, std::optional<Deadline> deadline) {
  // The compact writer starts with 128 bytes of room; the length must be known before the header.
  return write_frame_body(fd, p::to_json(message), deadline);
}

Result<p::ProtocolMessage> exchange(int fd, const p::ProtocolMessage& request, std::optional<Deadline> deadline) {
  if (auto st = write_frame(fd, request, deadline); !st) return std::unexpected(st.error());
  return read_frame(fd, deadline);
}

bool is_daemon_unreachable_error(const Error& error) {
  return error.kind == ErrorKind::NotFound || error.kind == ErrorKind::ConnectionRefused;
}

ExchangeRules client_exchange_rules() {
  return ExchangeRules{admin_request_id, reply_timeout(), client_connect_failed, daemon_reply_timed_out};
}

namespace {

std::optional<Deadline> deadline_of(const ExchangeRules& rules) {
  if (!rules.timeout) return std::nullopt;
  return std::chrono::steady_clock::now() + *rules.timeout;
}

// A late reply in the rules' words.
template <class T>
Result<T> worded(Result<T> reply, std::string_view socket, const ExchangeRules& rules) {
  if (!reply && reply.error().kind == ErrorKind::TimedOut && rules.timeout && rules.timed_out != nullptr) {
    return std::unexpected(rules.timed_out(socket, *rules.timeout));
  }
  return reply;
}

// The connect shares the exchange's deadline: a daemon whose queue is full is as late as one that
// accepted and never answered, and a termination request ends either wait the same way.
Result<UniqueFd> connect_by(std::string_view socket, const ExchangeRules& rules, std::optional<Deadline> deadline) {
  auto fd = connect_unix_stream(socket, deadline);
  if (fd) return fd;
  const ErrorKind kind = fd.error().kind;
  if (kind == ErrorKind::TimedOut) return worded(std::move(fd), socket, rules);
  if (kind == ErrorKind::Interrupted || rules.connect_failed == nullptr) return fd;
  return std::unexpected(rules.connect_failed(socket, std::move(fd.error())));
}

}  // namespace

Result<UniqueFd> connect_daemon_socket(std::string_view socket, const ExchangeRules& rules) {
  return connect_by(socket, rules, deadline_of(rules));
}

Result<p::ProtocolMessage> exchange_on(int fd, std::string_view socket, const p::ProtocolMessage& request,
                                       const ExchangeRules& rules) {
  return worded(exchange(fd, request, deadline_of(rules)), socket, rules);
}

Result<p::ProtocolMessage> exchange_once(std::string_view socket, const p::ProtocolMessage& request,
                                         const ExchangeRules& rules) {
  const auto deadline = deadline_of(rules);
  auto fd = connect_by(socket, rules, deadline);
  if (!fd) return std::unexpected(std::move(fd.error()));
  return worded(exchange(fd->get(), request, deadline), socket, rules);
}

Result<std::string> exchange_once_body(std::string_view socket, const p::ProtocolMessage& request,
                                       const ExchangeRules& rules) {
  const auto deadline = deadline_of(rules);
  auto fd = connect_by(socket, rules, deadline);
  if (!fd) return std::unexpected(std::move(fd.error()));
  if (auto st = write_frame(fd->get(), request, deadline); !st) return worded<std::string>(std::unexpected(st.error()), socket, rules);
  return worded(read_frame_body(fd->get(), deadline), socket, rules);
}

Result<p::AdminResponsePayload> admin_reply_from_body(std::string_view body) {
  auto message = message_from_body(body);
  if (!message) return std::unexpected(std::move(message.error()));
  return admin_response_into_result(std::move(*message));
}

namespace {

// The bootstrap socket always takes the bootstrap request id, whatever the rules' own.
Result<p::BootstrapResponsePayload> bootstrap_exchange(std::string_view bootstrap_socket,
                                                       p::BootstrapRequestPayload payload, const ExchangeRules& rules) {
  auto reply =
      exchange_once(bootstrap_socket, p::message::BootstrapRequest{{bootstrap_request_id, std::move(payload)}}, rules);
  if (!reply) return std::unexpected(std::move(reply.error()));
  return bootstrap_response_into_result(std::move(*reply));
}

}  // namespace

Result<std::string> discover_admin_endpoint(std::string_view bootstrap_socket, const ExchangeRules& rules) {
  auto payload = bootstrap_exchange(bootstrap_socket, p::bootstrap_request::GetEndpointDiscovery{}, rules);
  if (!payload) return std::unexpected(std::move(payload.error()));
  return admin_endpoint_from_payload(std::move(*payload));
}

Result<p::AdminResponsePayload> admin_exchange(std::string_view admin_socket, p::AdminRequestPayload payload,
                                               const ExchangeRules& rules) {
  auto reply = exchange_once(admin_socket, p::message::AdminRequest{{rules.request_id, std::move(payload)}}, rules);
  if (!reply) return std::unexpected(std::move(reply.error()));
  return admin_response_into_result(std::move(*reply));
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
                                                           p::BootstrapRequestPayload payload,
                                                           std::chrono::milliseconds timeout) {
  ExchangeRules rules = client_exchange_rules();
  rules.timeout = timeout;
  return bootstrap_exchange(bootstrap_socket, std::move(payload), rules);
}

Result<std::string> discover_admin_endpoint(std::string_view bootstrap_socket) {
  return discover_admin_endpoint(bootstrap_socket, client_exchange_rules());
}

Result<p::AdminResponsePayload> send_admin_request(std::string_view admin_socket, p::AdminRequestPayload payload) {
  ExchangeRules rules = client_exchange_rules();
  if (answer_waits_for_work(payload)) rules.timeout = work_reply_timeout();
  return admin_exchange(admin_socket, std::move(payload), rules);
}

Result<UniqueFd> open_shell_event_subscription(std::string_view admin_socket) {
  const ExchangeRules rules = client_exchange_rules();
  auto fd = connect_daemon_socket(admin_socket, rules);
  if (!fd) return std::unexpected(fd.error());
  auto reply = exchange_on(fd->get(), admin_socket,
                           p::message::AdminRequest{{subscription_request_id, p::request::SubscribeShellEvents{}}}, rules);
  if (!reply) return std::unexpected(reply.error());
  auto payload = admin_response_into_result(std::move(*reply));
  if (!payload) return std::unexpected(payload.error());
  if (!payload->holds_alternative<p::response::Ack>()) {
    return fail(ErrorKind::InvalidData, fmt::format("unexpected subscribe response: {}", p::text_form(*payload)));
  }
  return std::move(*fd);
}

}  // namespace korvo::transport
