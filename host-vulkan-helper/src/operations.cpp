// The Vulkan operations: instances, physical devices, devices and queues; dma-buf colour images,
// their memory, command pools and the one clear a command buffer records.

#include "helper_process.hpp"
#include "log.hpp"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::host_vulkan::helper_process {
namespace {

// The export probe, image creation, memory allocation and descriptor export all name this one
// handle type. They have to agree, because the probe's answer says nothing about images made for
// another type.
constexpr auto kDmaBuf = VK_EXTERNAL_MEMORY_HANDLE_TYPE_DMA_BUF_BIT_EXT;

// The pointers borrow from `names`, so the strings must stay alive and unchanged until the create
// call that reads them has returned. Looping by reference matters too: a copy made for each pass
// would leave its pointer dangling.
std::vector<const char*> NamePointers(const std::vector<std::string>& names) {
  std::vector<const char*> out;
  for (const std::string& name : names) out.push_back(name.c_str());
  return out;
}

// The lowest allowed type that is device-local, else the lowest allowed type at all.
std::optional<std::uint32_t> PickMemoryType(const VkPhysicalDeviceMemoryProperties& properties, std::uint32_t allowed) {
  // The bound keeps the index inside memoryTypes and the shift below at 1u << 31 at most.
  const std::uint32_t count = std::min<std::uint32_t>(properties.memoryTypeCount, VK_MAX_MEMORY_TYPES);
  std::optional<std::uint32_t> any;
  for (std::uint32_t i = 0; i < count; ++i) {
    // With allowed = 0b1010, types 0 and 2 are skipped. If type 1 is not device-local and type 3
    // is, 1 is remembered but 3 is returned; if neither is, the result is 1.
    if ((allowed & (1u << i)) == 0) continue;
    if (properties.memoryTypes[i].propertyFlags & VK_MEMORY_PROPERTY_DEVICE_LOCAL_BIT) return i;
    if (!any) any = i;
  }
  // Empty when the mask names none of the existing types; the caller then has to give up on the
  // image.
  return any;
}

// Logs "<call> returned <result>" when the call failed.
bool Failed(VkResult result, std::string_view call) {
  // Any code but VK_SUCCESS counts as a failure, including positive ones such as VK_INCOMPLETE,
  // which is why the fetch of physical devices tests its result itself.
  if (result == VK_SUCCESS) return false;
  LogErr("{} returned {}", call, static_cast<int>(result));
  return true;
}

// Mip level 0 and array layer 0, one of each. That is the whole image, since images are created
// with a single level and layer, and both barriers and the clear share it so that they cover the
// same pixels.
VkImageSubresourceRange ColorRange() { return {VK_IMAGE_ASPECT_COLOR_BIT, 0, 1, 0, 1}; }

// The probe and the image creation share these two constants because the driver's answer holds
// only for the combination it was asked about. Type and tiling are written out in both places and
// must be changed together.
constexpr VkFormat kImageFormat = VK_FORMAT_R8G8B8A8_UNORM;
constexpr VkImageUsageFlags kImageUsage = VK_IMAGE_USAGE_TRANSFER_SRC_BIT | VK_IMAGE_USAGE_TRANSFER_DST_BIT;

// Asks the driver whether the images of CREATE_DMA_BUF_COLOR_IMAGE can be exported as dma-buf. A
// driver without dma-buf export may still hand out a descriptor for that handle type (Mesa's
// software driver gives its own memory file, whose pixels start past a header), which a client
// would take for the image.
void ProbeDmaBufExport(const helper::InstanceDispatch& fns, VkPhysicalDevice physical, helper::DeviceOrigin& origin) {
  VkPhysicalDeviceExternalImageFormatInfo external{};
  external.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_EXTERNAL_IMAGE_FORMAT_INFO;
  external.handleType = kDmaBuf;
  VkPhysicalDeviceImageFormatInfo2 info{};
  info.sType = VK_STRUCTURE_TYPE_PHYSICAL_DEVICE_IMAGE_FORMAT_INFO_2;
  // Chaining this makes the query answer for an image whose memory is exported as dma-buf, not for
  // a plain image.
  info.pNext = &external;
  info.format = kImageFormat;
  info.type = VK_IMAGE_TYPE_2D;
  info.tiling = VK_IMAGE_TILING_LINEAR;
  info.usage = kImageUsage;
  VkExternalImageFormatProperties external_properties{};
  external_properties.sType = VK_STRUCTURE_TYPE_EXTERNAL_IMAGE_FORMAT_PROPERTIES;
  VkImageFormatProperties2 properties{};
  properties.sType = VK_STRUCTURE_TYPE_IMAGE_FORMAT_PROPERTIES_2;
  properties.pNext = &external_properties;
  // A combination the driver rejects leaves `origin` as it was passed in and does not fail
  // CREATE_DEVICE; the device can still be used for everything but images.
  if (fns.vkGetPhysicalDeviceImageFormatProperties2(physical, &info, &properties) != VK_SUCCESS) return;
  origin.dma_buf_export = (external_properties.externalMemoryProperties.externalMemoryFeatures &
                           VK_EXTERNAL_MEMORY_FEATURE_EXPORTABLE_BIT) != 0;
  // The limit for exactly this combination, kept with the device so that an image request can be
  // checked without asking the driver again.
  origin.max_extent = properties.imageFormatProperties.maxExtent;
}

}  // namespace

