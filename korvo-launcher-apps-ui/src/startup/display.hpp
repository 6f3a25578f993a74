#pragma once

#include <optional>
#include <string>

#include <xcb/xcb.h>

#include "korvo/support/error.hpp"

namespace korvo::launcher {

// Qt aborts the process when its window-system plugin finds no display, so the launcher asks
// the displays itself first. The result is the Qt platform plugin to start ("wayland", "xcb",
// or the answering entries of QT_QPA_PLATFORM, joined by ";"), or why none can be used.
Result<std::string> choose_display_platform();

// Whether a Wayland compositor accepts a connection on WAYLAND_DISPLAY (or WAYLAND_SOCKET).
Status wayland_display_answers();
// Whether the X server named by DISPLAY accepts a connection.
Status x11_display_answers();
// Whether the Wayland compositor chosen by choose_display_platform takes buffers a GPU drew
// (Mesa's wl_drm, or linux-dmabuf): without them Mesa's EGL can only draw on the CPU. Nothing when
// it was not asked (no Wayland chosen, a socket handed over in WAYLAND_SOCKET).
std::optional<bool> wayland_compositor_takes_gpu_buffers();
// The connection x11_display_answers made, kept open for the process; null when it did not answer
// (or was not asked).
xcb_connection_t* answering_x11_connection();

}  // namespace korvo::launcher
