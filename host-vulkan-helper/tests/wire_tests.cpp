// The request decoder on its own: field offsets, byte order and the wire's limits.

#include "harness.hpp"
#include "wire.hpp"

#include <gtest/gtest.h>

namespace korvo::host_vulkan::helper_process {
namespace {

using harness::Packet;

// Every byte in the three 64-bit values differs, so reading from a wrong offset, swapping two
// fields or reversing the byte order gives a number that fails the comparison. The fields end at
// 44 + 4 = 48, the size given to the packet.
TEST(RequestDecoder, ReadsLittleEndianFieldsAtTheirOffsets) {
  Packet packet = Packet(Op::RecordClearColor, 48)
                      .U64(8, 0x0102030405060708)
                      .U64(16, 0x1112131415161718)
                      .U64(24, 0x2122232425262728)
                      .U32(32, 1)
                      .U32(36, 2)
                      .U32(40, 3)
                      .U32(44, 0x80000000);
  auto decoded = DecodeRequest(packet.bytes());
  ASSERT_TRUE(decoded.has_value());
  auto* r = std::get_if<RecordClearColorRequest>(&*decoded);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->device, 0x0102030405060708u);
  EXPECT_EQ(r->pool, 0x1112131415161718u);
  EXPECT_EQ(r->image, 0x2122232425262728u);
  // The colour is compared as four raw 32-bit words; the last has only its top bit set, so losing
  // that bit on the way would show.
  EXPECT_EQ(r->color, (std::array<std::uint32_t, 4>{1, 2, 3, 0x80000000}));

  auto queue = DecodeRequest(harness::request::GetDeviceQueue(0xAB, 7, 9).bytes());
  ASSERT_TRUE(queue.has_value());
  auto* q = std::get_if<GetDeviceQueueRequest>(&*queue);
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->device, 0xABu);
  EXPECT_EQ(q->queue_family, 7u);
  EXPECT_EQ(q->queue_index, 9u);
}

TEST(RequestDecoder, CutsExtensionNamesToTheirSlotAndReadsOnlyTheCount) {
  const std::string full(64, 'x');
  // Names sit in 64-byte slots from offset 12. The 64-character name fills its slot, and 63
  // characters come back; the third slot at 12 + 128 = 140 holds text that a count of two must
  // leave unread.
  Packet packet = harness::request::CreateInstance({full, "VK_KHR_surface"}, 0x00403000)
                      .U32(0, 0x00010010)         // the high half of the header is ignored
                      .Name(12 + 2 * 64, "left over");  // beyond the count
  auto decoded = DecodeRequest(packet.bytes());
  ASSERT_TRUE(decoded.has_value());
  auto* r = std::get_if<CreateInstanceRequest>(&*decoded);
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->api_version, 0x00403000u);
  EXPECT_EQ(r->extensions, (std::vector<std::string>{std::string(63, 'x'), "VK_KHR_surface"}));

  auto device = DecodeRequest(harness::request::CreateDevice(0x10, 2, {"VK_KHR_external_memory_fd"}).bytes());
  ASSERT_TRUE(device.has_value());
  auto* d = std::get_if<CreateDeviceRequest>(&*device);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->physical_device, 0x10u);
  EXPECT_EQ(d->queue_family, 2u);
  EXPECT_EQ(d->extensions, std::vector<std::string>{"VK_KHR_external_memory_fd"});
}

// The count field sits at offset 8 for an instance and 20 for a device, and is overwritten here
// without adding names. The two values cover the first count over the limit and the largest 32-bit
// one, which the log line must print unsigned.
TEST(RequestDecoder, RefusesMoreThanSixteenExtensions) {
  struct Case {
    Packet packet;
    const char* line;
    std::uint16_t op;
  } cases[] = {
      {harness::request::CreateInstance().U32(8, 17), "CREATE_INSTANCE has 17 extensions (max 16)", 16},
      {harness::request::CreateDevice(0x10, 0, {}).U32(20, 0xFFFFFFFF), "CREATE_DEVICE has 4294967295 extensions (max 16)",
       20},
  };
  for (const Case& c : cases) {
    auto decoded = DecodeRequest(c.packet.bytes());
    ASSERT_FALSE(decoded.has_value());
    EXPECT_EQ(decoded.error().action, Refusal::Action::Reply);
    EXPECT_EQ(decoded.error().op, c.op);
    EXPECT_EQ(decoded.error().reply_size, 16u);
    EXPECT_EQ(decoded.error().log_line, c.line);
  }
  // Sixteen names is the limit itself and still decodes.
  EXPECT_TRUE(DecodeRequest(harness::request::CreateInstance(std::vector<std::string>(16, "x")).bytes()).has_value());
}

}  // namespace
}  // namespace korvo::host_vulkan::helper_process
