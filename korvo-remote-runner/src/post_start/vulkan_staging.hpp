#pragma once

#include <array>
#include <span>
#include <string>
#include <string_view>

#include "korvo/manifest/env_list.hpp"

namespace korvo::runner {

// Where a host's Vulkan loader may be, searched in this order.
inline constexpr std::array<std::string_view, 7> kHostVulkanLoaders = {
    "/lib/aarch64-linux-gnu/libvulkan.so.1", "/usr/lib/aarch64-linux-gnu/libvulkan.so.1",
    "/lib/x86_64-linux-gnu/libvulkan.so.1",  "/usr/lib/x86_64-linux-gnu/libvulkan.so.1",
    "/usr/lib64/libvulkan.so.1",             "/usr/lib/libvulkan.so.1",
    "/lib/libvulkan.so.1",
};

inline constexpr std::string_view kBundleVulkanLoader = "libkorvo_vulkan_loader.so";

struct LoaderAlias {
  enum class Kind { Staged, AlreadyPresent, NoGuestLibDir, NoHostLoader, Failed } kind = Kind::Failed;
  std::string text;  // the link target, or the error
};

struct WindowLoaderDir {
  enum class Kind { Staged, LoaderMissing, Failed, NothingToStage } kind = Kind::NothingToStage;
  std::string text;  // the directory, the expected loader path, or the error
};

// A link at `link` with the content `target`, unless a regular file is already reachable there.
LoaderAlias vulkan_stage_symlink(const std::string& link, std::string_view target);

// libvulkan.so (and libvulkan.so.1) in the bundle's guest library directory, pointing at the
// bundle's loader or else at the first host loader found.
LoaderAlias vulkan_stage_libvulkan_alias(std::string_view bundle_root,
                                         std::span<const std::string_view> host_loaders = kHostVulkanLoaders);

// On a Lomiri phone profile, `<runtime_dir>/window-vulkan-loader` holding only a libvulkan.so.1
// link to the bundle's loader.
WindowLoaderDir vulkan_stage_window_loader_dir(std::string_view bundle_root, std::string_view runtime_dir,
                                               const manifest::EnvList& env);

}  // namespace korvo::runner
