#pragma once

// The window-system set-ups that need the launcher's native window, which Qt makes only once the
// event loop runs: the desktop window (decorations, resizing, a size fitted to the monitor), the
// Wayland activator and the drop receiver. Each is handed to the event loop before it starts and
// runs once there, on the UI thread; its failures are lines on standard error or the status
// line, and never stop the launcher.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "app_state.hpp"
#include "drop_receiver.hpp"
#include "launcher_window.hpp"

namespace korvo::launcher {

// The window for a monitor of that many physical pixels at that scale: its logical size less 96,
// at least 1 and at most 1440 × 900.
std::pair<std::uint32_t, std::uint32_t> desktop_window_size(double physical_width, double physical_height,
                                                            double scale);

void schedule_desktop_window_setup(const WeakWindow& weak);
void schedule_wayland_activator_setup(const WeakWindow& weak, const SharedState& state);
// Not under gamescope.
void schedule_wayland_drop_setup(const WeakWindow& weak, const SharedState& state);

// The one package a drop installs (the first package among the paths), or the status text that
// says why there is none.
std::variant<std::filesystem::path, std::string> plan_drop_install(const std::vector<std::string>& paths);

// The drop receiver's events: the overlay follows the hover; a drop installs its package or
// shows why not; a failure is the status text "Drop failed: …".
void handle_dropped_files(const SharedState& state, const WeakWindow& weak, const DropEvent& event);

}  // namespace korvo::launcher
