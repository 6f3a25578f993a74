// Every variant of the bootstrap, notification and interaction payloads read back equal.
#include "message_round_trips.hpp"

namespace korvo::protocol {
namespace {

using message_round_trips::expect_variants_round_trip;

TEST(MessageRoundTrips, BootstrapNotificationAndInteractionPayloads) {
  expect_variants_round_trip<BootstrapRequestPayload>();
  expect_variants_round_trip<BootstrapResponsePayload>();
  expect_variants_round_trip<AdminNotificationPayload>();
  expect_variants_round_trip<InteractionRequest>();
}
}  // namespace
}  // namespace korvo::protocol
