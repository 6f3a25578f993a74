#pragma once

// The envelope of the launcher protocol: every frame carries one ProtocolMessage. On the
// bootstrap socket a client sends a BootstrapRequest and reads one BootstrapResponse; on the
// admin socket it sends an AdminRequest and reads the AdminResponse, and a subscribed connection
// then carries AdminNotification messages.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/notifications.hpp"
#include "korvo/protocol/requests.hpp"
#include "korvo/protocol/responses.hpp"
#include "korvo/protocol/status.hpp"

namespace korvo::protocol {

// Where the daemon's admin socket is.
struct EndpointDiscovery {
  std::string admin_socket_path;
  friend bool operator==(const EndpointDiscovery&, const EndpointDiscovery&) = default;
};

namespace bootstrap_request {
struct Ping : UnitVariant {};
struct GetStatusSummary : UnitVariant {};
struct GetEndpointDiscovery : UnitVariant {};
}  // namespace bootstrap_request
using BootstrapRequestPayload = std::variant<bootstrap_request::Ping, bootstrap_request::GetStatusSummary,
                                             bootstrap_request::GetEndpointDiscovery>;

namespace bootstrap_response {
struct Pong : UnitVariant {};
struct StatusSummary : Newtype<DaemonStatusSummary> {};
struct EndpointDiscovery : Newtype<protocol::EndpointDiscovery> {};
}  // namespace bootstrap_response
using BootstrapResponsePayload =
    std::variant<bootstrap_response::Pong, bootstrap_response::StatusSummary, bootstrap_response::EndpointDiscovery>;

// request_id is chosen by the client; the replies carry one too, which the clients do not look
// at (a reply is the one frame read on its connection).
struct BootstrapRequest {
  std::uint64_t request_id = 0;
  BootstrapRequestPayload payload;
  friend bool operator==(const BootstrapRequest&, const BootstrapRequest&) = default;
};
struct BootstrapResponse {
  std::uint64_t request_id = 0;
  BootstrapResponsePayload payload;
  friend bool operator==(const BootstrapResponse&, const BootstrapResponse&) = default;
};
struct AdminRequest {
  std::uint64_t request_id = 0;
  AdminRequestPayload payload;
  friend bool operator==(const AdminRequest&, const AdminRequest&) = default;
};
struct AdminResponse {
  std::uint64_t request_id = 0;
  AdminResponsePayload payload;
  friend bool operator==(const AdminResponse&, const AdminResponse&) = default;
};
// A notification answers no request and has no id.
struct AdminNotification {
  AdminNotificationPayload payload;
  friend bool operator==(const AdminNotification&, const AdminNotification&) = default;
};

namespace message {
struct BootstrapRequest : Newtype<protocol::BootstrapRequest> {};
struct BootstrapResponse : Newtype<protocol::BootstrapResponse> {};
struct AdminRequest : Newtype<protocol::AdminRequest> {};
struct AdminResponse : Newtype<protocol::AdminResponse> {};
struct AdminNotification : Newtype<protocol::AdminNotification> {};
}  // namespace message
using ProtocolMessage = std::variant<message::BootstrapRequest, message::BootstrapResponse, message::AdminRequest,
                                     message::AdminResponse, message::AdminNotification>;

// Reads one frame body: one message, then nothing but whitespace. The first error ends the read
// and nothing of the message is kept. A message given as a bare name ("AdminRequest") is refused
// without a position, as nothing of the document places it.
JsonResult<ProtocolMessage> read_protocol_message(std::string_view body);

template <>
struct Describe<EndpointDiscovery> {
  static constexpr std::string_view name = "EndpointDiscovery";
  static constexpr auto members = std::tuple{required("admin_socket_path", &EndpointDiscovery::admin_socket_path)};
};

template <>
struct Describe<BootstrapRequestPayload> {
  static constexpr std::string_view name = "BootstrapRequestPayload";
  static constexpr std::array variants = {variant("Ping"), variant("GetStatusSummary"),
                                          variant("GetEndpointDiscovery")};
};

template <>
struct Describe<BootstrapResponsePayload> {
  static constexpr std::string_view name = "BootstrapResponsePayload";
  static constexpr std::array variants = {variant("Pong"), variant("StatusSummary"), variant("EndpointDiscovery")};
};

template <>
struct Describe<BootstrapRequest> {
  using T = BootstrapRequest;
  static constexpr std::string_view name = "BootstrapRequest";
  static constexpr auto members = std::tuple{required("request_id", &T::request_id), required("payload", &T::payload)};
};

template <>
struct Describe<BootstrapResponse> {
  using T = BootstrapResponse;
  static constexpr std::string_view name = "BootstrapResponse";
  static constexpr auto members = std::tuple{required("request_id", &T::request_id), required("payload", &T::payload)};
};

template <>
struct Describe<AdminRequest> {
  using T = AdminRequest;
  static constexpr std::string_view name = "AdminRequest";
  static constexpr auto members = std::tuple{required("request_id", &T::request_id), required("payload", &T::payload)};
};

template <>
struct Describe<AdminResponse> {
  using T = AdminResponse;
  static constexpr std::string_view name = "AdminResponse";
  static constexpr auto members = std::tuple{required("request_id", &T::request_id), required("payload", &T::payload)};
};

template <>
struct Describe<AdminNotification> {
  static constexpr std::string_view name = "AdminNotification";
  static constexpr auto members = std::tuple{required("payload", &AdminNotification::payload)};
};

template <>
struct Describe<ProtocolMessage> {
  static constexpr std::string_view name = "ProtocolMessage";
  static constexpr std::array variants = {variant("BootstrapRequest"), variant("BootstrapResponse"),
                                          variant("AdminRequest"), variant("AdminResponse"),
                                          variant("AdminNotification")};
};

}  // namespace korvo::protocol

// The types whose readers and writers messages.cpp compiles.
#define KORVO_PROTOCOL_MESSAGES_TYPES(X)            \
  X(korvo::protocol::EndpointDiscovery)             \
  X(korvo::protocol::BootstrapRequestPayload)       \
  X(korvo::protocol::BootstrapResponsePayload)      \
  X(korvo::protocol::BootstrapRequest)              \
  X(korvo::protocol::BootstrapResponse)             \
  X(korvo::protocol::AdminRequest)                  \
  X(korvo::protocol::AdminResponse)                 \
  X(korvo::protocol::AdminNotification)             \
  X(korvo::protocol::ProtocolMessage)
KORVO_PROTOCOL_MESSAGES_TYPES(KORVO_JSON_EXTERN_TYPE)

// The types whose text forms messages_text.cpp compiles (with everything they hold).
#define KORVO_PROTOCOL_MESSAGES_TEXT_TYPES(X)   \
  X(korvo::protocol::ProtocolMessage)           \
  X(korvo::protocol::BootstrapRequestPayload)   \
  X(korvo::protocol::BootstrapResponsePayload)  \
  X(korvo::protocol::AdminRequestPayload)       \
  X(korvo::protocol::AdminResponsePayload)      \
  X(korvo::protocol::AdminNotificationPayload)  \
  X(korvo::protocol::InteractionRequest)
