#pragma once

#include "app_state.hpp"
#include "korvo/support/error.hpp"
#include "launcher_window.hpp"

namespace korvo::launcher {

// The program: crash reporting, options, the UI; never returns. Exit status 0 after a clean end
// of the UI, 1 after any start-up or UI error (one line on standard error).
[[noreturn]] void launcher_main(int argc, char** argv);

// The whole start-up and the UI event loop, on the main thread, which becomes the UI thread.
Status run_launcher_ui(bool show_copy_bundle_path);

// The body of the 3-second refresh timer (UI thread).
void periodic_refresh(const SharedState& state, const WeakWindow& weak);

}  // namespace korvo::launcher
