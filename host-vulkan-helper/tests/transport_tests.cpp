// The helper as a process: its descriptor 3, the handshake, how a session ends, and the answers to
// packets that no operation takes. None of these reach Vulkan.

#include "harness.hpp"

#include <gtest/gtest.h>

namespace korvo::host_vulkan::harness {
namespace {

// Starts the helper with various things on descriptor 3 and sends it well-formed and malformed
// packets, checking replies, log and exit status. A sequenced-packet socket keeps message
// boundaries, so the length of a packet is input in itself and is tried empty, too short, exactly
// fitting and too long. Some faults end the session and others are answered while the helper goes
// on, and the tests keep the two apart. Call sends a packet and takes its reply; Send and Receive
// are used singly where a reply may not come.
constexpr std::int32_t kInitFailed = -3;

// A wrong descriptor is a failed start and gives status 1, unlike a session cut short by a bad
// packet, which ends with 0.
TEST(HelperTransport, RefusesADescriptor3ThatIsNotASequencedPacketSocket) {
  struct Case {
    Descriptor3 fd3;
    const char* line;
  } cases[] = {
      {Descriptor3::Closed,
       "korvo_host_vulkan_helper: fd 3 is not a socket: errno=9 (Bad file descriptor); helper must be spawned by "
       "the bridge client, not run by hand\n"},
      {Descriptor3::Stream, "korvo_host_vulkan_helper: fd 3 is wrong socket type 1 (need SOCK_SEQPACKET=5)\n"},
  };
  for (const Case& c : cases) {
    // No request is sent, so the message has to come from a check at startup.
    Helper helper = Helper::Start({}, c.fd3);
    Exit exit = helper.Finish();
    EXPECT_EQ(exit.status, 1);
    EXPECT_EQ(exit.log, c.line);
  }
}

TEST(HelperTransport, AnswersHelloAndKeepsServingUntilShutdown) {
  Helper helper = Helper::Start();
  Reply hello = helper.Call(request::Hello(1, 1));
  // The size is fixed: operation and reserved half, result, then two further words at 8 and 12.
  ASSERT_EQ(hello.bytes.size(), 16u);
  EXPECT_EQ(hello.op(), 1);
  EXPECT_EQ(hello.reserved(), 0);
  EXPECT_EQ(hello.result(), 0);
  EXPECT_EQ(hello.U32(8), 1u);
  EXPECT_EQ(hello.U32(12), 1u);

  // The high half of the header is not part of the operation number; a packet that fills the
  // receive buffer exactly is whole.
  Reply again = helper.Call(request::Hello(1, 1).U32(0, 0xABCD0001).Resize(4096));
  EXPECT_EQ(again.op(), 1);
  EXPECT_EQ(again.result(), 0);

  // Low half 2 is the shutdown operation, with a 1 in the reserved half. Four bytes, the bare
  // header, are enough for it; three count as undersized.
  Reply shutdown = helper.Call(Packet(0x00010002, 4));
  ASSERT_EQ(shutdown.bytes.size(), 8u);
  EXPECT_EQ(shutdown.op(), 2);
  EXPECT_EQ(shutdown.result(), 0);
  // Nothing may follow the shutdown reply: the helper has closed its end.
  EXPECT_FALSE(helper.Receive().has_value());
  Exit exit = helper.Finish();
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.log, "");
}

// These faults end the session, but as an orderly end with status 0. An empty packet is received
// as 0 bytes, which looks the same as a closed peer, so it leaves no log line.
TEST(HelperTransport, EndsTheSessionWithStatusZero) {
  struct Case {
    const char* name;
    Packet packet;
    std::optional<std::int32_t> reply_result;  // nothing: no reply before the end
    const char* log;
  } cases[] = {
      {"version mismatch", request::Hello(2, 1), kInitFailed,
       "korvo_host_vulkan_helper: HELLO version mismatch: client_abi=2 client_ipc=1 helper_abi=1 helper_ipc=1\n"},
      {"short hello", request::Hello(1, 1).Resize(8), std::nullopt,
       "korvo_host_vulkan_helper: HELLO request too short: 8 bytes\n"},
      {"undersized", Packet(Op::Shutdown, 3), std::nullopt,
       "korvo_host_vulkan_helper: undersized message: 3 bytes (< header)\n"},
      {"empty packet", Packet(0, 0), std::nullopt, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every case ends its session, so each needs a helper of its own.
    Helper helper = Helper::Start();
    // Sent without waiting for an answer, because most of the cases get none.
    ASSERT_TRUE(helper.Send(c.packet));
    std::optional<Reply> reply = helper.Receive();
    if (c.reply_result) {
      ASSERT_TRUE(reply.has_value());
      EXPECT_EQ(reply->bytes.size(), 16u);
      EXPECT_EQ(reply->result(), *c.reply_result);
      // Even a mismatch reply carries the helper's own number, so the client can see what it is up
      // against.
      EXPECT_EQ(reply->U32(8), 1u);
      // Reads once more after the expected reply, so the check below means the same for all cases:
      // nothing further arrives.
      reply = helper.Receive();
    }
    EXPECT_FALSE(reply.has_value()) << "the helper kept serving";
    // In this file false goes with sessions that the helper has already ended.
    Exit exit = helper.Finish(false);
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(exit.log, c.log);
  }
}

TEST(HelperTransport, RefusesPacketsLongerThanTheReceiveBuffer) {
  Helper helper = Helper::Start();
  // Only the start of each arrives; none of them is served, not even a shutdown.
  Reply properties = helper.Call(request::GetPhysicalDeviceProperties(0x5000).Resize(9000));
  EXPECT_EQ(properties.bytes.size(), 272u);
  EXPECT_EQ(properties.op(), 19);
  EXPECT_EQ(properties.result(), kInitFailed);
  // One byte over the limit. The later replies prove that this shutdown was refused and not
  // carried out.
  Reply shutdown = helper.Call(request::Shutdown().Resize(4097));
  EXPECT_EQ(shutdown.bytes.size(), 8u);
  EXPECT_EQ(shutdown.result(), kInitFailed);
  // Both unknown and too long; the log names the unknown operation, so that check decides.
  EXPECT_EQ(helper.Call(Packet(40, 5000)).result(), kInitFailed);
  // A refused handshake ends the session after its reply.
  Reply hello = helper.Call(request::Hello(1, 1).Resize(4097));
  EXPECT_EQ(hello.bytes.size(), 16u);
  EXPECT_EQ(hello.result(), kInitFailed);
  EXPECT_FALSE(helper.Receive().has_value()) << "the helper kept serving";
  Exit exit = helper.Finish(false);
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.log,
            "korvo_host_vulkan_helper: GET_PHYSICAL_DEVICE_PROPERTIES request longer than 4096 bytes — rejecting "
            "with INIT_FAILED\n"
            "korvo_host_vulkan_helper: SHUTDOWN request longer than 4096 bytes — rejecting with INIT_FAILED\n"
            "korvo_host_vulkan_helper: unknown op 40 — rejecting with INIT_FAILED\n"
            "korvo_host_vulkan_helper: HELLO request longer than 4096 bytes — rejecting with INIT_FAILED\n");
}

TEST(HelperTransport, RejectsUnknownOperationsAndGoesOn) {
  Helper helper = Helper::Start();
  std::string expected_log;
  // The values sit at the edges of the known numbers, 1 to 2 and 16 to 31. The last has the low
  // half 0x20 = 32, so it is answered and logged as operation 32.
  for (std::uint32_t op : {0u, 3u, 15u, 32u, 0xFFFFu, 0x12340020u}) {
    Reply reply = helper.Call(Packet(op, 64));
    // With no operation to set a reply size, the answer is just the header and result, 8 bytes.
    ASSERT_EQ(reply.bytes.size(), 8u) << op;
    EXPECT_EQ(reply.op(), op & 0xFFFF);
    EXPECT_EQ(reply.reserved(), 0);
    EXPECT_EQ(reply.result(), kInitFailed);
    expected_log += "korvo_host_vulkan_helper: unknown op " + std::to_string(op & 0xFFFF) +
                    " — rejecting with INIT_FAILED\n";
  }
  // A normal answer afterwards shows that the session survived every rejection.
  EXPECT_EQ(helper.Call(request::Hello()).result(), 0);
  Exit exit = helper.Finish();
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.log, expected_log);
}