// A miss is only logged here, under the op's wire name; the caller must still send the failure
// reply and return.
std::optional<helper::DeviceRecord> Session::KnownDevice(Op op, Handle device) {
  auto record = tables_.LookupDevice(device);
  if (!record) LogErr("{} for unknown device 0x{:x}", InfoOf(op).name, device);
  return record;
}

// Each path through here sends exactly one reply. An error from Vulkan goes back as its own code,
// while a failure on the helper's side, a missing loader or a failed registration, goes back as
// kInitFailed.
void Session::Answer(const CreateInstanceRequest& request) {
  const helper::LoaderRecord* loader = helper::Loader();
  if (loader == nullptr) {
    LogErr("Loader unavailable; cannot CREATE_INSTANCE");
    return SendResult(Op::CreateInstance, kInitFailed);
  }
  VkApplicationInfo app{};
  app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
  app.pApplicationName = "korvo";
  app.applicationVersion = 1;
  app.pEngineName = "korvo";
  app.engineVersion = 1;
  // 0 leaves the choice to the helper, which asks for 1.2; any other value is passed on as given.
  // The export probe uses vkGetPhysicalDeviceImageFormatProperties2, which is core from 1.1 on.
  app.apiVersion = request.api_version == 0 ? VK_API_VERSION_1_2 : request.api_version;
  std::vector<const char*> extensions = NamePointers(request.extensions);
  VkInstanceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
  info.pApplicationInfo = &app;
  info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.empty() ? nullptr : extensions.data();

  VkInstance instance = VK_NULL_HANDLE;
  VkResult result = loader->vkCreateInstance(&info, nullptr, &instance);
  if (result != VK_SUCCESS) {
    LogErr("vkCreateInstance returned VkResult={}", static_cast<int>(result));
    return SendResult(Op::CreateInstance, result);
  }
  if (!tables_.RegisterInstance(ToWire(instance))) {
    LogErr("RegisterInstance failed; destroying instance");
    // No dispatch was registered for this instance, so its destroy function is fetched by name
    // from the loader. The client is never told the handle, so an instance left alive here could
    // not be released by request.
    auto destroy = reinterpret_cast<PFN_vkDestroyInstance>(loader->vkGetInstanceProcAddr(instance, "vkDestroyInstance"));
    if (destroy != nullptr) destroy(instance, nullptr);
    return SendResult(Op::CreateInstance, kInitFailed);
  }
  Reply reply(Op::CreateInstance, VK_SUCCESS);
  // The op and the result take bytes 0 to 7, so the handle fills bytes 8 to 15 of the 16-byte
  // reply.
  reply.PutU64(8, ToWire(instance));
  Send(reply);
}

// The instance's own table entry is left in place; DESTROY_INSTANCE removes it once this returns.
void Session::DestroyInstanceAndDevices(Handle instance, const helper::InstanceDispatch& fns) {
  // Devices cannot outlive their instance: the loader frees what their destruction still needs.
  for (Handle device : tables_.DevicesOfInstance(instance)) {
    // Each pass removes a device from the tables, so the list being walked must not be a live view
    // of them.
    if (auto record = tables_.LookupDevice(device)) DestroyDeviceAndChildren(device, record->fns);
  }
  fns.vkDestroyInstance(ToVk<VkInstance>(instance), nullptr);
}

// A null, unknown or known instance is answered with VK_SUCCESS alike, so a client that repeats
// the request gets the same answer; the unknown case shows only in the log.
void Session::Answer(const DestroyInstanceRequest& request) {
  if (request.instance != 0) {
    if (auto fns = tables_.LookupInstance(request.instance)) {
      DestroyInstanceAndDevices(request.instance, *fns);
    } else {
      LogErr("DESTROY_INSTANCE for unknown instance 0x{:x}", request.instance);
    }
    // This has to follow the destruction, which finds the instance's devices through the tables.
    // It runs for an unknown handle as well.
    tables_.UnregisterInstance(request.instance);
  }
  SendResult(Op::DestroyInstance, VK_SUCCESS);
}

void Session::Answer(const EnumeratePhysicalDevicesRequest& request) {
  constexpr Op op = Op::EnumeratePhysicalDevices;
  auto fns = tables_.LookupInstance(request.instance);
  if (!fns) {
    LogErr("ENUMERATE_PHYSICAL_DEVICES for unknown instance 0x{:x}", request.instance);
    return SendResult(op, kInitFailed);
  }
  auto instance = ToVk<VkInstance>(request.instance);
  std::uint32_t count = 0;
  // The usual two calls: a null array asks only for the count, and the second call fetches the
  // handles.
  VkResult result = fns->vkEnumeratePhysicalDevices(instance, &count, nullptr);
  if (Failed(result, "vkEnumeratePhysicalDevices (count)")) return SendResult(op, result);
  // The reply and the array below have room for kMaxPhysicalDevices handles, so surplus devices
  // are left out and the request still succeeds.
  if (count > kMaxPhysicalDevices) {
    LogErr("ENUMERATE_PHYSICAL_DEVICES truncating: loader has {} devices, wire cap is {}", count, kMaxPhysicalDevices);
    count = kMaxPhysicalDevices;
  }
  std::array<VkPhysicalDevice, kMaxPhysicalDevices> devices{};
  if (count > 0) {
    result = fns->vkEnumeratePhysicalDevices(instance, &count, devices.data());
    // VK_INCOMPLETE is a normal outcome when the count was cut above, or when a device appeared
    // between the two calls. The handles that were written are still valid.
    if (result != VK_SUCCESS && result != VK_INCOMPLETE) {
      LogErr("vkEnumeratePhysicalDevices (fetch) returned {}", static_cast<int>(result));
      return SendResult(op, result);
    }
    // The driver has rewritten `count`; this keeps the span and the reply loop below within the
    // array.
    count = std::min(count, kMaxPhysicalDevices);
  }
  std::array<Handle, kMaxPhysicalDevices> handles{};
  // The whole array is converted, but only the first `count` handles are registered and sent.
  // Unused slots are null and become 0.
  std::ranges::transform(devices, handles.begin(), [](VkPhysicalDevice d) { return ToWire(d); });
  // Without this step GET_PHYSICAL_DEVICE_PROPERTIES and CREATE_DEVICE would refuse the handles
  // the client is about to receive, as both look them up in the tables.
  tables_.RegisterPhysicalDevices(request.instance, std::span(handles).first(count));
  Reply reply(op, VK_SUCCESS);
  reply.PutU32(8, count);
  // Handle i goes to 16 + 8 * i, so the first is at 16 and the third at 32. The count at offset 8
  // tells the client how many slots are filled.
  for (std::uint32_t i = 0; i < count; ++i) reply.PutU64(16 + 8 * i, handles[i]);
  Send(reply);
}

