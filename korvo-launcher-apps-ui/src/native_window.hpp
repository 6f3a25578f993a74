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

}  // namespace korvo::launcher