TEST(HelperTransport, AnswersShortRequestsWithAFullLengthFailure) {
  // For example, operation 19 needs 16 bytes: it is sent 15 and must still answer with its usual
  // 272.
  struct Case {
    std::uint16_t op;
    std::size_t min_request;
    std::size_t reply_size;
    std::string line;
  } cases[] = {
      {16, 1036, 16, "CREATE_INSTANCE request too short: 1035 bytes (need 1036)"},
      {17, 16, 8, "DESTROY_INSTANCE request too short: 15 bytes"},
      {18, 16, 80, "ENUMERATE_PHYSICAL_DEVICES request too short: 15 bytes"},
      {19, 16, 272, "GET_PHYSICAL_DEVICE_PROPERTIES request too short: 15 bytes"},
      {20, 1048, 16, "CREATE_DEVICE request too short: 1047 bytes"},
      {21, 16, 8, "DESTROY_DEVICE request too short: 15 bytes"},
      {22, 24, 16, "GET_DEVICE_QUEUE request too short: 23 bytes"},
      {23, 24, 32, "CREATE_DMA_BUF_COLOR_IMAGE request too short: 23 bytes"},
      {24, 24, 8, "DESTROY_IMAGE request too short: 23 bytes"},
      {25, 24, 8, "FREE_MEMORY request too short: 23 bytes"},
      {26, 24, 16, "EXPORT_DMA_BUF request too short: 23 bytes"},
      {27, 24, 16, "CREATE_COMMAND_POOL request too short: 23 bytes"},
      {28, 24, 8, "DESTROY_COMMAND_POOL request too short: 23 bytes"},
      {29, 48, 16, "RECORD_CLEAR_COLOR request too short: 47 bytes"},
      {30, 32, 8, "FREE_COMMAND_BUFFER request too short: 31 bytes"},
      {31, 24, 8, "SUBMIT_AND_WAIT request too short: 23 bytes"},
  };
  Helper helper = Helper::Start();
  // Collected in sending order and compared as a whole at the end, so an extra, lost or reordered
  // line fails the test.
  std::string expected_log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // One byte below the minimum, which pins the limit exactly.
    Reply reply = helper.Call(Packet(c.op, c.min_request - 1));
    ASSERT_EQ(reply.bytes.size(), c.reply_size);
    EXPECT_EQ(reply.op(), c.op);
    EXPECT_EQ(reply.result(), kInitFailed);
    // The payload must be zero, so no stale bytes can pass for a handle.
    for (std::size_t i = 8; i < reply.bytes.size(); ++i) ASSERT_EQ(reply.bytes[i], std::byte{0}) << "byte " << i;
    expected_log += "korvo_host_vulkan_helper: " + c.line + "\n";
  }
  Exit exit = helper.Finish();
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.log, expected_log);
}