void Session::Answer(const GetPhysicalDevicePropertiesRequest& request) {
  constexpr Op op = Op::GetPhysicalDeviceProperties;
  if (request.physical_device == 0) {
    LogErr("GET_PHYSICAL_DEVICE_PROPERTIES with null device id");
    return SendResult(op, kInitFailed);
  }
  // This and the next check give the same result code; they are kept apart so that the log can
  // tell a skipped CREATE_INSTANCE from a wrong handle.
  if (!tables_.HasInstances()) {
    LogErr("GET_PHYSICAL_DEVICE_PROPERTIES: no instance dispatch has vkGetPhysicalDeviceProperties; was "
           "CREATE_INSTANCE skipped?");
    return SendResult(op, kInitFailed);
  }
  // The handle has to have been registered, as ENUMERATE_PHYSICAL_DEVICES does. The record also
  // brings the dispatch of the instance the device belongs to, which is the one the call below
  // must go through.
  auto owner = tables_.LookupPhysicalDevice(request.physical_device);
  if (!owner) {
    LogErr("GET_PHYSICAL_DEVICE_PROPERTIES for unknown physical device 0x{:x}", request.physical_device);
    return SendResult(op, kInitFailed);
  }
  VkPhysicalDeviceProperties properties{};
  owner->fns.vkGetPhysicalDeviceProperties(ToVk<VkPhysicalDevice>(request.physical_device), &properties);
  Reply reply(op, VK_SUCCESS);
  reply.PutU32(8, properties.vendorID);
  reply.PutU32(12, properties.deviceID);
  // At most kDeviceNameSize - 1 bytes are taken, without the terminator, so a long name is cut and
  // the last byte of the name field is never written.
  const std::size_t name_length = strnlen(properties.deviceName, kDeviceNameSize - 1);
  reply.PutBytes(16, std::as_bytes(std::span(properties.deviceName, name_length)));
  Send(reply);
}

// Makes a device with a single queue of the requested family. The family is kept in the device's
// origin, where GET_DEVICE_QUEUE and CREATE_COMMAND_POOL compare later requests with it.
void Session::Answer(const CreateDeviceRequest& request) {
  constexpr Op op = Op::CreateDevice;
  if (request.physical_device == 0) {
    LogErr("CREATE_DEVICE with null physical_device_id");
    return SendResult(op, kInitFailed);
  }
  if (!tables_.HasInstances()) {
    LogErr("CREATE_DEVICE: no instance dispatch with vkCreateDevice / vkGetDeviceProcAddr; was CREATE_INSTANCE skipped?");
    return SendResult(op, kInitFailed);
  }
  auto owner = tables_.LookupPhysicalDevice(request.physical_device);
  if (!owner) {
    LogErr("CREATE_DEVICE for unknown physical device 0x{:x}", request.physical_device);
    return SendResult(op, kInitFailed);
  }
  auto physical = ToVk<VkPhysicalDevice>(request.physical_device);
  std::uint32_t families = 0;
  owner->fns.vkGetPhysicalDeviceQueueFamilyProperties(physical, &families, nullptr);
  // Valid indices run from 0 to families - 1, so with 2 families an index of 2 is refused. Vulkan
  // treats a wrong index as invalid use, not as an error the driver must report, so it has to be
  // caught here.
  if (request.queue_family >= families) {
    LogErr("CREATE_DEVICE: queue family {} out of range ({} families)", request.queue_family, families);
    return SendResult(op, kInitFailed);
  }

  // Vulkan reads the priority through a pointer during vkCreateDevice, so this variable has to
  // live until that call returns.
  const float priority = 1.0f;
  VkDeviceQueueCreateInfo queue{};
  queue.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
  queue.queueFamilyIndex = request.queue_family;
  queue.queueCount = 1;
  queue.pQueuePriorities = &priority;
  std::vector<const char*> extensions = NamePointers(request.extensions);
  VkDeviceCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
  info.queueCreateInfoCount = 1;
  info.pQueueCreateInfos = &queue;
  info.enabledExtensionCount = static_cast<std::uint32_t>(extensions.size());
  info.ppEnabledExtensionNames = extensions.empty() ? nullptr : extensions.data();

  VkDevice device = VK_NULL_HANDLE;
  VkResult result = owner->fns.vkCreateDevice(physical, &info, nullptr, &device);
  if (Failed(result, "vkCreateDevice")) return SendResult(op, result);
  helper::DeviceOrigin origin{
      .instance = owner->instance, .physical_device = request.physical_device, .queue_family = request.queue_family};
  // The probe has to fill in the origin before RegisterDevice takes it, because
  // CREATE_DMA_BUF_COLOR_IMAGE reads the export flag and the size limit from the registered
  // record.
  ProbeDmaBufExport(owner->fns, physical, origin);
  if (!tables_.RegisterDevice(ToWire(device), owner->fns.vkGetDeviceProcAddr, origin)) {
    LogErr("RegisterDevice failed; destroying device");
    // There is no device record to take the function from, so it is looked up by name. The device
    // must go now, as the client never learns its handle.
    auto destroy = reinterpret_cast<PFN_vkDestroyDevice>(owner->fns.vkGetDeviceProcAddr(device, "vkDestroyDevice"));
    if (destroy != nullptr) destroy(device, nullptr);
    return SendResult(op, kInitFailed);
  }
  Reply reply(op, VK_SUCCESS);
  reply.PutU64(8, ToWire(device));
  Send(reply);
}

