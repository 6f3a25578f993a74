// Every admin response variant, first half, read back equal from a whole frame.
#include "message_round_trips.hpp"

namespace korvo::protocol {
namespace {

using message_round_trips::expect_variants_round_trip;

TEST(MessageRoundTrips, AdminResponsesFirstHalf) {
  expect_variants_round_trip<AdminResponsePayload, 0, std::variant_size_v<AdminResponsePayload> / 2>();
}
}  // namespace
}  // namespace korvo::protocol
