#pragma once

// The window system's handles behind Qt's windows. Qt 6.4 has no public Wayland native
// interface, so they come through the platform plugin's native interface: the wl_display and a
// window's wl_surface, or the xcb connection and a window's id.

#include <string>

#include "korvo/support/error.hpp"
#include "rasterpane/rasterpane.hpp"

class QWindow;

namespace korvo::launcher {

// The name of Qt's window-system back end ("wayland", "xcb", "offscreen").
std::string native_platform_name();

// The display of Qt's connection; another back end than Wayland or X11 is named, not refused.
Result<rasterpane::DisplayHandle> native_display_handle();
// The window's native window; it must have one (shown, or created).
Result<rasterpane::WindowHandle> native_window_handle(QWindow& window);

// The window's Wayland display and surface, checked in this order: display handle obtained,
// window handle obtained, display kind, window kind. The errors are "window does not expose a
// Wayland display handle" (on X11 too, where both handles exist) and "window does not expose a
// Wayland surface handle".
struct WaylandHandles {
  wl_display* display = nullptr;
  wl_surface* surface = nullptr;
};
std::expected<WaylandHandles, std::string> wayland_handles(QWindow& window);

}  // namespace korvo::launcher
