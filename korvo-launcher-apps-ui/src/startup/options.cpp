/*
 * Turns the environment and the command line into the launcher's options; environment values come
 * live through env_text or from a copy taken once.
 */
#include "options.hpp"

#include <cstdlib>

#include "korvo/support/child_process.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::launcher {

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !utf8_valid(value)) return std::nullopt;
  return std::string(value);
}

const std::vector<std::string>& start_environment() {
  // Filled at the first call and constant afterwards, so views into it stay valid.
  static const std::vector<std::string> taken = current_environment();
  return taken;
}

std::optional<std::string_view> start_environment_value(std::string_view name) {
  for (const std::string& entry : start_environment()) {
    // The size test makes an empty value count as missing: for HOME, "HOME=/a" gives "/a", while
    // "HOME=" (5 characters, not more than 5) is passed over, as is "HOMEX=1".
    if (entry.size() > name.size() + 1 && entry.starts_with(name) && entry[name.size()] == '=')
      return std::string_view(entry).substr(name.size() + 1);
  }
  return std::nullopt;
}

bool gamescope_test() { return env_text("XDG_CURRENT_DESKTOP") == "gamescope"; }

Result<LauncherOptions> parse_launcher_options(std::span<const std::string> args) {
  LauncherOptions options;
  // Only the starting value: the argument can turn it on, but none turns it off.
  options.show_copy_bundle_path = env_text("KORVO_REMOTE_PROFILE") == "remote-desktop";
  for (const std::string& arg : args) {
    if (arg == "--show-copy-bundle-path") {
      options.show_copy_bundle_path = true;
      continue;
    }
    return fail(ErrorKind::InvalidInput, "unknown argument: " + utf8_lossy(arg));
  }
  return options;
}

}  // namespace korvo::launcher
