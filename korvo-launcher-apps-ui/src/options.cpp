#include "options.hpp"

#include <cstdlib>

namespace korvo::launcher {

namespace {

// Length of the valid UTF-8 sequence at the start of bytes, or 0 with maximal_invalid set to the
// length of the longest prefix that could have started one (replaced by a single U+FFFD).
std::size_t utf8_sequence(std::string_view bytes, std::size_t& maximal_invalid) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = byte(0);
  maximal_invalid = 1;
  if (lead < 0x80) return 1;
  std::size_t need = 0;
  unsigned char low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    need = 1;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    need = 2;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    need = 3;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  for (std::size_t i = 1; i <= need; ++i) {
    if (i >= bytes.size()) return 0;
    const unsigned char c = byte(i);
    if (c < low || c > high) return 0;
    low = 0x80;
    high = 0xBF;
    maximal_invalid = i + 1;
  }
  return need + 1;
}

}  // namespace

bool is_valid_utf8(std::string_view bytes) {
  std::size_t invalid = 0;
  while (!bytes.empty()) {
    const std::size_t n = utf8_sequence(bytes, invalid);
    if (n == 0) return false;
    bytes.remove_prefix(n);
  }
  return true;
}

std::string utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t invalid = 0;
  while (!bytes.empty()) {
    const std::size_t n = utf8_sequence(bytes, invalid);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      bytes.remove_prefix(invalid);
    } else {
      out.append(bytes.substr(0, n));
      bytes.remove_prefix(n);
    }
  }
  return out;
}

std::optional<std::string> env_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

bool gamescope_test() { return env_text("XDG_CURRENT_DESKTOP") == "gamescope"; }

Result<LauncherOptions> parse_launcher_options(std::span<const std::string> args) {
  LauncherOptions options;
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
