#pragma once

#include <chrono>
#include <functional>
#include <mutex>

#include "korvo/support/error.hpp"

namespace korvo::launcher {

// One job of a kind at a time, on a worker of its own: asked while it runs, the job runs once more
// after it however often it was asked, so a slow daemon or a slow decode never piles up workers.
// A pause, when given, spaces those runs, so a burst of asks becomes a few runs.
class SerialJob {
 public:
  explicit SerialJob(std::chrono::milliseconds pause = {}) : pause_(pause) {}
  // Runs the body on a new worker unless one runs; otherwise keeps one more run of that worker's
  // body. Fails as start_worker does.
  Status request(std::function<void()> body);
  // Whether a run is under way or asked for.
  bool busy() const;

 private:
  bool next_run();
  std::chrono::milliseconds pause_;
  mutable std::mutex mutex_;
  bool running_ = false;
  bool again_ = false;
};

// Starts one unnamed, detached thread that runs the body; nothing waits for it. The body
// reaches the UI only through ui_thread::post. A failure that escapes the body is reported as a
// fatal internal error and ends that thread alone. Fails with "failed to spawn thread: …" when
// the system refuses a thread.
Status start_worker(std::function<void()> body);

}  // namespace korvo::launcher

namespace korvo::launcher {

// A worker that a handler needs and the system refuses stops the launcher: the text is written
// and the process ends with status 1.
void require_worker(Status started);

}  // namespace korvo::launcher
