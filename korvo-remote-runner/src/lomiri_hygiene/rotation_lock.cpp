#include "lomiri_hygiene/rotation_lock.hpp"

#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "base/bounds.hpp"
#include "korvo/manifest/env_list.hpp"
#include "korvo/protocol/json_error.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::runner {
namespace {

bool set_rotation_lock(std::string_view value, const ProcessEnv& env) {
  auto done = run_process({.argv = {"gsettings", "set", std::string(kRotationLockSchema), std::string(kRotationLockKey),
                                    std::string(value)},
                           .environment = env.entries(),
                           .time_limit = runner_bounds(env).query});
  return done && done->success();
}

bool boolean_text(std::string_view text) { return text == "true" || text == "false"; }

// Far more than "false" and a line feed: anything longer is not a value this runner parked.
constexpr std::size_t kParkedValueMaxBytes = 4096;

// The value parked by an earlier engage, read as the daemon's pid file is: a FIFO or a device
// standing there is refused unread, so a stop never waits on it. An empty or cut file (a disk
// that filled up under an older writer) holds no value: it saves nothing and restores nothing.
struct ParkedValue {
  std::optional<std::string> value;
  std::optional<std::string> unreadable;  // why, when something stands there that cannot be read
};

ParkedValue read_parked_value(const std::string& parked) {
  auto text = read_regular_file_utf8(parked, kParkedValueMaxBytes);
  if (!text) {
    if (text.error().kind == ErrorKind::NotFound) return {};
    return {std::nullopt, std::move(text.error().text)};
  }
  std::string value(trim_unicode_whitespace(*text));
  if (!boolean_text(value)) return {};
  return {std::move(value), std::nullopt};
}

}  // namespace

std::string rotation_lock_parked_path(std::string_view state_dir) { return path_join(state_dir, "rotation-lock.prev"); }

void lomiri_engage_rotation_lock(std::string_view state_dir, const manifest::EnvList& session_env,
                                 const ProcessEnv& env) {
  if (!manifest::env_list_first(session_env, "KORVO_PANEL_NATURAL_ORIENTATION")) return;
  auto read = run_process({.argv = {"gsettings", "get", std::string(kRotationLockSchema), std::string(kRotationLockKey)},
                           .environment = env.entries(),
                           .stdin_mode = StdioMode::Null,
                           .stdout_mode = StdioMode::Capture,
                           .stderr_mode = StdioMode::Capture,
                           .time_limit = runner_bounds(env).query});
  if (!read || !read->success()) {
    log::warn("cannot read {} {}; shell rotation stays unlocked (physically rotating the device will distort the "
              "presented content)",
              kRotationLockSchema, kRotationLockKey);
    return;
  }
  std::string output = utf8_lossy(read->out);
  std::string current(trim_unicode_whitespace(output));
  if (!boolean_text(current)) {
    log::warn("unexpected {} value {}; leaving shell rotation untouched", kRotationLockKey,
              protocol::debug_quoted(output));
    return;
  }
  std::string parked = rotation_lock_parked_path(state_dir);
  if (read_parked_value(parked).value) {
    // The value from before the earlier engage is the true previous one; keep it.
    log::line("rotation-lock state already parked (previous engage was not restored); keeping it");
  } else if (auto written = write_file(parked, current); !written) {
    log::warn("cannot park rotation-lock state: {}", written.error().text);
    return;
  }
  if (!set_rotation_lock("true", env)) {
    log::warning("failed to engage the Lomiri rotation lock");
    ::unlink(parked.c_str());
    return;
  }
  log::info("engaged the Lomiri rotation lock (was {}; restored on stop)", current);
}

void lomiri_restore_rotation_lock(std::string_view state_dir, const ProcessEnv& env) {
  std::string parked = rotation_lock_parked_path(state_dir);
  ParkedValue saved = read_parked_value(parked);
  if (saved.unreadable) {
    log::warn("cannot read the parked rotation-lock state: {}", *saved.unreadable);
    return;  // left for the user: the next engage parks over it
  }
  ::unlink(parked.c_str());
  if (!saved.value) return;
  if (set_rotation_lock(*saved.value, env)) {
    log::info("restored the Lomiri rotation lock to {}", *saved.value);
  } else {
    log::warn("failed to restore the Lomiri rotation lock to {}", *saved.value);
  }
}

}  // namespace korvo::runner
