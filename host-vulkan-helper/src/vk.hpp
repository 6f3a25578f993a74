#pragma once

// The helper never links libvulkan: every entry point comes from the loader it opens at run time.
#ifndef VK_NO_PROTOTYPES
#define VK_NO_PROTOTYPES
#endif
#include <vulkan/vulkan.h>

#include <cstdint>
#include <type_traits>

namespace korvo::host_vulkan {

// A Vulkan handle as it travels on the wire: the driver's value widened to 64 bits; 0 is none.
using Handle = std::uint64_t;

template <class H>
H ToVk(Handle h) {
  if constexpr (std::is_pointer_v<H>) {
    return reinterpret_cast<H>(static_cast<std::uintptr_t>(h));
  } else {
    return static_cast<H>(h);
  }
}

template <class H>
Handle ToWire(H h) {
  if constexpr (std::is_pointer_v<H>) {
    return static_cast<Handle>(reinterpret_cast<std::uintptr_t>(h));
  } else {
    return static_cast<Handle>(h);
  }
}

}  // namespace korvo::host_vulkan
