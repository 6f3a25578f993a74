#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace korvo::manifest {

// One environment variable of a session. Names may repeat in a list; lookups compare whole
// names byte for byte.
struct EnvEntry {
  std::string name;
  std::string value;
  friend bool operator==(const EnvEntry&, const EnvEntry&) = default;
};

using EnvList = std::vector<EnvEntry>;

// Removes every entry of that name; the others keep their order.
void env_list_remove(EnvList& env, std::string_view name);
// The first or last entry of that name, or null.
const EnvEntry* env_list_first(const EnvList& env, std::string_view name);
const EnvEntry* env_list_last(const EnvList& env, std::string_view name);

}  // namespace korvo::manifest