// The device's table entry is removed first, and `fns` is used after that, so it must not refer
// into the tables. The callers pass the dispatch of the record they hold.
void Session::DestroyDeviceAndChildren(Handle device, const helper::DeviceDispatch& fns) {
  // A device goes with everything made from it; the client may have left some behind.
  helper::DeviceChildren children = tables_.UnregisterDevice(device);
  auto vk_device = ToVk<VkDevice>(device);
  // The order matters. Destroying a pool also frees its command buffers, so nothing recorded
  // refers to the images when they go; images go before the memory bound to them; and the device
  // is last because each call above needs it.
  for (Handle pool : children.pools) fns.vkDestroyCommandPool(vk_device, ToVk<VkCommandPool>(pool), nullptr);
  for (Handle image : children.images) fns.vkDestroyImage(vk_device, ToVk<VkImage>(image), nullptr);
  for (Handle memory : children.memory) fns.vkFreeMemory(vk_device, ToVk<VkDeviceMemory>(memory), nullptr);
  fns.vkDestroyDevice(vk_device, nullptr);
}

void Session::Answer(const DestroyDeviceRequest& request) {
  if (request.device != 0) {
    if (auto record = tables_.LookupDevice(request.device)) {
      DestroyDeviceAndChildren(request.device, record->fns);
    } else {
      LogErr("DESTROY_DEVICE for unknown device 0x{:x}", request.device);
      // Clears what the tables may still hold under this handle. The children it returns are
      // dropped without driver calls, since there is no dispatch to make them with.
      tables_.UnregisterDevice(request.device);
    }
  }
  SendResult(Op::DestroyDevice, VK_SUCCESS);
}

void Session::Answer(const GetDeviceQueueRequest& request) {
  constexpr Op op = Op::GetDeviceQueue;
  auto record = KnownDevice(op, request.device);
  if (!record) return SendResult(op, kInitFailed);
  // The device was made with one queue of one family; asking the driver for another is undefined.
  if (request.queue_family != record->origin.queue_family || request.queue_index != 0) {
    LogErr("GET_DEVICE_QUEUE: device 0x{:x} has no queue family={} index={}", request.device, request.queue_family,
           request.queue_index);
    return SendResult(op, kInitFailed);
  }
  VkQueue queue = VK_NULL_HANDLE;
  record->fns.vkGetDeviceQueue(ToVk<VkDevice>(request.device), request.queue_family, request.queue_index, &queue);
  // vkGetDeviceQueue returns no result code, so a handle that is still null is the only sign that
  // it failed.
  if (queue == VK_NULL_HANDLE) {
    LogErr("GET_DEVICE_QUEUE returned null queue for family={} index={}", request.queue_family, request.queue_index);
    return SendResult(op, kInitFailed);
  }
  // SUBMIT_AND_WAIT names a queue but no device and finds the device through this entry, so a
  // queue the client has not fetched first is refused there.
  tables_.RegisterQueue(ToWire(queue), request.device);
  Reply reply(op, VK_SUCCESS);
  reply.PutU64(8, ToWire(queue));
  Send(reply);
}

