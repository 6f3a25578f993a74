#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include "ui_platform.hpp"

namespace korvo::launcher {

// The in-process tests run Qt on its offscreen platform: no display, no window system.
inline void ensure_offscreen_app() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ASSERT_TRUE(ensure_ui_platform());
}

}  // namespace korvo::launcher
