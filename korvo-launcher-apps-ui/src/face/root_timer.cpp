/*
 * Implements a repeating timer whose wanted state is kept apart from the QTimer that counts. The
 * setters store a value and signal a change, and update() later brings the QTimer into line with
 * both values, so a new running or interval has no effect on the countdown until update() runs.
 */
#include "root_timer.hpp"

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdint>

namespace korvo::launcher {

RootTimer::RootTimer(qint64 interval, std::function<void()> action, QObject* parent)
    : QObject(parent), interval_(interval) {
  timer_.setSingleShot(false);
  // With this object as the connection's context, Qt drops the connection when the object is
  // destroyed, so the action is not called after that.
  connect(&timer_, &QTimer::timeout, this, std::move(action));
}

void RootTimer::set_running(bool value) {
  // An equal value returns before the signal, so a binding that evaluates to the same result again
  // triggers no further work.
  if (running_ == value) return;
  running_ = value;
  emit running_changed();
}

void RootTimer::set_interval(qint64 value) {
  if (interval_ == value) return;
  interval_ = value;
  emit interval_changed();
}

void RootTimer::update() {
  if (!running_) {
    timer_.stop();
    return;
  }
  // The count is taken as unsigned; Qt's timers count at most INT_MAX milliseconds.
  const auto milliseconds = std::min<std::uint64_t>(std::uint64_t(interval_), INT_MAX);
  // A negative interval wraps to a huge unsigned number and ends at the cap: -1 becomes 2147483647
  // ms, about 24.8 days, rather than a timer that fires at once.
  const std::chrono::milliseconds duration(milliseconds);
  if (timer_.isActive() && timer_.intervalAsDuration() == duration) return;
  timer_.start(duration);
}

}  // namespace korvo::launcher
