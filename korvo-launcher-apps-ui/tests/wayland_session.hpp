#pragma once

// The in-process Wayland tests: Qt's Wayland back end on the tests' own compositor, started for
// the test program before Qt, with the software renderer shown through the presenter.

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <memory>

#include "korvo/testing/case_time.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_compositor.hpp"

namespace korvo::launcher::testing {

korvo::testing::TestCompositor& compositor();

// Runs the event loop until the condition holds; false after the bound.
inline bool spin_until(const std::function<bool()>& done,
                       std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const auto end = korvo::testing::wait_end(bound);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  return true;
}

}  // namespace korvo::launcher::testing
