#include "base/process_env.hpp"

#include <unistd.h>

#include "korvo/support/child_process.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {

ProcessEnv::ProcessEnv(std::vector<std::pair<std::string, std::string>> vars, uid_t uid) : uid_(uid) {
  for (auto& [name, value] : vars) vars_.insert_or_assign(std::move(name), std::move(value));
}

ProcessEnv ProcessEnv::current() {
  ProcessEnv env;
  env.uid_ = ::getuid();
  for (const std::string& entry : current_environment()) {
    std::size_t eq = entry.find('=');
    if (eq == std::string::npos) continue;
    env.vars_.emplace(entry.substr(0, eq), entry.substr(eq + 1));  // the first of a repeated name, as getenv
  }
  return env;
}

std::optional<std::string_view> ProcessEnv::get(std::string_view name) const {
  auto it = vars_.find(name);
  if (it == vars_.end()) return std::nullopt;
  return it->second;
}

void ProcessEnv::unset(std::string_view name) {
  if (auto it = vars_.find(name); it != vars_.end()) vars_.erase(it);
}

std::vector<std::string> ProcessEnv::entries() const {
  std::vector<std::string> out;
  out.reserve(vars_.size());
  for (const auto& [name, value] : vars_) out.push_back(name + "=" + value);
  return out;
}

std::vector<std::string> ProcessEnv::with_session_env(const manifest::EnvList& session) const {
  ProcessEnv child = *this;
  for (const manifest::EnvEntry& e : session) {
    if (e.name == "KORVO_NATIVE_WAYLAND" && e.value == "1") {
      child.unset("DISPLAY");
      break;
    }
  }
  for (const manifest::EnvEntry& e : session) child.set(e.name, e.value);
  return child.entries();
}

std::optional<std::string_view> ProcessEnv::flatpak_id() const {
  auto id = get("KORVO_FLATPAK_ID");
  if (id && !utf8_valid(*id)) return std::nullopt;
  return id;
}

}  // namespace korvo::runner
