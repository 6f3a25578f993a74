#pragma once

// The in-process Wayland tests: Qt's Wayland back end on the tests' own compositor, started for
// the test program before Qt, with the software renderer shown through the presenter.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>

#include <chrono>
#include <functional>
#include <memory>

#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_compositor.hpp"

namespace korvo::launcher::testing {

korvo::testing::TestCompositor& compositor();

// Runs the event loop until the condition holds; false after the bound.
inline bool spin_until(const std::function<bool()>& done,
                       std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > bound.count()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace korvo::launcher::testing
