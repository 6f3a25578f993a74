#pragma once

#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "korvo/manifest/env_list.hpp"

namespace korvo::runner {

// The runner's own environment, read once at start, so that every step decides on the same
// values and tests can hand a step any environment without touching the process's.
class ProcessEnv {
 public:
  ProcessEnv() = default;
  explicit ProcessEnv(std::vector<std::pair<std::string, std::string>> vars, uid_t uid = 0);
  static ProcessEnv current();

  // Present means set, whatever the value (an empty value is present).
  bool has(std::string_view name) const { return vars_.find(name) != vars_.end(); }
  std::optional<std::string_view> get(std::string_view name) const;
  // A switch is on only when the variable holds exactly "1".
  bool switch_on(std::string_view name) const { return get(name) == "1"; }
  void set(std::string name, std::string value) { vars_[std::move(name)] = std::move(value); }
  void unset(std::string_view name);

  // The real user id of the runner.
  uid_t uid() const { return uid_; }

  // "NAME=VALUE" texts: this environment as a child inherits it.
  std::vector<std::string> entries() const;

  // The environment of a program started "with the session environment": DISPLAY removed when
  // the list has KORVO_NATIVE_WAYLAND=1, then every pair of the list set in order, so a later
  // pair of a name wins over an earlier one.
  std::vector<std::string> with_session_env(const manifest::EnvList& session) const;

  bool flatpak_mode() const { return has("KORVO_FLATPAK_ID"); }
  // The Flatpak app id, when it is set and valid UTF-8.
  std::optional<std::string_view> flatpak_id() const;

 private:
  std::map<std::string, std::string, std::less<>> vars_;
  uid_t uid_ = 0;
};

}  // namespace korvo::runner
