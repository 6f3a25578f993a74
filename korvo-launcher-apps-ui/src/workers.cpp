/*
 * Runs bodies on detached threads under a catch-all, since an exception leaving a std::thread
 * would terminate the whole process.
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
  // This try covers only the creation of the thread; what the body throws arises on the new thread
  // and is caught in thread_entry.
  try {
    std::thread(thread_entry, std::move(body)).detach();
  } catch (const std::system_error& e) {
    return fail(ErrorKind::Other, fmt::format("failed to spawn thread: {}", e.code().message()));
  }
  return {};
}

void require_worker(Status started) {
  if (started) return;
  log::line(started.error().text);
  end_process_now(1);
}

}  // namespace korvo::launcher
