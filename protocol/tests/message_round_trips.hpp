#pragma once

// Whole frames around payloads, and the round trip of every variant of a payload enum. The round
// trips are spread over several files because instantiating them for a hundred variants in one
// file makes it the slowest compile of the whole build.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "described_values.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/messages.hpp"
#include "repeated_keys.hpp"

namespace korvo::protocol::message_round_trips {

using described_values::filled;

// The envelope around a payload of each enum, as a client or the daemon sends it.
inline ProtocolMessage envelope(BootstrapRequestPayload p, std::uint64_t id) {
  return message::BootstrapRequest{{{.request_id = id, .payload = std::move(p)}}};
}
inline ProtocolMessage envelope(BootstrapResponsePayload p, std::uint64_t id) {
  return message::BootstrapResponse{{{.request_id = id, .payload = std::move(p)}}};
}
inline ProtocolMessage envelope(AdminRequestPayload p, std::uint64_t id) {
  return message::AdminRequest{{{.request_id = id, .payload = std::move(p)}}};
}
inline ProtocolMessage envelope(AdminResponsePayload p, std::uint64_t id) {
  return message::AdminResponse{{{.request_id = id, .payload = std::move(p)}}};
}
inline ProtocolMessage envelope(AdminNotificationPayload p, std::uint64_t) {
  return message::AdminNotification{{{.payload = std::move(p)}}};
}

inline std::optional<std::string> message_error(std::string_view text) {
  auto read = read_protocol_message(text);
  if (read) return std::nullopt;
  return read.error().text();
}

// A struct variant's body as an array of its members in declaration order.
template <DescribedRecord Alt>
std::string array_form(const Alt& alt) {
  std::string out = "[";
  std::apply(
      [&](const auto&... m) {
        bool first = true;
        ((out += (first ? "" : ","), out += to_json(m.of(alt)), first = false), ...);
      },
      Describe<Alt>::members);
  return out + "]";
}

template <class E, std::size_t I>
void expect_variant_round_trips() {
  using Alt = std::variant_alternative_t<I, E>;
  const std::string_view name = Describe<E>::variants[I].name;
  E empty;
  empty.template emplace<I>();
  for (const E& payload : {empty, described_values::filled_alternative<E, I>(0)}) {
    if constexpr (requires { envelope(payload, 0); }) {
      const ProtocolMessage message = envelope(payload, payload == empty ? 0 : filled<std::uint64_t>());
      const std::string text = to_json(message);
      auto back = read_protocol_message(text);
      ASSERT_TRUE(back) << text << "\n" << back.error().text();
      EXPECT_TRUE(*back == message) << text;
      EXPECT_EQ(to_json(*back), text);
      EXPECT_EQ(repeated_keys::faults(text, &message_error), std::vector<std::string>{});
    } else {
      const std::string text = to_json(payload);
      auto back = read_json_document<E>(text);
      ASSERT_TRUE(back) << text << "\n" << back.error().text();
      EXPECT_TRUE(*back == payload) << text;
      EXPECT_EQ(repeated_keys::faults(text,
                                      [](std::string_view doubled) -> std::optional<std::string> {
                                        auto read = read_json_document<E>(doubled);
                                        if (read) return std::nullopt;
                                        return read.error().text();
                                      }),
                std::vector<std::string>{});
    }
    if constexpr (DescribedRecord<Alt>) {
      std::string as_array;
      visit_variant(
          [&](const auto& alt) {
            if constexpr (std::is_same_v<std::remove_cvref_t<decltype(alt)>, Alt>)
              as_array = std::string("{\"").append(name).append("\":").append(array_form(alt)).append("}");
          },
          payload);
      auto from_array = read_json_document<E>(as_array);
      ASSERT_TRUE(from_array) << as_array << "\n" << from_array.error().text();
      EXPECT_TRUE(*from_array == payload) << as_array;
    }
  }
}

// Variants From up to To (the whole enum when left out), empty and filled, in a whole frame; struct
// variants also in their array form.
template <class E, std::size_t From = 0, std::size_t To = std::variant_size_v<E>>
void expect_variants_round_trip() {
  SCOPED_TRACE(std::string(Describe<E>::name));
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (expect_variant_round_trips<E, From + I>(), ...);
  }(std::make_index_sequence<To - From>{});
}

}  // namespace korvo::protocol::message_round_trips
