// Every admin request variant, first half, read back equal from a whole frame.
#include "message_round_trips.hpp"

namespace korvo::protocol {
namespace {

using message_round_trips::expect_variants_round_trip;

TEST(MessageRoundTrips, AdminRequestsFirstHalf) {
  expect_variants_round_trip<AdminRequestPayload, 0, std::variant_size_v<AdminRequestPayload> / 2>();
}
}  // namespace
}  // namespace korvo::protocol
