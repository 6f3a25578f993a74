// The handle tables on their own: what a device takes with it, and when a recorded command buffer
// may still be submitted.

#include "dispatch.hpp"

#include <gtest/gtest.h>

#include <cstring>

namespace korvo::host_vulkan::helper {
namespace {

// Never called: only its non-null address matters, as the function that every name but the missing
// one resolves to.
void Dummy() {}

// Resolves every device function to something, except the one named in `g_missing`.
const char* g_missing = "";
PFN_vkVoidFunction FakeGetDeviceProcAddr(VkDevice, const char* name) {
  // The entry point's fixed signature has no room for user data, so the missing name travels
  // through the global, which a test must set before it registers a device.
  return std::strcmp(name, g_missing) == 0 ? nullptr : &Dummy;
}

constexpr Handle kDevice = 0x100, kOtherDevice = 0x200;

// Resets the name first because an earlier test may have left one set. Both devices share instance
// 1 and physical device 2, so only the device handle tells them apart.
void AddDevices(HandleTables& tables) {
  g_missing = "";
  EXPECT_TRUE(tables.RegisterDevice(kDevice, &FakeGetDeviceProcAddr, {.instance = 1, .physical_device = 2}));
  EXPECT_TRUE(tables.RegisterDevice(kOtherDevice, &FakeGetDeviceProcAddr, {.instance = 1, .physical_device = 2}));
}

// One unresolved function fails the whole registration: the log names it and no half-filled device
// entry stays behind.
TEST(HandleTables, RefusesADeviceMissingAFunction) {
  HandleTables tables;
  g_missing = "vkGetMemoryFdKHR";
  testing::internal::CaptureStderr();
  EXPECT_FALSE(tables.RegisterDevice(kDevice, &FakeGetDeviceProcAddr, {}));
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "korvo_host_vulkan_helper: missing device fn vkGetMemoryFdKHR\n");
  EXPECT_FALSE(tables.LookupDevice(kDevice).has_value());
}

TEST(HandleTables, KeysObjectsByTheirDeviceAndForgetsThemWithIt) {
  HandleTables tables;
  AddDevices(tables);
  tables.RegisterQueue(0x11, kDevice);
  tables.RegisterQueue(0x11, kOtherDevice);  // registered again: the later device holds
  tables.RegisterQueue(0x12, kDevice);
  tables.RegisterImage(kDevice, 0x21, 0x31);
  tables.RegisterCommandPoolQueueFamily(kDevice, 0x41, 3);
  tables.RegisterCommandBuffer(kDevice, 0x41, 0x51, 0x21);

  EXPECT_EQ(tables.LookupQueueDevice(0x11), kOtherDevice);
  // The same handle values asked for under the other device find nothing, so object lookups go by
  // the device and handle together.
  EXPECT_FALSE(tables.LookupImage(kOtherDevice, 0x21).has_value());
  EXPECT_FALSE(tables.HasMemory(kOtherDevice, 0x31));
  EXPECT_FALSE(tables.LookupCommandPoolQueueFamily(kOtherDevice, 0x41).has_value());
  EXPECT_EQ(tables.LookupCommandPoolQueueFamily(kDevice, 0x41), 3u);

  // The result lists the images, memory and pools that were still registered, while the tables
  // drop their own entries in the same call.
  DeviceChildren children = tables.UnregisterDevice(kDevice);
  EXPECT_EQ(children.images, std::vector<Handle>{0x21});
  EXPECT_EQ(children.memory, std::vector<Handle>{0x31});
  EXPECT_EQ(children.pools, std::vector<Handle>{0x41});
  EXPECT_FALSE(tables.LookupDevice(kDevice).has_value());
  EXPECT_FALSE(tables.LookupQueueDevice(0x12).has_value());
  // Queue 0x11 survives because its last registration moved it to the other device; 0x12 stayed
  // with the removed one and goes with it.
  EXPECT_EQ(tables.LookupQueueDevice(0x11), kOtherDevice);
  EXPECT_EQ(tables.LookupCommandBuffer(kDevice, 0x51), CommandBufferState::Unknown);
  EXPECT_FALSE(tables.LookupCommandPoolQueueFamily(kDevice, 0x41).has_value());
}

TEST(HandleTables, ACommandBufferIsSubmittableOnceAndOnlyWhileItsImageLasts) {
  HandleTables tables;
  AddDevices(tables);
  tables.RegisterImage(kDevice, 0x21, 0x31);
  tables.RegisterImage(kDevice, 0x22, 0x32);
  tables.RegisterCommandPoolQueueFamily(kDevice, 0x41, 0);
  tables.RegisterCommandBuffer(kDevice, 0x41, 0x51, 0x21);
  // Two buffers share image 0x22: 0x52 checks the state after its memory is freed, 0x53 the state
  // after the image handle is reused.
  tables.RegisterCommandBuffer(kDevice, 0x41, 0x52, 0x22);
  tables.RegisterCommandBuffer(kDevice, 0x41, 0x53, 0x22);

  EXPECT_EQ(tables.LookupCommandBuffer(kDevice, 0x51), CommandBufferState::Ready);
  tables.MarkSubmitted(kDevice, 0x51);
  EXPECT_EQ(tables.LookupCommandBuffer(kDevice, 0x51), CommandBufferState::Submitted);

  EXPECT_TRUE(tables.UnregisterMemory(kDevice, 0x32));
  EXPECT_FALSE(tables.UnregisterMemory(kDevice, 0x32));
  // Freeing memory 0x32 keeps the image's record and flags it, so the dereference here relies on
  // the image still being registered.
  EXPECT_TRUE(tables.LookupImage(kDevice, 0x22)->memory_freed);
  EXPECT_EQ(tables.LookupCommandBuffer(kDevice, 0x52), CommandBufferState::ImageGone);

  EXPECT_TRUE(tables.UnregisterImage(kDevice, 0x22));
  tables.RegisterImage(kDevice, 0x22, 0x33);  // the driver may hand the value out again
  // The new image under the value 0x22 has live memory 0x33, yet it must not revive 0x53, which
  // was recorded against the earlier image.
  EXPECT_EQ(tables.LookupCommandBuffer(kDevice, 0x53), CommandBufferState::ImageGone);

  // A mismatched pool must leave the entry alone; the next call, with the right pool 0x41,
  // succeeds only because of that.
  EXPECT_FALSE(tables.UnregisterCommandBuffer(kDevice, 0x99, 0x53)) << "another pool";
  EXPECT_TRUE(tables.UnregisterCommandBuffer(kDevice, 0x41, 0x53));
  // Buffer 0x51 is still registered as submitted at this point, so the pool's removal is what
  // turns it to Unknown.
  EXPECT_TRUE(tables.UnregisterCommandPool(kDevice, 0x41));
  EXPECT_EQ(tables.LookupCommandBuffer(kDevice, 0x51), CommandBufferState::Unknown);
}

}  // namespace
}  // namespace korvo::host_vulkan::helper
