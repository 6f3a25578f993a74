#pragma once

// A small Vulkan driver of the tests' own with what the real drivers here lack: dma-buf export of
// device memory (a memfd stands in for the dma-buf). It checks every handle it is given and aborts
// on one it did not hand out or has already released, so a test or fuzz run through it catches a
// helper that lets a client's handle reach the driver unchecked.
//
// Settings, read from the environment at vkCreateInstance:
//   KORVO_TEST_DRIVER_LOG               file that gets one line per notable call
//   KORVO_TEST_DRIVER_PHYSICAL_DEVICES  number of physical devices (default 1)
//   KORVO_TEST_DRIVER_FAIL              comma-separated entry points that fail with
//                                       VK_ERROR_OUT_OF_DEVICE_MEMORY; "no-fd" makes
//                                       vkGetMemoryFdKHR succeed without a descriptor

#ifndef VK_NO_PROTOTYPES
#define VK_NO_PROTOTYPES
#endif
#include <vulkan/vulkan.h>

#include <cstdint>

namespace korvo::host_vulkan::test_driver {

inline constexpr std::uint32_t kVendorId = 0xC0DE;
inline constexpr std::uint32_t kMaxImageDimension = 2048;
inline constexpr std::uint32_t kQueueFamilies = 2;
// Rows are padded so that a helper passing on width × 4 instead of the driver's pitch shows.
inline constexpr VkDeviceSize kRowAlignment = 256;

// The entry point that the loader reaches through vk_icdGetInstanceProcAddr; the fuzz target
// calls it directly in place of a loader.
PFN_vkVoidFunction GetInstanceProcAddr(VkInstance instance, const char* name);

}  // namespace korvo::host_vulkan::test_driver
