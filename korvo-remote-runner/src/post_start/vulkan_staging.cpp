/*
 * Stages symbolic links through which a Vulkan loader is found under its usual library names. One
 * part fills the bundle's guest library directory, preferring the bundle's own loader to a host
 * one and keeping links that already work. The other builds a separate directory under the runtime
 * directory for one profile and renews its link each time. Outcomes come back as a kind with a
 * text, not as a Status.
 */
#include "post_start/vulkan_staging.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include <fmt/format.h>

#include "korvo/manifest/env_list.hpp"
#include "korvo/support/error.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/path.hpp"

namespace korvo::runner {
namespace {

// stat follows links, so a link to a regular file counts and a dangling one does not.
bool is_regular_file(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool is_directory(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string guest_lib_dir(std::string_view bundle_root) {
  return path_join(path_join(bundle_root, "system-root"), "lib64");
}

}  // namespace

LoaderAlias vulkan_stage_symlink(const std::string& link, std::string_view target) {
  // A link that leads to any regular file is kept, even when it points somewhere other than
  // target.
  if (is_regular_file(link)) return {LoaderAlias::Kind::AlreadyPresent, {}};
  ::unlink(link.c_str());  // a dangling or foreign link; a failure shows in the link below
  std::string content(target);
  if (::symlink(content.c_str(), link.c_str()) != 0) return {LoaderAlias::Kind::Failed, Error::errno_text(errno)};
  return {LoaderAlias::Kind::Staged, std::move(content)};
}

LoaderAlias vulkan_stage_libvulkan_alias(std::string_view bundle_root, std::span<const std::string_view> host_loaders) {
  std::string lib = guest_lib_dir(bundle_root);
  if (!is_directory(lib)) return {LoaderAlias::Kind::NoGuestLibDir, {}};
  if (is_regular_file(path_join(lib, kBundleVulkanLoader))) {
    // The target is a bare file name, which the system resolves from the link's own directory, so
    // the link still holds if the bundle is moved.
    LoaderAlias versioned = vulkan_stage_symlink(path_join(lib, "libvulkan.so.1"), kBundleVulkanLoader);
    // Only a failure stops here; an alias that is already present still lets libvulkan.so be
    // staged, and that second result is the one returned.
    if (versioned.kind == LoaderAlias::Kind::Failed) return versioned;
    return vulkan_stage_symlink(path_join(lib, "libvulkan.so"), kBundleVulkanLoader);
  }
  for (std::string_view candidate : host_loaders) {
    struct stat st {};
    if (::stat(std::string(candidate).c_str(), &st) == 0) {
      // The first loader that exists decides the result; if linking to it fails, later candidates
      // are not tried.
      return vulkan_stage_symlink(path_join(lib, "libvulkan.so"), candidate);
    }
  }
  return {LoaderAlias::Kind::NoHostLoader, {}};
}

WindowLoaderDir vulkan_stage_window_loader_dir(std::string_view bundle_root, std::string_view runtime_dir,
                                               const manifest::EnvList& env) {
  const manifest::EnvEntry* profile = manifest::env_list_first(env, "KORVO_REMOTE_PROFILE");
  // The default result is NothingToStage, so other profiles get no directory.
  if (!profile || profile->value != "ubuntu-touch") return {};
  std::string loader = path_join(guest_lib_dir(bundle_root), kBundleVulkanLoader);
  if (!is_regular_file(loader)) return {WindowLoaderDir::Kind::LoaderMissing, loader};
  std::string dir = path_join(runtime_dir, "window-vulkan-loader");
  if (auto made = make_directories(dir); !made) {
    return {WindowLoaderDir::Kind::Failed, fmt::format("create {}: {}", dir, made.error().text)};
  }
  std::string link = path_join(dir, "libvulkan.so.1");
  struct stat st {};
  // lstat looks at the link itself, so a dangling one is found and removed too; otherwise symlink
  // would fail with EEXIST. Anything that is not a link is left in place and reported.
  if (::lstat(link.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) return {WindowLoaderDir::Kind::Failed, fmt::format("refusing to replace non-symlink {}", link)};
    if (::unlink(link.c_str()) != 0) {
      return {WindowLoaderDir::Kind::Failed, fmt::format("remove stale {}: {}", link, Error::errno_text(errno))};
    }
  } else if (errno != ENOENT) {
    return {WindowLoaderDir::Kind::Failed, fmt::format("inspect {}: {}", link, Error::errno_text(errno))};
  }
  if (::symlink(loader.c_str(), link.c_str()) != 0) {
    return {WindowLoaderDir::Kind::Failed, fmt::format("link {} -> {}: {}", link, loader, Error::errno_text(errno))};
  }
  return {WindowLoaderDir::Kind::Staged, std::move(dir)};
}

}  // namespace korvo::runner
