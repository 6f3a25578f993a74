/*
 * Implements a small Vulkan driver in host memory; the loader finds its functions by name through
 * the exported vk_icd entry points and a table. Objects are structs whose addresses serve as
 * handles, and a global registry of live ones lets calls abort on a handle that is not live or is
 * of the wrong kind. Image memory is a memfd; clears are recorded in a command buffer and written
 * into it on submit. Environment variables read at instance creation set the number of physical
 * devices, the entry points that fail and the log file.
 */
#include "test_driver.hpp"

#include <vulkan/vk_icd.h>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvo::host_vulkan::test_driver {
namespace {

// Stored with each live address, so that a handle of one type passed as another is caught although
// both are just pointers.
enum class Kind { Instance, PhysicalDevice, Device, Queue, Image, Memory, Pool, CommandBuffer };

constexpr const char* KindName(Kind kind) {
  switch (kind) {
    case Kind::Instance: return "VkInstance";
    case Kind::PhysicalDevice: return "VkPhysicalDevice";
    case Kind::Device: return "VkDevice";
    case Kind::Queue: return "VkQueue";
    case Kind::Image: return "VkImage";
    case Kind::Memory: return "VkDeviceMemory";
    case Kind::Pool: return "VkCommandPool";
    case Kind::CommandBuffer: return "VkCommandBuffer";
  }
  // Reached only by a value outside the enumerators, as every one has its case.
  return "?";
}

struct Device;

// Dispatchable objects start with the slot the loader writes its dispatch table into.
struct Instance {
  // Has to stay the first member: the loader reads and writes this slot through the handle itself,
  // which is the address of the struct.
  VK_LOADER_DATA loader_data;
  // Owned by the instance: made in CreateInstance and deleted in DestroyInstance, so each
  // enumeration returns the same handles.
  std::vector<struct PhysicalDevice*> physical_devices;
  // Devices made from any of the physical devices and not yet destroyed; must be 0 when the
  // instance goes.
  int devices = 0;
};
struct PhysicalDevice {
  VK_LOADER_DATA loader_data;
  Instance* instance;
  // Position in the instance's list, from 0. The reported device id is one higher.
  std::uint32_t index;
};
struct Queue {
  VK_LOADER_DATA loader_data;
  Device* device;
};
struct Device {
  VK_LOADER_DATA loader_data;
  PhysicalDevice* physical;
  // The one family the device was created with; queue lookups and command pools must name the same
  // one.
  std::uint32_t queue_family;
  // Set when the device was created with the fd extension; without it GetDeviceProcAddr hides
  // vkGetMemoryFdKHR.
  bool memory_fd_enabled;
  // Part of the device, not a separate allocation, so it lives and dies with it. Its address
  // differs from the device's because loader_data comes first, so both can be keys in g_live.
  Queue queue;
  int children = 0;  // images, memory and pools still alive
};
// Not dispatchable, like Image and Pool, so it carries no loader slot.
struct Memory {
  Device* device;
  // A memfd owned by this object and closed in FreeMemory. Exported descriptors are duplicates
  // with a lifetime of their own.
  int fd;
  VkDeviceSize size;
  // Whether the allocation asked for dma-buf export; GetMemoryFdKHR refuses the memory otherwise.
  bool dma_buf_exportable;
};
struct Image {
  Device* device;
  std::uint32_t width, height;
  // Bytes from the start of one row to the next, at least 4 * width. The memory requirements, the
  // reported layout and the pixel writes all use this value, so they must keep agreeing.
  VkDeviceSize pitch;
  // Not owned. Null until BindImageMemory succeeds, and null again once that memory is freed.
  Memory* memory = nullptr;
};
struct Pool;
// One recorded clear. It keeps the handle rather than an Image pointer, so Execute can check again
// that the image is still alive at submit.
struct Clear {
  VkImage image;
  VkClearColorValue color;
};
struct CommandBuffer {
  VK_LOADER_DATA loader_data;
  Pool* pool;
  // Begin moves to Recording and End to Executable; a submit accepts only Executable and turns
  // one-time buffers Invalid. Begin makes a buffer usable again from there.
  enum class State { Initial, Recording, Executable, Invalid } state = State::Initial;
  bool one_time = false;
  std::vector<Clear> clears;
};
struct Pool {
  Device* device;
  std::uint32_t queue_family;
  // Owns the buffers: those not freed one by one are deleted with the pool.
  std::vector<CommandBuffer*> buffers;
};

// Replaced as a whole by each CreateInstance, so the values of the latest instance apply to the
// whole process.
struct Settings {
  std::string log_path;
  std::uint32_t physical_devices = 1;
  // Comma-separated names for Fails, for example "vkCreateImage,no-fd". Most are entry points;
  // "no-fd" is a special case of GetMemoryFdKHR.
  std::string fail;
};

// Guards g_live. It is not recursive, so code holding it must not call Track, Untrack or Live.
std::mutex g_mu;
// Each object handed out and not yet released, keyed by its address.
std::unordered_map<const void*, Kind> g_live;
Settings g_settings;

// Misuse of the API ends the process instead of returning an error, so that it cannot be mistaken
// for a failure a driver may report.
[[noreturn]] void Abort(const std::string& why) {
  std::fprintf(stderr, "korvo test driver: %s\n", why.c_str());
  std::abort();
}

void Log(const std::string& line) {
  // Also the state before the first CreateInstance, when no settings have been read.
  if (g_settings.log_path.empty()) return;
  // Opened and closed for each line: nothing stays buffered, so lines survive an abort, and
  // O_APPEND adds them after what is already there.
  int fd = ::open(g_settings.log_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::string text = line + "\n";
  [[maybe_unused]] auto n = ::write(fd, text.data(), text.size());
  ::close(fd);
}

// Whether the settings tell this entry to fail. Callers pick the error code and the moment, which
// decides what state a failed call leaves behind.
bool Fails(std::string_view entry) {
  std::string_view list = g_settings.fail;
  while (!list.empty()) {
    auto comma = list.find(',');
    // Compares whole names, so "vkCreateImage" does not match "vkCreateImageView". For the last
    // name comma is npos, and substr takes the rest.
    if (list.substr(0, comma) == entry) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

// Registers a new object and returns it, so that creation and registration fit in one expression.
// Every object needs this before its handle goes out, or Live will reject it.
template <class T>
T* Track(T* object, Kind kind) {
  std::lock_guard lock(g_mu);
  g_live[object] = kind;
  return object;
}

// Called before the delete: once freed, the address could be given to a new object, whose entry
// would then be erased by mistake.
void Untrack(const void* object) {
  std::lock_guard lock(g_mu);
  g_live.erase(object);
}

// The object behind a handle the driver handed out and has not released; anything else aborts.
template <class T, class H>
T* Live(H handle, Kind kind) {
  const void* key = reinterpret_cast<const void*>(handle);
  std::lock_guard lock(g_mu);
  auto it = g_live.find(key);
  // Null is never registered, so it aborts here too. Entry points that accept a null handle must
  // return before calling this.
  if (it == g_live.end() || it->second != kind) {
    char text[96];
    std::snprintf(text, sizeof text, "invalid %s %p", KindName(kind), key);
    Abort(text);
  }
  return static_cast<T*>(const_cast<void*>(key));
}

// The reverse of the cast in Live; the handle is the address itself.
template <class H, class T>
H ToHandle(T* object) {
  return reinterpret_cast<H>(object);
}

// Walks a pNext chain to the first structure of the given type, or gives null. The caller must
// pass the S that belongs to the type, as the cast relies on it.
template <class S>
const S* FindInChain(const void* next, VkStructureType type) {
  for (auto* s = static_cast<const VkBaseInStructure*>(next); s != nullptr; s = s->pNext) {
    if (s->sType == type) return reinterpret_cast<const S*>(s);
  }
  return nullptr;
}

// The usual two-call pattern of Vulkan: with a null array only the count is reported, otherwise up
// to *count items are copied.
template <class T>
VkResult FillArray(const std::vector<T>& items, std::uint32_t* count, T* out) {
  if (out == nullptr) {
    *count = static_cast<std::uint32_t>(items.size());
    return VK_SUCCESS;
  }
  // With three items and room for two, two are copied, *count stays 2 and the result is
  // VK_INCOMPLETE. With room for five, three are copied and *count becomes 3.
  std::uint32_t n = std::min<std::uint32_t>(*count, static_cast<std::uint32_t>(items.size()));
  std::copy_n(items.begin(), n, out);
  *count = n;
  return n < items.size() ? VK_INCOMPLETE : VK_SUCCESS;
}

// ---- instance level ----

VKAPI_ATTR VkResult VKAPI_CALL EnumerateInstanceExtensionProperties(const char*, std::uint32_t* count,
                                                                      VkExtensionProperties*) {
  *count = 0;
  // The driver has no instance extensions of its own to add.
  return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL EnumerateInstanceVersion(std::uint32_t* version) {
  *version = VK_API_VERSION_1_2;
  return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL CreateInstance(const VkInstanceCreateInfo*, const VkAllocationCallbacks*,
                                              VkInstance* out) {
  const char* log = std::getenv("KORVO_TEST_DRIVER_LOG");
  const char* count = std::getenv("KORVO_TEST_DRIVER_PHYSICAL_DEVICES");
  const char* fail = std::getenv("KORVO_TEST_DRIVER_FAIL");
  // Unset variables mean no log, one physical device and no failures. A count of "0" gives an
  // instance without physical devices.
  g_settings = Settings{log ? log : "", count ? static_cast<std::uint32_t>(std::atoi(count)) : 1u, fail ? fail : ""};
  auto* instance = Track(new Instance{}, Kind::Instance);
  // The loader expects its magic value in the slot of each dispatchable object a driver returns,
  // and then puts its dispatch table there. It has to follow construction, which zeroes the slot.
  set_loader_magic_value(instance);
  for (std::uint32_t i = 0; i < g_settings.physical_devices; ++i) {
    auto* physical = Track(new PhysicalDevice{{}, instance, i}, Kind::PhysicalDevice);
    set_loader_magic_value(physical);
    instance->physical_devices.push_back(physical);
  }
  *out = ToHandle<VkInstance>(instance);
  return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL DestroyInstance(VkInstance handle, const VkAllocationCallbacks*) {
  if (handle == VK_NULL_HANDLE) return;
  auto* instance = Live<Instance>(handle, Kind::Instance);
  // Each device points to its physical device and through it to this instance, so deleting them
  // earlier would leave dangling pointers.
  if (instance->devices != 0) Abort("vkDestroyInstance with devices still alive");
  for (PhysicalDevice* physical : instance->physical_devices) {
    Untrack(physical);
    delete physical;
  }
  Untrack(instance);
  delete instance;
  Log("vkDestroyInstance");
}

VKAPI_ATTR VkResult VKAPI_CALL EnumeratePhysicalDevices(VkInstance handle, std::uint32_t* count,
                                                        VkPhysicalDevice* out) {
  auto* instance = Live<Instance>(handle, Kind::Instance);
  std::vector<VkPhysicalDevice> devices;
  for (PhysicalDevice* p : instance->physical_devices) devices.push_back(ToHandle<VkPhysicalDevice>(p));
  return FillArray(devices, count, out);
}

VKAPI_ATTR void VKAPI_CALL GetPhysicalDeviceProperties(VkPhysicalDevice handle, VkPhysicalDeviceProperties* out) {
  auto* physical = Live<PhysicalDevice>(handle, Kind::PhysicalDevice);
  *out = VkPhysicalDeviceProperties{};
  out->apiVersion = VK_API_VERSION_1_2;
  out->vendorID = kVendorId;
  // Makes devices distinguishable: index 0 reports id 1 and the name "korvo test driver 0".
  out->deviceID = physical->index + 1;
  out->deviceType = VK_PHYSICAL_DEVICE_TYPE_CPU;
  std::snprintf(out->deviceName, sizeof out->deviceName, "korvo test driver %u", physical->index);
  // The same limit is enforced in CreateImage and reported by the image format query.
  out->limits.maxImageDimension2D = kMaxImageDimension;
}

VKAPI_ATTR void VKAPI_CALL GetPhysicalDeviceQueueFamilyProperties(VkPhysicalDevice handle, std::uint32_t* count,
                                                                  VkQueueFamilyProperties* out) {
  // Called only for its check of the handle; the properties are the same for every physical
  // device.
  Live<PhysicalDevice>(handle, Kind::PhysicalDevice);
  std::vector<VkQueueFamilyProperties> families(kQueueFamilies);
  // Writing entries 0 and 1 needs kQueueFamilies to be at least 2. Only family 0 has graphics, so
  // the choice of family makes a difference.
  families[0].queueFlags = VK_QUEUE_GRAPHICS_BIT | VK_QUEUE_TRANSFER_BIT;
  families[1].queueFlags = VK_QUEUE_TRANSFER_BIT;
  for (auto& family : families) family.queueCount = 1;
  // The Vulkan function returns void, so VK_INCOMPLETE is dropped and a short array shows only in
  // *count.
  FillArray(families, count, out);
}

VKAPI_ATTR void VKAPI_CALL GetPhysicalDeviceMemoryProperties(VkPhysicalDevice handle,
                                                             VkPhysicalDeviceMemoryProperties* out) {
  Live<PhysicalDevice>(handle, Kind::PhysicalDevice);
  *out = VkPhysicalDeviceMemoryProperties{};
  // Type 0 is not device-local, so a helper that takes the first allowed type shows.
  out->memoryTypeCount = 2;
  // Each entry is property flags and heap index; both types share heap 0. AllocateMemory's index
  // check and the 0b11 mask in GetImageMemoryRequirements assume exactly these two types.
  out->memoryTypes[0] = {VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT | VK_MEMORY_PROPERTY_HOST_COHERENT_BIT, 0};
  out->memoryTypes[1] = {VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT | VK_MEMORY_PROPERTY_HOST_VISIBLE_BIT |
                             VK_MEMORY_PROPERTY_HOST_COHERENT_BIT,
                         0};
  out->memoryHeapCount = 1;
  // One heap of 1 << 30 bytes, which is 1 GiB.
  out->memoryHeaps[0] = {VkDeviceSize{1} << 30, VK_MEMORY_HEAP_DEVICE_LOCAL_BIT};
}

// Core entry points the loader insists on; the helper never calls them.
VKAPI_ATTR void VKAPI_CALL GetPhysicalDeviceFeatures(VkPhysicalDevice handle, VkPhysicalDeviceFeatures* out) {
  Live<PhysicalDevice>(handle, Kind::PhysicalDevice);
  *out = VkPhysicalDeviceFeatures{};
}

VKAPI_ATTR void VKAPI_CALL GetPhysicalDeviceFormatProperties(VkPhysicalDevice handle, VkFormat,
                                                             VkFormatProperties* out) {
  Live<PhysicalDevice>(handle, Kind::PhysicalDevice);
  *out = VkFormatProperties{};
}

VKAPI_ATTR VkResult VKAPI_CALL GetPhysicalDeviceImageFormatProperties(VkPhysicalDevice handle, VkFormat, VkImageType,
                                                                      VkImageTiling, VkImageUsageFlags,
                                                                      VkImageCreateFlags, VkImageFormatProperties*) {
  Live<PhysicalDevice>(handle, Kind::PhysicalDevice);
  // Image support is answered only through the second version of this query, which can carry the
  // external memory structures.
  return VK_ERROR_FORMAT_NOT_SUPPORTED;
}

// Exportable as dma-buf: exactly the images the helper makes.
VKAPI_ATTR VkResult VKAPI_CALL GetPhysicalDeviceImageFormatProperties2(VkPhysicalDevice handle,
                                                                       const VkPhysicalDeviceImageFormatInfo2* info,
                                                                       VkImageFormatProperties2* out) {
  Live<PhysicalDevice>(handle, Kind::PhysicalDevice);
  auto* external = FindInChain<VkPhysicalDeviceExternalImageFormatInfo>(
      info->pNext, VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_IMAGE_FORMAT_INFO);
  // Other formats and tilings are refused here just as in CreateImage, so the query does not
  // promise what creation would reject.
  if (info->format != VK_FORMAT_R8G8B8A8_UNORM || info->tiling != VK_IMAGE_TILING_LINEAR) {
    return VK_ERROR_FORMAT_NOT_SUPPORTED;
  }
  // One depth slice, one mip level, one array layer and one sample, again as CreateImage demands.
  out->imageFormatProperties = VkImageFormatProperties{{kMaxImageDimension, kMaxImageDimension, 1}, 1, 1,
                                                       VK_SAMPLE_COUNT_1_BIT, VkDeviceSize{1} << 30};
  // FindInChain returns const, but the output chain belongs to the caller and is meant to be
  // written, so the cast is fine here.
  auto* external_out = const_cast<VkExternalImageFormatProperties*>(FindInChain<VkExternalImageFormatProperties>(
      out->pNext, VK_STRUCTURE_TYPE_EXTERNAL_IMAGE_FORMAT_PROPERTIES));
  // Export is reported only if the caller names dma-buf and supplies the output structure.
  // Otherwise the call still succeeds and leaves any such structure as it came.
  if (external != nullptr && external_out != nullptr &&
      external->handleType == VK_EXTERNAL_MEMORY_HANDLE_TYPE_DMA_BUF_BIT_EXT) {
    external_out->externalMemoryProperties = {
        VK_EXTERNAL_MEMORY_FEATURE_EXPORTABLE_BIT | VK_EXTERNAL_MEMORY_FEATURE_IMPORTABLE_BIT,
        VK_EXTERNAL_MEMORY_HANDLE_TYPE_DMA_BUF_BIT_EXT, VK_EXTERNAL_MEMORY_HANDLE_TYPE_DMA_BUF_BIT_EXT};
  }
  return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL GetPhysicalDeviceSparseImageFormatProperties(VkPhysicalDevice handle, VkFormat,
                                                                        VkImageType, VkSampleCountFlagBits,
                                                                        VkImageUsageFlags, VkImageTiling,
                                                                        std::uint32_t* count,
                                                                        VkSparseImageFormatProperties*) {
  Live<PhysicalDevice>(handle, Kind::PhysicalDevice);
  *count = 0;
}

VKAPI_ATTR VkResult VKAPI_CALL EnumerateDeviceLayerProperties(VkPhysicalDevice, std::uint32_t* count,
                                                              VkLayerProperties*) {
  *count = 0;
  return VK_SUCCESS;
}

// The one list behind both the enumeration and the check in CreateDevice, so a device accepts
// exactly the extensions that were advertised.
std::vector<VkExtensionProperties> DeviceExtensions() {
  std::vector<VkExtensionProperties> out;
  for (const char* name : {VK_KHR_EXTERNAL_MEMORY_EXTENSION_NAME, VK_KHR_EXTERNAL_MEMORY_FD_EXTENSION_NAME,
                           VK_EXT_EXTERNAL_MEMORY_DMA_BUF_EXTENSION_NAME}) {
    VkExtensionProperties p{};
    std::snprintf(p.extensionName, sizeof p.extensionName, "%s", name);
    p.specVersion = 1;
    out.push_back(p);
  }
  return out;
}

VKAPI_ATTR VkResult VKAPI_CALL EnumerateDeviceExtensionProperties(VkPhysicalDevice handle, const char* layer,
                                                                  std::uint32_t* count, VkExtensionProperties* out) {
  Live<PhysicalDevice>(handle, Kind::PhysicalDevice);
  // The driver has no layers, so any layer name is unknown.
  if (layer != nullptr) return VK_ERROR_LAYER_NOT_PRESENT;
  return FillArray(DeviceExtensions(), count, out);
}

VKAPI_ATTR VkResult VKAPI_CALL CreateDevice(VkPhysicalDevice handle, const VkDeviceCreateInfo* info,
                                            const VkAllocationCallbacks*, VkDevice* out) {
  auto* physical = Live<PhysicalDevice>(handle, Kind::PhysicalDevice);
  // Device has room for a single queue, so other requests abort.
  if (info->queueCreateInfoCount != 1 || info->pQueueCreateInfos[0].queueCount != 1) {
    Abort("vkCreateDevice wants exactly one queue");
  }
  std::uint32_t family = info->pQueueCreateInfos[0].queueFamilyIndex;
  if (family >= kQueueFamilies) Abort("vkCreateDevice with a queue family the device does not have");
  bool memory_fd = false;
  for (std::uint32_t i = 0; i < info->enabledExtensionCount; ++i) {
    // As a string_view the comparison is by content; comparing the raw pointers would compare
    // addresses.
    std::string_view name = info->ppEnabledExtensionNames[i];
    auto known = DeviceExtensions();
    // An unknown extension is an ordinary refusal, not an abort. Nothing has been allocated yet,
    // so nothing needs undoing.
    if (std::ranges::none_of(known, [&](const VkExtensionProperties& p) { return name == p.extensionName; })) {
      return VK_ERROR_EXTENSION_NOT_PRESENT;
    }
    memory_fd |= name == VK_KHR_EXTERNAL_MEMORY_FD_EXTENSION_NAME;
  }
  auto* device = Track(new Device{{}, physical, family, memory_fd, {}, 0}, Kind::Device);
  set_loader_magic_value(device);
  device->queue.device = device;
  set_loader_magic_value(&device->queue);
  // The queue gets its own entry because its handle is checked separately; DestroyDevice removes
  // both.
  Track(&device->queue, Kind::Queue);
  // Undone in DestroyDevice; DestroyInstance aborts while it is not zero.
  physical->instance->devices++;
  *out = ToHandle<VkDevice>(device);
  return VK_SUCCESS;
}

// ---- device level ----

VKAPI_ATTR void VKAPI_CALL DestroyDevice(VkDevice handle, const VkAllocationCallbacks*) {
  if (handle == VK_NULL_HANDLE) return;
  auto* device = Live<Device>(handle, Kind::Device);
  // Images, memory and pools keep a pointer to the device. Each creation adds one and each release
  // takes one away, so a leaked object shows here.
  if (device->children != 0) Abort("vkDestroyDevice with images, memory or pools still alive");
  device->physical->instance->devices--;
  // The queue lies inside the device, so its entry has to go before the delete.
  Untrack(&device->queue);
  Untrack(device);
  delete device;
  Log("vkDestroyDevice");
}

VKAPI_ATTR void VKAPI_CALL GetDeviceQueue(VkDevice handle, std::uint32_t family, std::uint32_t index, VkQueue* out) {
  auto* device = Live<Device>(handle, Kind::Device);
  if (family != device->queue_family || index != 0) Abort("vkGetDeviceQueue for a queue the device was not made with");
  *out = ToHandle<VkQueue>(&device->queue);
}

VKAPI_ATTR VkResult VKAPI_CALL CreateImage(VkDevice handle, const VkImageCreateInfo* info,
                                           const VkAllocationCallbacks*, VkImage* out) {
  auto* device = Live<Device>(handle, Kind::Device);
  auto* external = FindInChain<VkExternalMemoryImageCreateInfo>(info->pNext,
                                                                VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_IMAGE_CREATE_INFO);
  // Only what the helper asks for is supported, so a wrong request fails instead of passing.
  if (external == nullptr || external->handleTypes != VK_EXTERNAL_MEMORY_HANDLE_TYPE_DMA_BUF_BIT_EXT ||
      info->imageType != VK_IMAGE_TYPE_2D || info->format != VK_FORMAT_R8G8B8A8_UNORM ||
      info->tiling != VK_IMAGE_TILING_LINEAR || info->mipLevels != 1 || info->arrayLayers != 1 ||
      info->extent.depth != 1 || info->usage != (VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT)) {
    // Returned before the failure switch and the log line, so an unsupported request leaves no
    // trace in the log.
    return VK_ERROR_FORMAT_NOT_SUPPORTED;
  }
  // Vulkan forbids such extents to the caller, so this is misuse and aborts, unlike the
  // unsupported combinations above.
  if (info->extent.width == 0 || info->extent.height == 0 || info->extent.width > kMaxImageDimension ||
      info->extent.height > kMaxImageDimension) {
    Abort("vkCreateImage with an extent beyond the device's limits");
  }
  // Comes after the checks, so a wrong request is still caught when a failure is configured, and
  // before the allocation, so there is nothing to clean up.
  if (Fails("vkCreateImage")) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  // Rounds the row size up to a multiple of the alignment. For an alignment of 256, a width of 65
  // gives 260 bytes and a pitch of 512, while 64 gives exactly 256. Widening first keeps the
  // product in 64 bits.
  VkDeviceSize pitch = (VkDeviceSize{info->extent.width} * 4 + kRowAlignment - 1) / kRowAlignment * kRowAlignment;
  auto* image = Track(new Image{device, info->extent.width, info->extent.height, pitch}, Kind::Image);
  device->children++;
  *out = ToHandle<VkImage>(image);
  Log("vkCreateImage " + std::to_string(image->width) + "x" + std::to_string(image->height));
  return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL DestroyImage(VkDevice device_handle, VkImage handle, const VkAllocationCallbacks*) {
  auto* device = Live<Device>(device_handle, Kind::Device);
  // Destroying a null handle is allowed and does nothing, but the device handle has been checked
  // by then.
  if (handle == VK_NULL_HANDLE) return;
  auto* image = Live<Image>(handle, Kind::Image);
  if (image->device != device) Abort("vkDestroyImage on another device");
  device->children--;
  Untrack(image);
  delete image;
  Log("vkDestroyImage");
}

VKAPI_ATTR void VKAPI_CALL GetImageMemoryRequirements(VkDevice device, VkImage handle, VkMemoryRequirements* out) {
  Live<Device>(device, Kind::Device);
  // The size covers whole rows with their padding, the alignment is 4096, and 0b11 allows memory
  // types 0 and 1.
  auto* image = Live<Image>(handle, Kind::Image);
  *out = VkMemoryRequirements{image->pitch * image->height, 4096, 0b11};
}

VKAPI_ATTR VkResult VKAPI_CALL AllocateMemory(VkDevice handle, const VkMemoryAllocateInfo* info,
                                              const VkAllocationCallbacks*, VkDeviceMemory* out) {
  auto* device = Live<Device>(handle, Kind::Device);
  if (info->memoryTypeIndex >= 2) Abort("vkAllocateMemory with a memory type the device does not have");
  auto* exported = FindInChain<VkExportMemoryAllocateInfo>(info->pNext, VK_STRUCTURE_TYPE_EXPORT_MEMORY_ALLOCATE_INFO);
  // handleTypes is a mask here, so the bit is tested; in GetMemoryFdKHR a single type is compared.
  bool dma_buf = exported != nullptr && (exported->handleTypes & VK_EXTERNAL_MEMORY_HANDLE_TYPE_DMA_BUF_BIT_EXT);
  // Logged before the failure switch, so the attempt and the chosen type show even if the
  // allocation then fails.
  Log("vkAllocateMemory type=" + std::to_string(info->memoryTypeIndex) + " dma-buf=" + (dma_buf ? "yes" : "no"));
  if (Fails("vkAllocateMemory")) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  // A memfd can be both mapped by Execute and handed out as a descriptor. It starts out as zeros
  // once sized.
  int fd = memfd_create("korvo-test-driver-memory", MFD_CLOEXEC);
  if (fd < 0 || ftruncate(fd, static_cast<off_t>(info->allocationSize)) != 0) Abort("memfd");
  auto* memory = Track(new Memory{device, fd, info->allocationSize, dma_buf}, Kind::Memory);
  device->children++;
  *out = ToHandle<VkDeviceMemory>(memory);
  return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL FreeMemory(VkDevice device_handle, VkDeviceMemory handle, const VkAllocationCallbacks*) {
  auto* device = Live<Device>(device_handle, Kind::Device);
  if (handle == VK_NULL_HANDLE) return;
  auto* memory = Live<Memory>(handle, Kind::Memory);
  if (memory->device != device) Abort("vkFreeMemory on another device");
  {
    // Images bound to this memory are unbound first, so that a later clear aborts with a clear
    // message instead of following a dangling pointer.
    std::lock_guard lock(g_mu);
    for (auto& [object, kind] : g_live) {
      // The cast is made for every object, but the pointer is followed only if the kind says it is
      // an image.
      auto* image = static_cast<Image*>(const_cast<void*>(object));
      if (kind == Kind::Image && image->memory == memory) image->memory = nullptr;
    }
  }
  ::close(memory->fd);
  device->children--;
  Untrack(memory);
  delete memory;
  Log("vkFreeMemory");
}

VKAPI_ATTR VkResult VKAPI_CALL BindImageMemory(VkDevice device, VkImage image_handle, VkDeviceMemory memory_handle,
                                               VkDeviceSize offset) {
  Live<Device>(device, Kind::Device);
  auto* image = Live<Image>(image_handle, Kind::Image);
  auto* memory = Live<Memory>(memory_handle, Kind::Memory);
  // Catches a second bind, an offset, and memory smaller than the image. Execute depends on the
  // size check to stay inside its mapping.
  if (image->memory != nullptr || offset != 0 || memory->size < image->pitch * image->height) {
    Abort("vkBindImageMemory that does not fit");
  }
  // A failed bind leaves the image without memory, so recording a clear of it aborts.
  if (Fails("vkBindImageMemory")) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  image->memory = memory;
  return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL GetImageSubresourceLayout(VkDevice device, VkImage handle, const VkImageSubresource*,
                                                     VkSubresourceLayout* out) {
  Live<Device>(device, Kind::Device);
  // The result is offset 0, the full size and the row pitch; the array and depth pitches are 0 for
  // a single 2D layer.
  auto* image = Live<Image>(handle, Kind::Image);
  *out = VkSubresourceLayout{0, image->pitch * image->height, image->pitch, 0, 0};
}

VKAPI_ATTR VkResult VKAPI_CALL GetMemoryFdKHR(VkDevice device, const VkMemoryGetFdInfoKHR* info, int* fd) {
  Live<Device>(device, Kind::Device);
  auto* memory = Live<Memory>(info->memory, Kind::Memory);
  Log("vkGetMemoryFdKHR dma-buf=" +
      std::string(info->handleType == VK_EXTERNAL_MEMORY_HANDLE_TYPE_DMA_BUF_BIT_EXT ? "yes" : "no"));
  // Both sides must agree: the type asked for now and the export declared when the memory was
  // allocated.
  if (info->handleType != VK_EXTERNAL_MEMORY_HANDLE_TYPE_DMA_BUF_BIT_EXT || !memory->dma_buf_exportable) {
    return VK_ERROR_INVALID_EXTERNAL_HANDLE;
  }
  if (Fails("vkGetMemoryFdKHR")) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  // Reports success but leaves *fd untouched, so a test can see how the caller copes with a driver
  // that gives no descriptor.
  if (Fails("no-fd")) return VK_SUCCESS;
  *fd = fcntl(memory->fd, F_DUPFD_CLOEXEC, 0);
  return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL CreateCommandPool(VkDevice handle, const VkCommandPoolCreateInfo* info,
                                                 const VkAllocationCallbacks*, VkCommandPool* out) {
  auto* device = Live<Device>(handle, Kind::Device);
  // The device has a queue in one family only, so buffers from a pool of another could not be
  // submitted.
  if (info->queueFamilyIndex != device->queue_family) Abort("vkCreateCommandPool for a family without a queue");
  if (Fails("vkCreateCommandPool")) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  auto* pool = Track(new Pool{device, info->queueFamilyIndex, {}}, Kind::Pool);
  device->children++;
  *out = ToHandle<VkCommandPool>(pool);
  return VK_SUCCESS;
}

// Leaves the pool's list alone: FreeCommandBuffers erases the entry itself, and DestroyCommandPool
// loops over that list, which must not change meanwhile.
void ReleaseCommandBuffer(CommandBuffer* cb) {
  Untrack(cb);
  delete cb;
}

VKAPI_ATTR void VKAPI_CALL DestroyCommandPool(VkDevice device_handle, VkCommandPool handle,
                                              const VkAllocationCallbacks*) {
  auto* device = Live<Device>(device_handle, Kind::Device);
  if (handle == VK_NULL_HANDLE) return;
  auto* pool = Live<Pool>(handle, Kind::Pool);
  if (pool->device != device) Abort("vkDestroyCommandPool on another device");
  for (CommandBuffer* cb : pool->buffers) ReleaseCommandBuffer(cb);
  device->children--;
  Untrack(pool);
  delete pool;
  Log("vkDestroyCommandPool");
}

VKAPI_ATTR VkResult VKAPI_CALL AllocateCommandBuffers(VkDevice device, const VkCommandBufferAllocateInfo* info,
                                                      VkCommandBuffer* out) {
  Live<Device>(device, Kind::Device);
  auto* pool = Live<Pool>(info->commandPool, Kind::Pool);
  // Checked once before the loop, so a configured failure allocates none of the buffers rather
  // than some.
  if (Fails("vkAllocateCommandBuffers")) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  for (std::uint32_t i = 0; i < info->commandBufferCount; ++i) {
    auto* cb = Track(new CommandBuffer{{}, pool}, Kind::CommandBuffer);
    set_loader_magic_value(cb);
    pool->buffers.push_back(cb);
    out[i] = ToHandle<VkCommandBuffer>(cb);
  }
  return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL FreeCommandBuffers(VkDevice device, VkCommandPool pool_handle, std::uint32_t count,
                                              const VkCommandBuffer* buffers) {
  Live<Device>(device, Kind::Device);
  auto* pool = Live<Pool>(pool_handle, Kind::Pool);
  for (std::uint32_t i = 0; i < count; ++i) {
    // Null entries are allowed and skipped; Live would abort on them.
    if (buffers[i] == VK_NULL_HANDLE) continue;
    auto* cb = Live<CommandBuffer>(buffers[i], Kind::CommandBuffer);
    // Erasing from the wrong pool would find nothing, and the real owner would later delete the
    // buffer a second time.
    if (cb->pool != pool) Abort("vkFreeCommandBuffers with a buffer of another pool");
    std::erase(pool->buffers, cb);
    ReleaseCommandBuffer(cb);
  }
}

VKAPI_ATTR VkResult VKAPI_CALL BeginCommandBuffer(VkCommandBuffer handle, const VkCommandBufferBeginInfo* info) {
  auto* cb = Live<CommandBuffer>(handle, Kind::CommandBuffer);
  // A failure here leaves the earlier state and recording as they were.
  if (Fails("vkBeginCommandBuffer")) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  cb->state = CommandBuffer::State::Recording;
  cb->one_time = (info->flags & VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT) != 0;
  // Starts the recording afresh, so a reused buffer does not replay its old clears.
  cb->clears.clear();
  return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL EndCommandBuffer(VkCommandBuffer handle) {
  auto* cb = Live<CommandBuffer>(handle, Kind::CommandBuffer);
  if (cb->state != CommandBuffer::State::Recording) Abort("vkEndCommandBuffer without vkBeginCommandBuffer");
  // On failure the buffer stays in Recording, so submitting it anyway aborts.
  if (Fails("vkEndCommandBuffer")) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  cb->state = CommandBuffer::State::Executable;
  return VK_SUCCESS;
}

VKAPI_ATTR void VKAPI_CALL CmdPipelineBarrier(VkCommandBuffer handle, VkPipelineStageFlags, VkPipelineStageFlags,
                                              VkDependencyFlags, std::uint32_t, const VkMemoryBarrier*,
                                              std::uint32_t, const VkBufferMemoryBarrier*, std::uint32_t count,
                                              const VkImageMemoryBarrier* barriers) {
  auto* cb = Live<CommandBuffer>(handle, Kind::CommandBuffer);
  if (cb->state != CommandBuffer::State::Recording) Abort("vkCmdPipelineBarrier outside recording");
  for (std::uint32_t i = 0; i < count; ++i) {
    Live<Image>(barriers[i].image, Kind::Image);
    // Barriers change nothing in memory; the log line is their only effect. Values are printed as
    // numbers: undefined to transfer destination reads "layout=0->7", and VK_QUEUE_FAMILY_IGNORED
    // reads 4294967295.
    Log("vkCmdPipelineBarrier layout=" + std::to_string(barriers[i].oldLayout) + "->" +
        std::to_string(barriers[i].newLayout) + " family=" + std::to_string(barriers[i].srcQueueFamilyIndex) + "->" +
        std::to_string(barriers[i].dstQueueFamilyIndex));
  }
}

VKAPI_ATTR void VKAPI_CALL CmdClearColorImage(VkCommandBuffer handle, VkImage image, VkImageLayout,
                                              const VkClearColorValue* color, std::uint32_t,
                                              const VkImageSubresourceRange*) {
  auto* cb = Live<CommandBuffer>(handle, Kind::CommandBuffer);
  if (cb->state != CommandBuffer::State::Recording) Abort("vkCmdClearColorImage outside recording");
  // Checked while recording and again in Execute, because the memory may be freed in between.
  if (Live<Image>(image, Kind::Image)->memory == nullptr) Abort("vkCmdClearColorImage of an image without memory");
  // The color is copied, since the caller's pointer need only be valid during this call.
  cb->clears.push_back({image, *color});
}

std::uint8_t Unorm8(float value) {
  // Clamps, scales and rounds halves up: 0.5 becomes 127.5 and then 128, 2.0 becomes 255 and -1.0
  // becomes 0.
  return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

void Execute(const Clear& clear) {
  auto* image = Live<Image>(clear.image, Kind::Image);
  if (image->memory == nullptr) Abort("submitted a clear of an image that lost its memory");
  // MAP_SHARED makes the writes reach the memfd, and with it any descriptor exported from this
  // memory.
  void* map = mmap(nullptr, image->memory->size, PROT_READ | PROT_WRITE, MAP_SHARED, image->memory->fd, 0);
  if (map == MAP_FAILED) Abort("mmap");
  // Reads the float member of the color union, which is the one that applies to a UNORM format.
  // The bytes are stored in R, G, B, A order.
  const std::uint8_t rgba[4] = {Unorm8(clear.color.float32[0]), Unorm8(clear.color.float32[1]),
                                Unorm8(clear.color.float32[2]), Unorm8(clear.color.float32[3])};
  for (std::uint32_t y = 0; y < image->height; ++y) {
    // Steps by the pitch, not by 4 * width. The padding at the end of a row is not touched.
    auto* row = static_cast<std::uint8_t*>(map) + y * image->pitch;
    for (std::uint32_t x = 0; x < image->width; ++x) std::memcpy(row + 4 * x, rgba, 4);
  }
  munmap(map, image->memory->size);
}

VKAPI_ATTR VkResult VKAPI_CALL QueueSubmit(VkQueue queue, std::uint32_t count, const VkSubmitInfo* submits, VkFence) {
  Live<Queue>(queue, Kind::Queue);
  // Fails before any work, so no pixels change and the buffers stay executable.
  if (Fails("vkQueueSubmit")) return VK_ERROR_OUT_OF_DEVICE_MEMORY;
  for (std::uint32_t s = 0; s < count; ++s) {
    for (std::uint32_t i = 0; i < submits[s].commandBufferCount; ++i) {
      auto* cb = Live<CommandBuffer>(submits[s].pCommandBuffers[i], Kind::CommandBuffer);
      if (cb->state != CommandBuffer::State::Executable) Abort("vkQueueSubmit of a command buffer not executable");
      // Runs the clears at once and in recorded order, so the pixels are complete when the submit
      // returns.
      for (const Clear& clear : cb->clears) Execute(clear);
      // A one-time buffer has to be recorded again before its next submit; others stay executable.
      if (cb->one_time) cb->state = CommandBuffer::State::Invalid;
    }
  }
  return VK_SUCCESS;
}

VKAPI_ATTR VkResult VKAPI_CALL QueueWaitIdle(VkQueue queue) {
  Live<Queue>(queue, Kind::Queue);
  // Submits finish before they return, so there is nothing to wait for. The configured failure
  // reports a lost device, although the pixels have been written.
  return Fails("vkQueueWaitIdle") ? VK_ERROR_DEVICE_LOST : VK_SUCCESS;
}

// Declared ahead because the table below holds its address, while its definition searches that
// table.
PFN_vkVoidFunction GetDeviceProcAddr(VkDevice device, const char* name);

struct Entry {
  const char* name;
  PFN_vkVoidFunction fn;
  // True for functions that GetDeviceProcAddr may return; the instance lookup ignores it.
  bool device_level;
};

// Builds the public name from the function's own: KORVO_ENTRY(CreateImage, true) gives
// "vkCreateImage" and &CreateImage, so a function must be named exactly as in Vulkan, without the
// prefix.
#define KORVO_ENTRY(name, device_level) \
  Entry { "vk" #name, reinterpret_cast<PFN_vkVoidFunction>(&name), device_level }
// A new entry point can be found by the loader only once it is listed here.
const Entry kEntries[] = {
    KORVO_ENTRY(EnumerateInstanceExtensionProperties, false),
    KORVO_ENTRY(EnumerateInstanceVersion, false),
    KORVO_ENTRY(CreateInstance, false),
    KORVO_ENTRY(DestroyInstance, false),
    KORVO_ENTRY(EnumeratePhysicalDevices, false),
    KORVO_ENTRY(GetPhysicalDeviceProperties, false),
    KORVO_ENTRY(GetPhysicalDeviceQueueFamilyProperties, false),
    KORVO_ENTRY(GetPhysicalDeviceMemoryProperties, false),
    KORVO_ENTRY(EnumerateDeviceExtensionProperties, false),
    KORVO_ENTRY(EnumerateDeviceLayerProperties, false),
    KORVO_ENTRY(GetPhysicalDeviceFeatures, false),
    KORVO_ENTRY(GetPhysicalDeviceFormatProperties, false),
    KORVO_ENTRY(GetPhysicalDeviceImageFormatProperties, false),
    KORVO_ENTRY(GetPhysicalDeviceImageFormatProperties2, false),
    KORVO_ENTRY(GetPhysicalDeviceSparseImageFormatProperties, false),
    KORVO_ENTRY(CreateDevice, false),
    KORVO_ENTRY(GetDeviceProcAddr, true),
    KORVO_ENTRY(DestroyDevice, true),
    KORVO_ENTRY(GetDeviceQueue, true),
    KORVO_ENTRY(CreateImage, true),
    KORVO_ENTRY(DestroyImage, true),
    KORVO_ENTRY(GetImageMemoryRequirements, true),
    KORVO_ENTRY(AllocateMemory, true),
    KORVO_ENTRY(FreeMemory, true),
    KORVO_ENTRY(BindImageMemory, true),
    KORVO_ENTRY(GetImageSubresourceLayout, true),
    KORVO_ENTRY(GetMemoryFdKHR, true),
    KORVO_ENTRY(CreateCommandPool, true),
    KORVO_ENTRY(DestroyCommandPool, true),
    KORVO_ENTRY(AllocateCommandBuffers, true),
    KORVO_ENTRY(FreeCommandBuffers, true),
    KORVO_ENTRY(BeginCommandBuffer, true),
    KORVO_ENTRY(EndCommandBuffer, true),
    KORVO_ENTRY(CmdPipelineBarrier, true),
    KORVO_ENTRY(CmdClearColorImage, true),
    KORVO_ENTRY(QueueSubmit, true),
    KORVO_ENTRY(QueueWaitIdle, true),
};
#undef KORVO_ENTRY

// Linear search by exact name; null means the driver does not have the function.
const Entry* FindEntry(const char* name) {
  for (const Entry& entry : kEntries) {
    if (std::strcmp(entry.name, name) == 0) return &entry;
  }
  return nullptr;
}

PFN_vkVoidFunction GetDeviceProcAddr(VkDevice handle, const char* name) {
  auto* device = Live<Device>(handle, Kind::Device);
  const Entry* entry = FindEntry(name);
  // Instance-level names are answered with null here, just like unknown ones.
  if (entry == nullptr || !entry->device_level) return nullptr;
  // Like a real driver, an extension's functions exist only when it was enabled.
  if (entry->fn == reinterpret_cast<PFN_vkVoidFunction>(&GetMemoryFdKHR) && !device->memory_fd_enabled) return nullptr;
  return entry->fn;
}

}  // namespace

// Ignores the instance, as the loader must find vkCreateInstance before one exists. It is not in
// the table and so answers for its own name first. Device-level functions are returned as well,
// without the extension check.
PFN_vkVoidFunction GetInstanceProcAddr(VkInstance, const char* name) {
  if (std::strcmp(name, "vkGetInstanceProcAddr") == 0) return reinterpret_cast<PFN_vkVoidFunction>(&GetInstanceProcAddr);
  const Entry* entry = FindEntry(name);
  return entry == nullptr ? nullptr : entry->fn;
}

}  // namespace korvo::host_vulkan::test_driver

extern "C" {

// Settles on the lower of the two interface versions: a loader that offers 7 gets 5, one that
// offers 3 keeps 3.
__attribute__((visibility("default"))) VKAPI_ATTR VkResult VKAPI_CALL
vk_icdNegotiateLoaderICDInterfaceVersion(std::uint32_t* version) {
  *version = std::min<std::uint32_t>(*version, 5);
  return VK_SUCCESS;
}

// Exported under this exact name, with default visibility, because the loader looks it up in the
// library; the functions above are reached through it.
__attribute__((visibility("default"))) VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL
vk_icdGetInstanceProcAddr(VkInstance instance, const char* name) {
  return korvo::host_vulkan::test_driver::GetInstanceProcAddr(instance, name);
}

// Uses the same lookup as above; an unknown name gives null.
__attribute__((visibility("default"))) VKAPI_ATTR PFN_vkVoidFunction VKAPI_CALL
vk_icdGetPhysicalDeviceProcAddr(VkInstance instance, const char* name) {
  return korvo::host_vulkan::test_driver::GetInstanceProcAddr(instance, name);
}
}
