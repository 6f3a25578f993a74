// The helper on Mesa's software driver, through the real loader.

#include "harness.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace korvo::host_vulkan::harness {
namespace {

Helper StartOnLavapipe() {
  std::vector<std::string> env = DriverEnv(LavapipeDriver());
  // Under the sanitizers: the software driver sets LLVM up once and never frees it, and by exit its
  // library is unloaded, so that allocation cannot be told from the helper's own. The helper's
  // leaks are watched on the test driver instead.
  const char* asan = std::getenv("ASAN_OPTIONS");
  env.push_back(std::string("ASAN_OPTIONS=") + (asan ? asan : "") + ":detect_leaks=0");
  return Helper::Start(env);
}

TEST(HelperOnLavapipe, SetsUpADeviceButMakesNoImageItCannotExportAsDmaBuf) {
  Helper helper = StartOnLavapipe();
  ASSERT_EQ(helper.Call(request::Hello()).result(), 0);

  Reply instance = helper.Call(request::CreateInstance());
  ASSERT_EQ(instance.result(), 0) << helper.Log();
  ASSERT_NE(instance.U64(8), 0u);
  Reply devices = helper.Call(request::EnumeratePhysicalDevices(instance.U64(8)));
  ASSERT_EQ(devices.bytes.size(), 80u);
  ASSERT_EQ(devices.result(), 0);
  ASSERT_GE(devices.U32(8), 1u);
  const Handle physical = devices.U64(16);
  for (std::uint32_t slot = devices.U32(8); slot < 8; ++slot) EXPECT_EQ(devices.U64(16 + 8 * slot), 0u);

  Reply properties = helper.Call(request::GetPhysicalDeviceProperties(physical));
  ASSERT_EQ(properties.bytes.size(), 272u);
  ASSERT_EQ(properties.result(), 0);
  EXPECT_EQ(properties.U32(8), 0x10005u);  // Mesa's vendor id
  std::string name(reinterpret_cast<const char*>(properties.bytes.data() + 16));
  EXPECT_EQ(name.rfind("llvmpipe", 0), 0u) << name;

  Reply device = helper.Call(request::CreateDevice(physical, 0, kMemoryFdExtensions));
  ASSERT_EQ(device.result(), 0) << helper.Log();
  const Handle d = device.U64(8);
  Reply queue = helper.Call(request::GetDeviceQueue(d, 0, 0));
  ASSERT_EQ(queue.result(), 0);
  ASSERT_NE(queue.U64(8), 0u);
  Reply pool = helper.Call(request::CreateCommandPool(d, 0));
  ASSERT_EQ(pool.result(), 0);
  ASSERT_NE(pool.U64(8), 0u);

  // The software driver would hand out its own memory file for a dma-buf, with the pixels behind a
  // header: no client could read the image from it.
  Reply image = helper.Call(request::CreateDmaBufColorImage(d, 16, 16));
  EXPECT_EQ(image.bytes.size(), 32u);
  EXPECT_EQ(image.result(), -3);
  EXPECT_EQ(image.U64(8), 0u);

  for (const Packet& release : {request::DestroyCommandPool(d, pool.U64(8)), request::DestroyDevice(d),
                                request::DestroyInstance(instance.U64(8))}) {
    EXPECT_EQ(helper.Call(release).result(), 0) << helper.Log();
  }
  EXPECT_EQ(helper.Call(request::Shutdown()).result(), 0);
  Exit exit = helper.Finish();
  EXPECT_EQ(exit.status, 0);
  EXPECT_EQ(exit.log, fmt::format("korvo_host_vulkan_helper: CREATE_DMA_BUF_COLOR_IMAGE: device 0x{:x} offers no dma-buf "
                                  "export of linear RGBA images\n",
                                  d));
}

TEST(HelperOnLavapipe, PassesOnTheDriversRefusals) {
  struct Case {
    const char* name;
    std::vector<std::string> device_extensions;
    std::int32_t result;
    std::string log;
  } cases[] = {
      // Without the fd extension the device cannot export, so it is not kept.
      {"no memory fd", {}, -3,
       "korvo_host_vulkan_helper: missing device fn vkGetMemoryFdKHR\n"
       "korvo_host_vulkan_helper: RegisterDevice failed; destroying device\n"},
      // The software driver has no dma-buf export to offer.
      {"dma-buf", {"VK_KHR_external_memory", "VK_KHR_external_memory_fd", "VK_EXT_external_memory_dma_buf"}, -7,
       "korvo_host_vulkan_helper: vkCreateDevice returned -7\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Helper helper = StartOnLavapipe();
    Reply instance = helper.Call(request::CreateInstance());
    Reply devices = helper.Call(request::EnumeratePhysicalDevices(instance.U64(8)));
    Reply device = helper.Call(request::CreateDevice(devices.U64(16), 0, c.device_extensions));
    EXPECT_EQ(device.bytes.size(), 16u);
    EXPECT_EQ(device.result(), c.result);
    EXPECT_EQ(device.U64(8), 0u);
    Exit exit = helper.Finish();
    EXPECT_EQ(exit.status, 0);
    EXPECT_EQ(exit.log, c.log);
  }

  Helper helper = StartOnLavapipe();
  Reply instance = helper.Call(request::CreateInstance({"VK_KORVO_no_such_extension"}));
  EXPECT_EQ(instance.result(), -7);
  EXPECT_EQ(instance.U64(8), 0u);
  EXPECT_EQ(helper.Finish().log, "korvo_host_vulkan_helper: vkCreateInstance returned VkResult=-7\n");
}

}  // namespace
}  // namespace korvo::host_vulkan::harness
