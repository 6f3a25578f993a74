/*
 * Runs closures on detached threads and folds repeated requests for a job into one follow-up run.
 * A SerialJob's worker alternates between the body and next_run, which shares running_ and again_
 * with request under the mutex. That worker keeps a bare pointer to its SerialJob, which must
 * outlive it.
 */
#include "workers.hpp"

#include <exception>
#include <system_error>
#include <thread>

#include <fmt/format.h>

#include "korvo/error_tracking/error_tracking.hpp"
#include "korvo/support/log.hpp"

namespace korvo::launcher {

namespace {

void thread_entry(const std::function<void()>& body) {
  // An exception leaving a thread's function would terminate the whole process.
  try {
    body();
  } catch (const std::exception& e) {
    report_fatal_internal_error(fmt::format("worker thread failed: {}", e.what()));
  } catch (...) {
    report_fatal_internal_error("worker thread failed");
  }
}

}  // namespace

Status start_worker(std::function<void()> body) {
  try {
    std::thread(thread_entry, std::move(body)).detach();
  } catch (const std::system_error& e) {
    return fail(ErrorKind::Other, fmt::format("failed to spawn thread: {}", e.code().message()));
  }
  return {};
}

Status SerialJob::request(std::function<void()> body) {
  {
    std::lock_guard lock(mutex_);
    if (running_) {
      again_ = true;
      return {};
    }
    running_ = true;
  }
  Status started = start_worker([this, body = std::move(body)] {
    do body();
    while (next_run());
  });
  if (!started) {
    std::lock_guard lock(mutex_);
    running_ = again_ = false;
  }
  return started;
}

bool SerialJob::next_run() {
  {
    std::lock_guard lock(mutex_);
    // Checked and cleared under one lock, so a request either is seen here or starts a new worker.
    if (!again_) {
      running_ = false;
      return false;
    }
  }
  if (pause_.count() > 0) std::this_thread::sleep_for(pause_);
  // Cleared after the pause, so requests made during it join the coming run.
  std::lock_guard lock(mutex_);
  again_ = false;
  return true;
}

bool SerialJob::busy() const {
  std::lock_guard lock(mutex_);
  return running_;
}

void require_worker(Status started) {
  if (started) return;
  log::line(started.error().text);
  end_process_now(1);
}

}  // namespace korvo::launcher
