#include "runtime_apparmor/profile.hpp"

#include <dirent.h>

#include <memory>

#include "korvo/support/log.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {

std::optional<std::string> runtime_apparmor_find_profile(std::string_view dir) {
  struct CloseDir {
    void operator()(DIR* d) const { ::closedir(d); }
  };
  std::unique_ptr<DIR, CloseDir> listing(::opendir(std::string(dir).c_str()));
  if (!listing) return std::nullopt;
  std::optional<std::string> best;
  while (dirent* entry = ::readdir(listing.get())) {
    std::string_view name = entry->d_name;
    if (!utf8_valid(name) || !name.starts_with(kRuntimeProfilePrefix)) continue;
    // Byte order alone, so a name ending "_1.2" outranks one ending "_1.10"; a total order, so
    // the choice does not depend on the order the directory lists its entries in.
    if (!best || name >= *best) best = std::string(name);
  }
  if (!best) return std::nullopt;
  return best->substr(std::string_view("click_").size());
}

void runtime_apparmor_export_profile(manifest::EnvList& env, std::string_view dir) {
  auto profile = runtime_apparmor_find_profile(dir);
  if (!profile) return;
  log::info("app runtimes run under AppArmor profile {}", *profile);
  env.push_back({"KORVO_RUNTIME_APPARMOR_PROFILE", std::move(*profile)});
}

void runtime_apparmor_apply(manifest::EnvList& env) { runtime_apparmor_export_profile(env, kAppArmorProfileDir); }

}  // namespace korvo::runner
