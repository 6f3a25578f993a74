#include "runtime_apparmor/profile.hpp"

#include <dirent.h>

#include <algorithm>
#include <memory>

#include "extension_reconcile/version_order.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {

namespace {

// The part after the prefix when it is a dotted number.
std::optional<std::string_view> version_suffix(std::string_view name) {
  std::string_view rest = name.substr(std::min(name.size(), kRuntimeProfilePrefix.size()));
  if (rest.empty() || extension_version_compare(rest, rest) == VersionOrder::Unorderable) return std::nullopt;
  return rest;
}

}  // namespace

bool runtime_profile_name_less(std::string_view a, std::string_view b) {
  auto va = version_suffix(a);
  auto vb = version_suffix(b);
  if (va && vb) {
    VersionOrder order = extension_version_compare(*va, *vb);
    if (order != VersionOrder::Equal) return order == VersionOrder::Less;
  } else if (va.has_value() != vb.has_value()) {
    return vb.has_value();
  }
  return a < b;
}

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
    if (!best || !runtime_profile_name_less(name, *best)) best = std::string(name);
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
