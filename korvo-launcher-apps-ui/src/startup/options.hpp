#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/support/error.hpp"

namespace korvo::launcher {

inline constexpr std::string_view program_name = "korvo-launcher-apps-ui";
// The window class under X11 and the app id under Wayland.
inline constexpr std::string_view application_id = "io.ostrane.korvo.launcher";

struct LauncherOptions {
  // Shows the rail's diagnostic entries (copy bundle path and the like).
  bool show_copy_bundle_path = false;
};

// The arguments after the program name, as the process got them.
Result<LauncherOptions> parse_launcher_options(std::span<const std::string> args);

// The variable's value when it is set and valid UTF-8.
std::optional<std::string> env_text(const char* name);

// The environment as the launcher's start found it, taken once, on the main thread before Qt's
// platform or any thread of the launcher's starts (ensure_ui_platform). The launcher's own threads
// read this, never the live environment: Qt's start and a window's set and clear variables there
// (DESKTOP_STARTUP_ID, XDG_ACTIVATION_TOKEN, QT_WAYLAND_DISABLE_WINDOWDECORATION), and a read of
// the environment while another thread changes it can touch freed memory.
const std::vector<std::string>& start_environment();
// The value of a variable of start_environment(), when it is set and not empty.
std::optional<std::string_view> start_environment_value(std::string_view name);

// True when the gamescope compositor is the current desktop: XDG_CURRENT_DESKTOP is exactly
// "gamescope". Read anew on each call.
bool gamescope_test();

}  // namespace korvo::launcher
