// A program of the tests' own that uses crash reporting as the real programs do, so that the
// paths which end the process can be watched from outside.
//
//   error_tracking_probe <mode> <message> [<queued>]
//
// report        report the error, print it, end with status 1 (the command line's fatal error)
// runner        the runner's fatal error: report, print, close reporting, status 1
// release       the launcher's normal end: the message captured as an event, reporting closed,
//               status 0
// internal      a fatal internal error: status 101
// uncaught      an exception leaves a worker thread
// uncaught-main an exception leaves the program's body on the main thread
//
// With <queued>, that many events are captured before the mode runs, so that a collector which
// holds each delivery keeps the later ones waiting.
#include <charconv>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>

#include "korvo/error_tracking/error_tracking.hpp"
#include "korvo/error_tracking/program.hpp"
#include "korvo/support/log.hpp"

namespace {

using korvo::ProgramIdentity;

constexpr ProgramIdentity runner_identity{"probe", "probe", {.on_success = true, .on_error = true}};
constexpr ProgramIdentity launcher_identity{"probe", "probe", {.on_success = true, .on_error = false}};

void capture_queued(int count) {
  for (int i = 0; i < count; ++i) {
    korvo::capture_message_to_tracking("queued", korvo::error_tracking::Level::Info);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) {
    korvo::log::line("usage: error_tracking_probe <mode> <message> [<queued>]");
    return 2;
  }
  std::string_view mode = argv[1];
  std::string message = argv[2];
  int queued = 0;
  if (argc == 4) std::from_chars(argv[3], argv[3] + std::string_view(argv[3]).size(), queued);

  if (mode == "runner") {
    korvo::run_program(runner_identity, [&]() -> korvo::Status {
      capture_queued(queued);
      return korvo::fail(message);
    });
  }
  if (mode == "release") {
    korvo::run_program(launcher_identity, [&]() -> korvo::Status {
      capture_queued(queued);
      korvo::capture_message_to_tracking(message, korvo::error_tracking::Level::Info);
      return {};
    });
  }
  if (mode == "uncaught-main") {
    korvo::run_program(launcher_identity, [&]() -> korvo::Status {
      capture_queued(queued);
      throw std::runtime_error(message);
    });
  }

  auto guard = korvo::init_error_tracking("probe");
  korvo::log::set_program_name("probe");
  capture_queued(queued);
  if (mode == "report") {
    korvo::report_error_to_tracking(message);
    korvo::log::line(message);
    korvo::end_process_now(1);
  }
  if (mode == "internal") korvo::fatal_internal_error(message);
  if (mode == "uncaught") {
    std::thread([&] { throw std::runtime_error(message); }).join();
  }
  return 2;
}