// Works in the order Vulkan needs: create the image, ask what memory it wants, allocate, bind.
// Each failure undoes what the earlier steps made before replying, and registration waits until
// all of them have succeeded, so the tables never hold a half-built image.
void Session::Answer(const CreateDmaBufColorImageRequest& request) {
  constexpr Op op = Op::CreateDmaBufColorImage;
  auto record = KnownDevice(op, request.device);
  if (!record) return SendResult(op, kInitFailed);
  if (request.width == 0 || request.height == 0) {
    LogErr("CREATE_DMA_BUF_COLOR_IMAGE: zero-sized image ({}x{})", request.width, request.height);
    return SendResult(op, kInitFailed);
  }
  // Decided by the probe when the device was created. It is checked here because creating the
  // image and allocating its memory might succeed even so.
  if (!record->origin.dma_buf_export) {
    LogErr("CREATE_DMA_BUF_COLOR_IMAGE: device 0x{:x} offers no dma-buf export of linear RGBA images", request.device);
    return SendResult(op, kInitFailed);
  }
  const VkExtent3D& limit = record->origin.max_extent;
  // The limits are inclusive: with a maximum width of 16384, a width of 16384 passes and 16385 is
  // refused.
  if (request.width > limit.width || request.height > limit.height) {
    LogErr("CREATE_DMA_BUF_COLOR_IMAGE: image too large ({}x{}, max {}x{})", request.width, request.height, limit.width,
           limit.height);
    return SendResult(op, kInitFailed);
  }
  // The memory types belong to the physical device and are queried through an instance-level
  // function, so the device's origin is followed back to the dispatch of its instance.
  auto owner = tables_.LookupPhysicalDevice(record->origin.physical_device);
  if (!owner) {
    LogErr("CREATE_DMA_BUF_COLOR_IMAGE: no instance dispatch with vkGetPhysicalDeviceMemoryProperties");
    return SendResult(op, kInitFailed);
  }
  const helper::DeviceDispatch& fns = record->fns;
  auto device = ToVk<VkDevice>(request.device);

  VkExternalMemoryImageCreateInfo external{};
  external.sType = VK_STRUCTURE_TYPE_EXTERNAL_MEMORY_IMAGE_CREATE_INFO;
  external.handleTypes = kDmaBuf;
  VkImageCreateInfo image_info{};
  image_info.sType = VK_STRUCTURE_TYPE_IMAGE_CREATE_INFO;
  // Tells the driver that the image will be bound to exportable memory; the handle type has to
  // match the one in the allocation below.
  image_info.pNext = &external;
  image_info.imageType = VK_IMAGE_TYPE_2D;
  image_info.format = kImageFormat;
  image_info.extent = {request.width, request.height, 1};
  image_info.mipLevels = 1;
  image_info.arrayLayers = 1;
  image_info.samples = VK_SAMPLE_COUNT_1_BIT;
  // Linear tiling stores the pixels row by row, which is what allows the reply to describe them
  // with one row pitch.
  image_info.tiling = VK_IMAGE_TILING_LINEAR;
  image_info.usage = kImageUsage;
  image_info.sharingMode = VK_SHARING_MODE_EXCLUSIVE;
  image_info.initialLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  VkImage image = VK_NULL_HANDLE;
  VkResult result = fns.vkCreateImage(device, &image_info, nullptr, &image);
  if (Failed(result, "vkCreateImage")) return SendResult(op, result);

  VkMemoryRequirements requirements{};
  fns.vkGetImageMemoryRequirements(device, image, &requirements);
  VkPhysicalDeviceMemoryProperties memory_properties{};
  owner->fns.vkGetPhysicalDeviceMemoryProperties(ToVk<VkPhysicalDevice>(record->origin.physical_device),
                                                 &memory_properties);
  std::optional<std::uint32_t> type = PickMemoryType(memory_properties, requirements.memoryTypeBits);
  if (!type) {
    LogErr("CREATE_DMA_BUF_COLOR_IMAGE: no compatible memory type (req mask=0x{:x})", requirements.memoryTypeBits);
    fns.vkDestroyImage(device, image, nullptr);
    return SendResult(op, kInitFailed);
  }
  VkExportMemoryAllocateInfo export_info{};
  export_info.sType = VK_STRUCTURE_TYPE_EXPORT_MEMORY_ALLOCATE_INFO;
  export_info.handleTypes = kDmaBuf;
  VkMemoryAllocateInfo allocate{};
  allocate.sType = VK_STRUCTURE_TYPE_MEMORY_ALLOCATE_INFO;
  // Memory has to be allocated as exportable from the start; without this, EXPORT_DMA_BUF could
  // not ask for a descriptor for it.
  allocate.pNext = &export_info;
  // The driver's figure is used and not one worked out from the pixels: 100x100 at 4 bytes each is
  // 40000 bytes, but the driver may pad rows or the end.
  allocate.allocationSize = requirements.size;
  allocate.memoryTypeIndex = *type;
  VkDeviceMemory memory = VK_NULL_HANDLE;
  result = fns.vkAllocateMemory(device, &allocate, nullptr, &memory);
  if (Failed(result, "vkAllocateMemory (dma-buf export)")) {
    fns.vkDestroyImage(device, image, nullptr);
    return SendResult(op, result);
  }
  result = fns.vkBindImageMemory(device, image, memory, 0);
  if (Failed(result, "vkBindImageMemory")) {
    fns.vkFreeMemory(device, memory, nullptr);
    fns.vkDestroyImage(device, image, nullptr);
    return SendResult(op, result);
  }
  const VkImageSubresource subresource{VK_IMAGE_ASPECT_COLOR_BIT, 0, 0};
  VkSubresourceLayout layout{};
  // Vulkan allows this query because the image is linear. The client needs the pitch, as it can
  // exceed the pixel width: a row of 100 pixels takes 400 bytes, yet the driver may report 512.
  fns.vkGetImageSubresourceLayout(device, image, &subresource, &layout);

  // Image and memory are registered together but released by separate requests, DESTROY_IMAGE and
  // FREE_MEMORY, in whichever order the client chooses.
  tables_.RegisterImage(request.device, ToWire(image), ToWire(memory));
  Reply reply(op, VK_SUCCESS);
  reply.PutU64(8, ToWire(image));
  reply.PutU64(16, ToWire(memory));
  reply.PutU32(24, static_cast<std::uint32_t>(layout.rowPitch));
  Send(reply);
}

