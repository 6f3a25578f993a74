#pragma once

#include <optional>
#include <string>

struct wl_display;

namespace korvo::launcher {

// OpenGL asked through EGL itself on a Wayland connection, without a surface: the GL_RENDERER
// text of an OpenGL ES 2 context made current with no surface. Nothing when EGL cannot answer so
// (no configuration or context for it, no context current without a surface). The EGL display
// stays initialised, as the one Qt's integration uses on the same connection.
std::optional<std::string> egl_renderer_without_surface(wl_display* display);

// The probe process's whole life (the launcher's program under the probe's name, see
// renderer_probe.hpp): connects to the compositor in WAYLAND_DISPLAY, writes the name and a line
// feed to standard output and exits with 0; exits with 0 having written nothing when EGL cannot
// answer, and with 1 when the compositor does not take the connection.
[[noreturn]] void run_egl_renderer_probe();

}  // namespace korvo::launcher
