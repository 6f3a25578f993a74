#pragma once

// The Vulkan loader, the per-instance and per-device function tables, and the tables of every
// handle the helper has handed out. A handle from the client reaches the driver only after it has
// been found here, so a stale or made-up value is refused instead of crashing the driver.

#include "vk.hpp"

#include <cstdint>
#include <mutex>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace korvo::host_vulkan::helper {

#define KORVO_INSTANCE_FUNCTIONS(X)            \
  X(vkDestroyInstance)                         \
  X(vkEnumeratePhysicalDevices)                \
  X(vkGetPhysicalDeviceProperties)             \
  X(vkGetPhysicalDeviceQueueFamilyProperties)  \
  X(vkGetPhysicalDeviceMemoryProperties)       \
  X(vkGetPhysicalDeviceImageFormatProperties2) \
  X(vkCreateDevice)                            \
  X(vkGetDeviceProcAddr)

#define KORVO_DEVICE_FUNCTIONS(X)   \
  X(vkDestroyDevice)                \
  X(vkGetDeviceQueue)               \
  X(vkCreateImage)                  \
  X(vkDestroyImage)                 \
  X(vkGetImageMemoryRequirements)   \
  X(vkAllocateMemory)               \
  X(vkFreeMemory)                   \
  X(vkBindImageMemory)              \
  X(vkGetImageSubresourceLayout)    \
  X(vkCreateCommandPool)            \
  X(vkDestroyCommandPool)           \
  X(vkAllocateCommandBuffers)       \
  X(vkFreeCommandBuffers)           \
  X(vkBeginCommandBuffer)           \
  X(vkEndCommandBuffer)             \
  X(vkCmdClearColorImage)           \
  X(vkCmdPipelineBarrier)           \
  X(vkQueueSubmit)                  \
  X(vkQueueWaitIdle)                \
  X(vkGetMemoryFdKHR)

#define KORVO_DISPATCH_ENTRY(name) PFN_##name name = nullptr;
struct InstanceDispatch {
  KORVO_INSTANCE_FUNCTIONS(KORVO_DISPATCH_ENTRY)
};
struct DeviceDispatch {
  KORVO_DEVICE_FUNCTIONS(KORVO_DISPATCH_ENTRY)
};
#undef KORVO_DISPATCH_ENTRY

struct LoaderRecord {
  PFN_vkGetInstanceProcAddr vkGetInstanceProcAddr = nullptr;
  PFN_vkCreateInstance vkCreateInstance = nullptr;
};

// Opens libvulkan.so.1 on first use, once per process; nothing when it is unavailable. A failed
// load is not retried.
const LoaderRecord* Loader();

// Takes the loader's entry point from the caller instead of libvulkan.so.1 (the fuzz target runs
// the test driver in-process). Only before the first Loader().
void UseLoaderEntry(PFN_vkGetInstanceProcAddr entry);

struct PhysicalDeviceOwner {
  Handle instance = 0;
  InstanceDispatch fns;
};

// What a device is made of besides its functions.
struct DeviceOrigin {
  Handle instance = 0;
  Handle physical_device = 0;
  std::uint32_t queue_family = 0;  // the family of its one queue
  // Whether the driver can export linear RGBA images as dma-buf, and up to what size.
  bool dma_buf_export = false;
  VkExtent3D max_extent{};
};

struct DeviceRecord {
  DeviceDispatch fns;
  DeviceOrigin origin;
};

struct ImageRecord {
  Handle memory = 0;
  bool memory_freed = false;
};

enum class CommandBufferState {
  Unknown,
  Ready,      // recorded, not yet submitted
  Submitted,  // recorded for one submission, which has happened
  ImageGone,  // the image it clears was destroyed or lost its memory
};

// The objects of a device still alive when the device goes, so that they are destroyed first.
struct DeviceChildren {
  std::vector<Handle> pools;
  std::vector<Handle> images;
  std::vector<Handle> memory;
};