// The common body of DESTROY_IMAGE, FREE_MEMORY and DESTROY_COMMAND_POOL, which differ only in the
// table method and the driver call they pass in.
template <class Release>
void Session::ReleaseOfDevice(Op op, Handle device, Handle object, std::string_view kind,
                              bool (helper::HandleTables::*unregister)(Handle, Handle), Release release) {
  auto record = KnownDevice(op, device);
  if (!record) return SendResult(op, kInitFailed);
  // 0 names nothing to release.
  if (object != 0) {
    // The entry is removed before the driver call, and the call is made only if there was one. A
    // second release of the same handle is thus refused and does not reach the driver.
    if (!(tables_.*unregister)(device, object)) {
      LogErr("{} for unknown {} 0x{:x} on device 0x{:x}", InfoOf(op).name, kind, object, device);
      return SendResult(op, kInitFailed);
    }
    release(record->fns, ToVk<VkDevice>(device));
  }
  SendResult(op, VK_SUCCESS);
}

// The memory behind the image stays allocated until FREE_MEMORY or the end of the device.
void Session::Answer(const DestroyImageRequest& request) {
  ReleaseOfDevice(Op::DestroyImage, request.device, request.image, "image", &helper::HandleTables::UnregisterImage,
                  [&](const helper::DeviceDispatch& fns, VkDevice device) {
                    fns.vkDestroyImage(device, ToVk<VkImage>(request.image), nullptr);
                  });
}

// The image may still exist at this point; RECORD_CLEAR_COLOR checks memory_freed for that case.
void Session::Answer(const FreeMemoryRequest& request) {
  ReleaseOfDevice(Op::FreeMemory, request.device, request.memory, "memory", &helper::HandleTables::UnregisterMemory,
                  [&](const helper::DeviceDispatch& fns, VkDevice device) {
                    fns.vkFreeMemory(device, ToVk<VkDeviceMemory>(request.memory), nullptr);
                  });
}

void Session::Answer(const ExportDmaBufRequest& request) {
  constexpr Op op = Op::ExportDmaBuf;
  // A registered device always has vkGetMemoryFdKHR (creating one without it fails), so an
  // unknown device is the one way to miss it; the line names the likely cause on the client's side.
  auto record = tables_.LookupDevice(request.device);
  if (!record || record->fns.vkGetMemoryFdKHR == nullptr) {
    LogErr("EXPORT_DMA_BUF: device 0x{:x} has no vkGetMemoryFdKHR — was VK_KHR_external_memory_fd enabled?",
           request.device);
    return SendResult(op, kInitFailed);
  }
  if (request.memory == 0) {
    LogErr("EXPORT_DMA_BUF: null memory id");
    return SendResult(op, kInitFailed);
  }
  // Vulkan does not promise an error for a handle it never issued, so the memory is looked up
  // under this device before the driver sees it.
  if (!tables_.HasMemory(request.device, request.memory)) {
    LogErr("EXPORT_DMA_BUF: unknown memory 0x{:x} on device 0x{:x}", request.memory, request.device);
    return SendResult(op, kInitFailed);
  }
  VkMemoryGetFdInfoKHR info{};
  info.sType = VK_STRUCTURE_TYPE_MEMORY_GET_FD_INFO_KHR;
  info.memory = ToVk<VkDeviceMemory>(request.memory);
  info.handleType = kDmaBuf;
  // Starting at -1 lets the check below tell a call that wrote no descriptor from one that
  // returned descriptor 0, which is a valid number.
  int fd = -1;
  VkResult result = record->fns.vkGetMemoryFdKHR(ToVk<VkDevice>(request.device), &info, &fd);
  if (result == VK_SUCCESS && fd >= 0) {
    Reply reply(op, VK_SUCCESS);
    // This reply goes through SendOneWithFd because the descriptor has to travel with it. Each
    // successful export hands the helper a new descriptor to own, so its copy is closed
    // afterwards; otherwise one would leak per request.
    SendOneWithFd(socket_, reply.bytes().data(), reply.bytes().size(), fd);
    ::close(fd);  // the client has its own copy now
    return;
  }
  LogErr("vkGetMemoryFdKHR returned {} fd={}", static_cast<int>(result), fd);
  // A descriptor that came along with an error code is not passed on, so it is closed here.
  if (fd >= 0) ::close(fd);
  // A success without a descriptor would leave the client waiting for one that never comes.
  SendResult(op, result == VK_SUCCESS ? kInitFailed : result);
}

void Session::Answer(const CreateCommandPoolRequest& request) {
  constexpr Op op = Op::CreateCommandPool;
  auto record = KnownDevice(op, request.device);
  if (!record) return SendResult(op, kInitFailed);
  // Vulkan allows pools only for the families a device was created with, and this device has just
  // one.
  if (request.queue_family != record->origin.queue_family) {
    LogErr("CREATE_COMMAND_POOL: device 0x{:x} has no queue family {}", request.device, request.queue_family);
    return SendResult(op, kInitFailed);
  }
  VkCommandPoolCreateInfo info{};
  info.sType = VK_STRUCTURE_TYPE_COMMAND_POOL_CREATE_INFO;
  info.flags = VK_COMMAND_POOL_CREATE_RESET_COMMAND_BUFFER_BIT;
  info.queueFamilyIndex = request.queue_family;
  VkCommandPool pool = VK_NULL_HANDLE;
  VkResult result = record->fns.vkCreateCommandPool(ToVk<VkDevice>(request.device), &info, nullptr, &pool);
  if (Failed(result, "vkCreateCommandPool")) return SendResult(op, result);
  // The family is stored with the pool because RECORD_CLEAR_COLOR needs it as the source of its
  // ownership transfer.
  tables_.RegisterCommandPoolQueueFamily(request.device, ToWire(pool), request.queue_family);
  Reply reply(op, VK_SUCCESS);
  reply.PutU64(8, ToWire(pool));
  Send(reply);
}

