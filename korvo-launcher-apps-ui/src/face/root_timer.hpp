#pragma once

#include <QObject>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <functional>

namespace korvo::launcher {

// One of the root window's repeating timers. `running` is bound by the root window to the
// timer's condition and `interval` is set once; neither starts or stops the timer by itself:
// only update() does, which launcher_window_update_timers runs when either changes.
class RootTimer : public QObject {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(bool running READ running WRITE set_running NOTIFY running_changed)
  Q_PROPERTY(qint64 interval READ interval WRITE set_interval NOTIFY interval_changed)

 public:
  RootTimer(qint64 interval, std::function<void()> action, QObject* parent);

  bool running() const { return running_; }
  void set_running(bool value);
  qint64 interval() const { return interval_; }
  void set_interval(qint64 value);

  // Stops the timer when it is not to run; starts it when it is to run and is stopped or counts
  // another interval, so repeated updates do not reset its countdown.
  void update();
  bool counting() const { return timer_.isActive(); }
  std::chrono::milliseconds counted() const { return timer_.intervalAsDuration(); }

 signals:
  void running_changed();
  void interval_changed();

 private:
  bool running_ = false;
  qint64 interval_ = 0;
  QTimer timer_;
};

}  // namespace korvo::launcher
