#pragma once

#include <cstdint>

#include "launcher_window.hpp"

class QQuickWindow;

namespace korvo::launcher {

// What a raise asks of the launcher window.
enum class LauncherVisibility : std::uint8_t { Hide = 1, Show = 2 };

// Gamescope shows only what is newly mapped full-screen, so bringing the launcher back hides
// the window, switches full screen off and on, and shows it again. UI thread.
void gamescope_set_visible(QQuickWindow& window, LauncherVisibility visibility);

// The daemon asked for the launcher: under gamescope through gamescope_set_visible, elsewhere by
// unminimising the window and asking for the user's attention. The mode is tested anew each
// time. UI thread; nothing when the window is gone.
void ui_apply_gamescope_visibility(const WeakWindow& weak, LauncherVisibility visibility);

}  // namespace korvo::launcher