// Vulkan frees the pool's command buffers along with it, so their handles are dead once this
// succeeds.
void Session::Answer(const DestroyCommandPoolRequest& request) {
  ReleaseOfDevice(Op::DestroyCommandPool, request.device, request.pool, "pool",
                  &helper::HandleTables::UnregisterCommandPool, [&](const helper::DeviceDispatch& fns, VkDevice device) {
                    fns.vkDestroyCommandPool(device, ToVk<VkCommandPool>(request.pool), nullptr);
                  });
}

// Records three commands without submitting them: a transition that makes the image writable, the
// clear, and a release to the external reader. The handles are all checked against the same device
// before the first Vulkan call. Failures after the allocation free the command buffer again, and
// each failure reply carries 0 in its place.
void Session::Answer(const RecordClearColorRequest& request) {
  auto record = tables_.LookupDevice(request.device);
  if (!record) {
    LogErr("RECORD_CLEAR_COLOR for unknown / under-resolved device 0x{:x}", request.device);
    return SendRecordClearColorResponse(kInitFailed, 0);
  }
  if (request.pool == 0 || request.image == 0) {
    LogErr("RECORD_CLEAR_COLOR: null pool/image handle");
    return SendRecordClearColorResponse(kInitFailed, 0);
  }
  // This lookup does two jobs: it shows that the pool belongs to the device, and it supplies the
  // family for the release barrier.
  auto family = tables_.LookupCommandPoolQueueFamily(request.device, request.pool);
  if (!family) {
    LogErr("RECORD_CLEAR_COLOR: unknown pool 0x{:x} on device 0x{:x}", request.pool, request.device);
    return SendRecordClearColorResponse(kInitFailed, 0);
  }
  auto image_record = tables_.LookupImage(request.device, request.image);
  if (!image_record) {
    LogErr("RECORD_CLEAR_COLOR: unknown image 0x{:x} on device 0x{:x}", request.image, request.device);
    return SendRecordClearColorResponse(kInitFailed, 0);
  }
  // The image's entry outlives its memory when FREE_MEMORY comes first, and a clear would then
  // write to memory that is gone.
  if (image_record->memory_freed) {
    LogErr("RECORD_CLEAR_COLOR: image 0x{:x} has lost its memory", request.image);
    return SendRecordClearColorResponse(kInitFailed, 0);
  }
  const helper::DeviceDispatch& fns = record->fns;
  auto device = ToVk<VkDevice>(request.device);
  auto pool = ToVk<VkCommandPool>(request.pool);
  auto image = ToVk<VkImage>(request.image);

  VkCommandBufferAllocateInfo allocate{};
  allocate.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_ALLOCATE_INFO;
  allocate.commandPool = pool;
  allocate.level = VK_COMMAND_BUFFER_LEVEL_PRIMARY;
  allocate.commandBufferCount = 1;
  VkCommandBuffer cb = VK_NULL_HANDLE;
  VkResult result = fns.vkAllocateCommandBuffers(device, &allocate, &cb);
  if (result != VK_SUCCESS || cb == VK_NULL_HANDLE) {
    LogErr("vkAllocateCommandBuffers returned {}", static_cast<int>(result));
    // A null buffer reported with VK_SUCCESS becomes kInitFailed, so the client never sees success
    // with handle 0.
    return SendRecordClearColorResponse(result == VK_SUCCESS ? kInitFailed : result, 0);
  }
  VkCommandBufferBeginInfo begin{};
  begin.sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO;
  // Recorded for one submission only; SUBMIT_AND_WAIT keeps to this by refusing a buffer in the
  // Submitted state.
  begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
  result = fns.vkBeginCommandBuffer(cb, &begin);
  if (Failed(result, "vkBeginCommandBuffer")) {
    fns.vkFreeCommandBuffers(device, pool, 1, &cb);
    return SendRecordClearColorResponse(result, 0);
  }

  VkImageMemoryBarrier to_transfer{};
  to_transfer.sType = VK_STRUCTURE_TYPE_IMAGE_MEMORY_BARRIER;
  to_transfer.srcAccessMask = 0;
  to_transfer.dstAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  // UNDEFINED is accepted whatever layout the image is in and lets the driver drop the old pixels.
  // Nothing is lost, since the clear overwrites the whole image, and an image released by an
  // earlier clear can be cleared again.
  to_transfer.oldLayout = VK_IMAGE_LAYOUT_UNDEFINED;
  to_transfer.newLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  to_transfer.srcQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  to_transfer.dstQueueFamilyIndex = VK_QUEUE_FAMILY_IGNORED;
  to_transfer.image = image;
  to_transfer.subresourceRange = ColorRange();
  // The source stage waits for nothing earlier; the destination stage holds the clear back until
  // the layout change is done.
  fns.vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TOP_OF_PIPE_BIT, VK_PIPELINE_STAGE_TRANSFER_BIT, 0, 0, nullptr, 0,
                           nullptr, 1, &to_transfer);

  VkClearColorValue color{};
  // The four words are copied as raw bits. For this UNORM format the driver reads them as floats,
  // so the word 0x3F800000 means 1.0 and is stored as 255.
  std::memcpy(color.uint32, request.color.data(), sizeof color.uint32);
  const VkImageSubresourceRange range = ColorRange();
  fns.vkCmdClearColorImage(cb, image, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, &color, 1, &range);

  // Released to the external user who reads the exported memory.
  VkImageMemoryBarrier release = to_transfer;
  release.srcAccessMask = VK_ACCESS_TRANSFER_WRITE_BIT;
  // No access on this queue follows the release, so there is nothing here to make the write
  // visible to.
  release.dstAccessMask = 0;
  release.oldLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
  release.newLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
  // The source must be the family of the queue that runs the buffer, which is the pool's family.
  // The image and range are carried over from the first barrier.
  release.srcQueueFamilyIndex = *family;
  release.dstQueueFamilyIndex = VK_QUEUE_FAMILY_EXTERNAL;
  // No later work on this queue has to wait for the release; SUBMIT_AND_WAIT waits for the queue
  // as a whole.
  fns.vkCmdPipelineBarrier(cb, VK_PIPELINE_STAGE_TRANSFER_BIT, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, 0, 0, nullptr,
                           0, nullptr, 1, &release);

  result = fns.vkEndCommandBuffer(cb);
  if (Failed(result, "vkEndCommandBuffer")) {
    fns.vkFreeCommandBuffers(device, pool, 1, &cb);
    return SendRecordClearColorResponse(result, 0);
  }
  // Only a fully recorded buffer gets here. The image is stored with it so that a submission can
  // be refused as ImageGone once the image has been released.
  tables_.RegisterCommandBuffer(request.device, request.pool, ToWire(cb), request.image);
  SendRecordClearColorResponse(VK_SUCCESS, ToWire(cb));
}

