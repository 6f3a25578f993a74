#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QObject>

#include <memory>
#include <stdexcept>

#include "launcher_window.hpp"
#include "ui_platform.hpp"
#include "ui_thread.hpp"

namespace korvo::launcher {

// The in-process tests run Qt on its offscreen platform: no display, no window system.
inline void ensure_offscreen_app() {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ASSERT_TRUE(ensure_ui_platform());
}

// A hidden root window with posting to the UI thread open until the test ends.
struct TestRoot {
  std::unique_ptr<LauncherWindow> window;
  WeakWindow weak;
  QObject context;

  TestRoot() {
    ensure_offscreen_app();
    auto made = launcher_window_new();
    if (!made) throw std::runtime_error(made.error().text);
    window = std::move(*made);
    weak = WeakWindow(window.get());
    ui_thread::open(&context);
  }
  ~TestRoot() { ui_thread::close(); }
  LauncherWindow* operator->() const { return window.get(); }
};

}  // namespace korvo::launcher
