#pragma once

// Wayland window activation (xdg_activation_v1): tokens for the apps the launcher starts, so
// their windows may take the focus, and raising the launcher with a token the daemon hands over.

#include <cstdint>
#include <expected>
#include <memory>
#include <string>

#include "app_state.hpp"

class QWindow;

namespace korvo::launcher {

// The version a seat is bound at: the offered one, but never above 9 nor above what this
// libwayland-client knows (a proxy newer than the library breaks on its first unknown event).
std::uint32_t seat_bind_version(std::uint32_t offered);

// The activator of the window (shown): its own event queue and registry on Qt's wl_display, the
// first seat's input objects for the serial of the latest input, and the window's surface. The
// error is the text the launcher writes after "launcher activation unavailable: ".
std::expected<std::shared_ptr<WindowActivator>, std::string> create_window_activator(QWindow& window);

}  // namespace korvo::launcher