void Session::Answer(const FreeCommandBufferRequest& request) {
  constexpr Op op = Op::FreeCommandBuffer;
  auto record = KnownDevice(op, request.device);
  if (!record) return SendResult(op, kInitFailed);
  // With either handle 0 there is nothing to free and the answer is VK_SUCCESS. Otherwise the
  // entry goes first, as in ReleaseOfDevice, so a second free is refused.
  if (request.pool != 0 && request.command_buffer != 0) {
    if (!tables_.UnregisterCommandBuffer(request.device, request.pool, request.command_buffer)) {
      LogErr("FREE_COMMAND_BUFFER for unknown command buffer 0x{:x} in pool 0x{:x}", request.command_buffer,
             request.pool);
      return SendResult(op, kInitFailed);
    }
    auto cb = ToVk<VkCommandBuffer>(request.command_buffer);
    record->fns.vkFreeCommandBuffers(ToVk<VkDevice>(request.device), ToVk<VkCommandPool>(request.pool), 1, &cb);
  }
  SendResult(op, VK_SUCCESS);
}

// The queue leads to the device, and the command buffer is then looked up under that device, so
// the two have to belong together. The call blocks until the queue is idle, which means that a
// VK_SUCCESS reply tells the client the clear has finished.
void Session::Answer(const SubmitAndWaitRequest& request) {
  constexpr Op op = Op::SubmitAndWait;
  if (request.queue == 0 || request.command_buffer == 0) {
    LogErr("SUBMIT_AND_WAIT: null queue/cb handle");
    return SendResult(op, kInitFailed);
  }
  auto device = tables_.LookupQueueDevice(request.queue);
  if (!device) {
    LogErr("SUBMIT_AND_WAIT: unknown queue 0x{:x} — was GET_DEVICE_QUEUE called first?", request.queue);
    return SendResult(op, kInitFailed);
  }
  auto record = tables_.LookupDevice(*device);
  if (!record) {
    LogErr("SUBMIT_AND_WAIT: device 0x{:x} has no vkQueueSubmit / vkQueueWaitIdle dispatch", *device);
    return SendResult(op, kInitFailed);
  }
  // Only Ready goes on to the submission. A state added later needs its own case that replies and
  // returns, or it would be submitted like Ready.
  switch (tables_.LookupCommandBuffer(*device, request.command_buffer)) {
    case helper::CommandBufferState::Ready:
      break;
    case helper::CommandBufferState::Unknown:
      LogErr("SUBMIT_AND_WAIT: unknown command buffer 0x{:x} on device 0x{:x}", request.command_buffer, *device);
      return SendResult(op, kInitFailed);
    case helper::CommandBufferState::Submitted:
      LogErr("SUBMIT_AND_WAIT: command buffer 0x{:x} was recorded for one submission and has had it",
             request.command_buffer);
      return SendResult(op, kInitFailed);
    case helper::CommandBufferState::ImageGone:
      LogErr("SUBMIT_AND_WAIT: command buffer 0x{:x} clears an image that is gone", request.command_buffer);
      return SendResult(op, kInitFailed);
  }
  auto queue = ToVk<VkQueue>(request.queue);
  auto cb = ToVk<VkCommandBuffer>(request.command_buffer);
  VkSubmitInfo submit{};
  submit.sType = VK_STRUCTURE_TYPE_SUBMIT_INFO;
  submit.commandBufferCount = 1;
  submit.pCommandBuffers = &cb;
  // No fence is passed because vkQueueWaitIdle below does the waiting.
  VkResult result = record->fns.vkQueueSubmit(queue, 1, &submit, VK_NULL_HANDLE);
  if (Failed(result, "vkQueueSubmit")) return SendResult(op, result);
  // Marked once the driver has accepted the buffer and before the wait: even if the wait fails,
  // its one submission is used up. If vkQueueSubmit itself fails, the buffer stays Ready.
  tables_.MarkSubmitted(*device, request.command_buffer);
  result = record->fns.vkQueueWaitIdle(queue);
  if (Failed(result, "vkQueueWaitIdle")) return SendResult(op, result);
  SendResult(op, VK_SUCCESS);
}

}  // namespace korvo::host_vulkan::helper_process