TEST(HelperTransport, RefusesDeviceWorkBeforeAnyInstance) {
  // Every one of these names a handle the helper never gave out; without an instance not even the
  // loader is opened.
  struct Case {
    Packet packet;
    std::size_t reply_size;
    std::string line;
  } cases[] = {
      {request::GetPhysicalDeviceProperties(0x5000), 272,
       "GET_PHYSICAL_DEVICE_PROPERTIES: no instance dispatch has vkGetPhysicalDeviceProperties; was CREATE_INSTANCE "
       "skipped?"},
      {request::GetPhysicalDeviceProperties(0), 272, "GET_PHYSICAL_DEVICE_PROPERTIES with null device id"},
      {request::CreateDevice(0x5000, 0, {}), 16,
       "CREATE_DEVICE: no instance dispatch with vkCreateDevice / vkGetDeviceProcAddr; was CREATE_INSTANCE skipped?"},
      {request::CreateDevice(0, 0, {}), 16, "CREATE_DEVICE with null physical_device_id"},
      {request::EnumeratePhysicalDevices(0x5000), 80, "ENUMERATE_PHYSICAL_DEVICES for unknown instance 0x5000"},
      {request::GetDeviceQueue(0x5000, 0, 0), 16, "GET_DEVICE_QUEUE for unknown device 0x5000"},
      {request::SubmitAndWait(0x5000, 0x6000), 8,
       "SUBMIT_AND_WAIT: unknown queue 0x5000 — was GET_DEVICE_QUEUE called first?"},
  };
  Helper helper = Helper::Start();
  std::string expected_log;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Reply reply = helper.Call(c.packet);
    EXPECT_EQ(reply.bytes.size(), c.reply_size);
    EXPECT_EQ(reply.result(), kInitFailed);
    expected_log += "korvo_host_vulkan_helper: " + c.line + "\n";
  }
  // Destroying what does not exist is not an error.
  EXPECT_EQ(helper.Call(request::DestroyInstance(0)).result(), 0);
  EXPECT_EQ(helper.Call(request::DestroyDevice(0x7000)).result(), 0);
  expected_log += "korvo_host_vulkan_helper: DESTROY_DEVICE for unknown device 0x7000\n";
  Exit exit = helper.Finish();
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.log, expected_log);
}

}  // namespace
}  // namespace korvo::host_vulkan::harness
