#include "korvo/manifest/env_list.hpp"

#include <algorithm>

namespace korvo::manifest {

void env_list_remove(EnvList& env, std::string_view name) {
  std::erase_if(env, [&](const EnvEntry& e) { return e.name == name; });
}

const EnvEntry* env_list_first(const EnvList& env, std::string_view name) {
  auto it = std::find_if(env.begin(), env.end(), [&](const EnvEntry& e) { return e.name == name; });
  return it == env.end() ? nullptr : &*it;
}

const EnvEntry* env_list_last(const EnvList& env, std::string_view name) {
  auto it = std::find_if(env.rbegin(), env.rend(), [&](const EnvEntry& e) { return e.name == name; });
  return it == env.rend() ? nullptr : &*it;
}

}  // namespace korvo::manifest