// One per process in the program; every access takes the one mutex. The lock is never contended
// (one thread serves the socket) but keeps the tables safe for any later caller.
class HandleTables {
 public:
  // Resolves the instance's functions through Loader(); refused when one is missing.
  bool RegisterInstance(Handle instance);
  std::optional<InstanceDispatch> LookupInstance(Handle instance) const;
  bool HasInstances() const;
  std::vector<Handle> Instances() const;
  std::vector<Handle> DevicesOfInstance(Handle instance) const;
  // Forgets the instance and the physical devices it enumerated.
  void UnregisterInstance(Handle instance);

  void RegisterPhysicalDevices(Handle instance, std::span<const Handle> physical_devices);
  std::optional<PhysicalDeviceOwner> LookupPhysicalDevice(Handle physical_device) const;

  // Resolves the device's functions through `get`; refused when one is missing.
  bool RegisterDevice(Handle device, PFN_vkGetDeviceProcAddr get, const DeviceOrigin& origin);
  std::optional<DeviceRecord> LookupDevice(Handle device) const;
  // Forgets the device with its queues, images, memory, pools and command buffers, and returns
  // those the caller still has to destroy.
  DeviceChildren UnregisterDevice(Handle device);

  void RegisterQueue(Handle queue, Handle device);
  std::optional<Handle> LookupQueueDevice(Handle queue) const;

  void RegisterImage(Handle device, Handle image, Handle memory);
  std::optional<ImageRecord> LookupImage(Handle device, Handle image) const;
  // False when the image is unknown. Command buffers that clear it can no longer be submitted.
  bool UnregisterImage(Handle device, Handle image);

  bool HasMemory(Handle device, Handle memory) const;
  // False when the memory is unknown. Images bound to it can no longer be cleared.
  bool UnregisterMemory(Handle device, Handle memory);

  void RegisterCommandPoolQueueFamily(Handle device, Handle pool, std::uint32_t queue_family);
  std::optional<std::uint32_t> LookupCommandPoolQueueFamily(Handle device, Handle pool) const;
  // False when the pool is unknown; its command buffers go with it.
  bool UnregisterCommandPool(Handle device, Handle pool);

  void RegisterCommandBuffer(Handle device, Handle pool, Handle command_buffer, Handle image);
  CommandBufferState LookupCommandBuffer(Handle device, Handle command_buffer) const;
  void MarkSubmitted(Handle device, Handle command_buffer);
  // False when the command buffer is unknown or not from that pool.
  bool UnregisterCommandBuffer(Handle device, Handle pool, Handle command_buffer);

 private:
  // Objects below a device are keyed by the device too: non-dispatchable handle values are only
  // unique within their device.
  struct Child {
    Handle device;
    Handle object;
    bool operator==(const Child&) const = default;
  };
  struct ChildHash {
    std::size_t operator()(const Child& c) const noexcept {
      return std::hash<Handle>{}(c.device * 0x9E3779B97F4A7C15ull ^ c.object);
    }
  };
  struct CommandBufferRecord {
    Handle pool = 0;
    Handle image = 0;
    bool submitted = false;
    bool image_gone = false;
  };
  void MarkCommandBuffersOfImage(Handle device, Handle image);

  mutable std::mutex mu_;
  std::unordered_map<Handle, InstanceDispatch> instances_;
  std::unordered_map<Handle, Handle> physical_to_instance_;
  std::unordered_map<Handle, DeviceRecord> devices_;
  std::unordered_map<Handle, Handle> queue_to_device_;
  std::unordered_map<Child, ImageRecord, ChildHash> images_;
  std::unordered_set<Child, ChildHash> memory_;
  std::unordered_map<Child, std::uint32_t, ChildHash> pool_to_queue_family_;
  std::unordered_map<Child, CommandBufferRecord, ChildHash> command_buffers_;
};

}  // namespace korvo::host_vulkan::helper
