/*
 * Resolves Vulkan entry points by name and keeps the tables that tell whether a handle from a
 * request is known. The loader record is filled once. Instances resolve their functions through
 * it, devices through the vkGetDeviceProcAddr passed in, and a handle enters its table only after
 * its whole function set has resolved. Lookups and lists are copies made under the mutex, so a
 * caller can go on to unregister handles while it walks a returned list. Nothing here destroys a
 * Vulkan object: unregistering forgets the handle, and the driver call is left to the caller.
 */
#include "dispatch.hpp"

#include "log.hpp"

#include <dlfcn.h>

#include <algorithm>

namespace korvo::host_vulkan::helper {

using helper_process::LogErr;

namespace {

// Both fields stay null until a load has fully succeeded; Loader() takes null as failure.
LoaderRecord g_loader;
std::once_flag g_loader_once;
PFN_vkGetInstanceProcAddr g_loader_entry = nullptr;

// Every failure path returns normally instead of throwing, so std::call_once counts the load as
// done and later callers get the same null result without another dlopen.
void LoadLoaderOnce() {
  PFN_vkGetInstanceProcAddr entry = g_loader_entry;
  if (entry == nullptr) {
    // Never closed: the functions resolved from it live as long as the process.
    void* library = dlopen("libvulkan.so.1", RTLD_NOW);
    if (library == nullptr) {
      LogErr("dlopen(libvulkan.so.1) failed: {}", dlerror());
      return;
    }
    entry = reinterpret_cast<PFN_vkGetInstanceProcAddr>(dlsym(library, "vkGetInstanceProcAddr"));
    if (entry == nullptr) {
      LogErr("dlsym(vkGetInstanceProcAddr) failed: {}", dlerror());
      return;
    }
  }
  // vkCreateInstance is a global command, so it is resolved with a null instance, before any
  // instance exists.
  auto create = reinterpret_cast<PFN_vkCreateInstance>(entry(VK_NULL_HANDLE, "vkCreateInstance"));
  if (create == nullptr) {
    LogErr("vkGetInstanceProcAddr(NULL, \"vkCreateInstance\") returned null");
    return;
  }
  // Stored only once both pointers are known, so a missing vkCreateInstance never leaves a
  // half-filled record.
  g_loader.vkGetInstanceProcAddr = entry;
  g_loader.vkCreateInstance = create;
}

// Calls the predicate once per entry. UnregisterDevice relies on this, because its predicates also
// collect the handles being erased and a second call would list an object twice.
template <class Map, class Pred>
void EraseIf(Map& map, Pred pred) {
  std::erase_if(map, [&](const auto& entry) { return pred(entry); });
}

}  // namespace

const LoaderRecord* Loader() {
  std::call_once(g_loader_once, LoadLoaderOnce);
  if (g_loader.vkGetInstanceProcAddr == nullptr || g_loader.vkCreateInstance == nullptr) return nullptr;
  return &g_loader;
}

// The entry is read only inside the one-time load, so a value set after that has no effect.
void UseLoaderEntry(PFN_vkGetInstanceProcAddr entry) { g_loader_entry = entry; }

// Resolution runs before the lock is taken, so driver code is not called with mu_ held, and a
// missing function returns false with the tables unchanged.
bool HandleTables::RegisterInstance(Handle instance) {
  const LoaderRecord* loader = Loader();
  if (loader == nullptr) return false;
  auto vk_instance = ToVk<VkInstance>(instance);
  InstanceDispatch fns;
#define KORVO_RESOLVE(name)                                                                    \
  fns.name = reinterpret_cast<PFN_##name>(loader->vkGetInstanceProcAddr(vk_instance, #name)); \
  if (fns.name == nullptr) {                                                                   \
    LogErr("missing instance fn {}", #name);                                                   \
    return false;                                                                              \
  }
  KORVO_INSTANCE_FUNCTIONS(KORVO_RESOLVE)
#undef KORVO_RESOLVE
  std::lock_guard lock(mu_);
  // A handle that is already registered keeps its first function table, and the call still returns
  // true.
  instances_.try_emplace(instance, fns);
  return true;
}

std::optional<InstanceDispatch> HandleTables::LookupInstance(Handle instance) const {
  std::lock_guard lock(mu_);
  auto it = instances_.find(instance);
  if (it == instances_.end()) return std::nullopt;
  return it->second;
}

bool HandleTables::HasInstances() const {
  std::lock_guard lock(mu_);
  return !instances_.empty();
}

std::vector<Handle> HandleTables::Instances() const {
  std::lock_guard lock(mu_);
  std::vector<Handle> out;
  for (const auto& [instance, fns] : instances_) out.push_back(instance);
  return out;
}

std::vector<Handle> HandleTables::DevicesOfInstance(Handle instance) const {
  std::lock_guard lock(mu_);
  std::vector<Handle> out;
  for (const auto& [device, record] : devices_) {
    if (record.origin.instance == instance) out.push_back(device);
  }
  return out;
}

// Entries in devices_ stay, so the instance's devices have to be unregistered separately;
// DevicesOfInstance lists them.
void HandleTables::UnregisterInstance(Handle instance) {
  std::lock_guard lock(mu_);
  instances_.erase(instance);
  EraseIf(physical_to_instance_, [&](const auto& e) { return e.second == instance; });
}

void HandleTables::RegisterPhysicalDevices(Handle instance, std::span<const Handle> physical_devices) {
  std::lock_guard lock(mu_);
  for (Handle physical : physical_devices) {
    if (physical != 0) physical_to_instance_[physical] = instance;
  }
}

// Goes from physical device to instance to functions, and finds nothing if either step fails, so a
// physical device is usable only while its instance is registered.
std::optional<PhysicalDeviceOwner> HandleTables::LookupPhysicalDevice(Handle physical_device) const {
  std::lock_guard lock(mu_);
  auto owner = physical_to_instance_.find(physical_device);
  if (owner == physical_to_instance_.end()) return std::nullopt;
  auto fns = instances_.find(owner->second);
  if (fns == instances_.end()) return std::nullopt;
  return PhysicalDeviceOwner{owner->second, fns->second};
}

bool HandleTables::RegisterDevice(Handle device, PFN_vkGetDeviceProcAddr get, const DeviceOrigin& origin) {
  auto vk_device = ToVk<VkDevice>(device);
  DeviceRecord record{.fns = {}, .origin = origin};
#define KORVO_RESOLVE(name)                                                    \
  record.fns.name = reinterpret_cast<PFN_##name>(get(vk_device, #name));       \
  if (record.fns.name == nullptr) {                                            \
    LogErr("missing device fn {}", #name);                                     \
    return false;                                                              \
  }
  KORVO_DEVICE_FUNCTIONS(KORVO_RESOLVE)
#undef KORVO_RESOLVE
  std::lock_guard lock(mu_);
  devices_.try_emplace(device, record);
  return true;
}

std::optional<DeviceRecord> HandleTables::LookupDevice(Handle device) const {
  std::lock_guard lock(mu_);
  auto it = devices_.find(device);
  if (it == devices_.end()) return std::nullopt;
  return it->second;
}

// Collects child handles while erasing them, all under one lock. Queues and command buffers are
// dropped without being returned: Vulkan has no call to destroy a queue, and command buffers are
// freed with their pool. An unknown device gives empty lists.
DeviceChildren HandleTables::UnregisterDevice(Handle device) {
  std::lock_guard lock(mu_);
  DeviceChildren children;
  devices_.erase(device);
  EraseIf(queue_to_device_, [&](const auto& e) { return e.second == device; });
  EraseIf(images_, [&](const auto& e) {
    if (e.first.device != device) return false;
    children.images.push_back(e.first.object);
    return true;
  });
  EraseIf(memory_, [&](const Child& c) {
    if (c.device != device) return false;
    children.memory.push_back(c.object);
    return true;
  });
  EraseIf(pool_to_queue_family_, [&](const auto& e) {
    if (e.first.device != device) return false;
    children.pools.push_back(e.first.object);
    return true;
  });
  EraseIf(command_buffers_, [&](const auto& e) { return e.first.device == device; });
  return children;
}

void HandleTables::RegisterQueue(Handle queue, Handle device) {
  if (queue == 0) return;
  std::lock_guard lock(mu_);
  queue_to_device_[queue] = device;
}

std::optional<Handle> HandleTables::LookupQueueDevice(Handle queue) const {
  std::lock_guard lock(mu_);
  auto it = queue_to_device_.find(queue);
  if (it == queue_to_device_.end()) return std::nullopt;
  return it->second;
}

void HandleTables::RegisterImage(Handle device, Handle image, Handle memory) {
  std::lock_guard lock(mu_);
  // Assignment replaces any older record, so a handle value the driver reuses starts with
  // memory_freed false. The memory gets its own entry and outlasts the image until
  // UnregisterMemory.
  images_[{device, image}] = ImageRecord{.memory = memory};
  memory_.insert({device, memory});
}

std::optional<ImageRecord> HandleTables::LookupImage(Handle device, Handle image) const {
  std::lock_guard lock(mu_);
  auto it = images_.find({device, image});
  if (it == images_.end()) return std::nullopt;
  return it->second;
}

// The caller must already hold mu_: std::mutex is not recursive, so locking again here would
// deadlock. The mark is never cleared on a record, so an old command buffer stays unusable even if
// a new image gets the same handle value.
void HandleTables::MarkCommandBuffersOfImage(Handle device, Handle image) {
  for (auto& [key, record] : command_buffers_) {
    if (key.device == device && record.image == image) record.image_gone = true;
  }
}

bool HandleTables::UnregisterImage(Handle device, Handle image) {
  std::lock_guard lock(mu_);
  if (images_.erase({device, image}) == 0) return false;
  MarkCommandBuffersOfImage(device, image);
  return true;
}

bool HandleTables::HasMemory(Handle device, Handle memory) const {
  std::lock_guard lock(mu_);
  return memory_.contains({device, memory});
}

// The image entries stay, since the images themselves still have to be destroyed. With images 5
// and 6 bound to memory 9, freeing 9 sets memory_freed on both and marks the command buffers that
// clear either; UnregisterImage for 5 still returns true afterwards.
bool HandleTables::UnregisterMemory(Handle device, Handle memory) {
  std::lock_guard lock(mu_);
  if (memory_.erase({device, memory}) == 0) return false;
  for (auto& [key, record] : images_) {
    if (key.device != device || record.memory != memory) continue;
    record.memory_freed = true;
    MarkCommandBuffersOfImage(device, key.object);
  }
  return true;
}

void HandleTables::RegisterCommandPoolQueueFamily(Handle device, Handle pool, std::uint32_t queue_family) {
  if (pool == 0) return;
  std::lock_guard lock(mu_);
  pool_to_queue_family_[{device, pool}] = queue_family;
}

std::optional<std::uint32_t> HandleTables::LookupCommandPoolQueueFamily(Handle device, Handle pool) const {
  std::lock_guard lock(mu_);
  auto it = pool_to_queue_family_.find({device, pool});
  if (it == pool_to_queue_family_.end()) return std::nullopt;
  return it->second;
}

bool HandleTables::UnregisterCommandPool(Handle device, Handle pool) {
  std::lock_guard lock(mu_);
  if (pool_to_queue_family_.erase({device, pool}) == 0) return false;
  // Destroying a pool frees its command buffers in the driver, so their entries must not outlive
  // it.
  EraseIf(command_buffers_, [&](const auto& e) { return e.first.device == device && e.second.pool == pool; });
  return true;
}

void HandleTables::RegisterCommandBuffer(Handle device, Handle pool, Handle command_buffer, Handle image) {
  std::lock_guard lock(mu_);
  // A fresh record clears both flags, so a reused command buffer handle does not inherit the state
  // of the one before it.
  command_buffers_[{device, command_buffer}] = CommandBufferRecord{.pool = pool, .image = image};
}

CommandBufferState HandleTables::LookupCommandBuffer(Handle device, Handle command_buffer) const {
  std::lock_guard lock(mu_);
  auto it = command_buffers_.find({device, command_buffer});
  if (it == command_buffers_.end()) return CommandBufferState::Unknown;
  // Checked before submitted, so a buffer that was submitted and then lost its image reports
  // ImageGone, not Submitted.
  if (it->second.image_gone) return CommandBufferState::ImageGone;
  if (it->second.submitted) return CommandBufferState::Submitted;
  return CommandBufferState::Ready;
}

void HandleTables::MarkSubmitted(Handle device, Handle command_buffer) {
  std::lock_guard lock(mu_);
  auto it = command_buffers_.find({device, command_buffer});
  if (it != command_buffers_.end()) it->second.submitted = true;
}

bool HandleTables::UnregisterCommandBuffer(Handle device, Handle pool, Handle command_buffer) {
  std::lock_guard lock(mu_);
  auto it = command_buffers_.find({device, command_buffer});
  // A wrong pool leaves the entry in place, so the buffer can still be freed through the pool it
  // came from.
  if (it == command_buffers_.end() || it->second.pool != pool) return false;
  command_buffers_.erase(it);
  return true;
}

}  // namespace korvo::host_vulkan::helper
