#pragma once

// Crash and error reporting as the programs use it. Every program's main runs through
// run_program (program.hpp), which starts reporting first and reports the program's error
// before printing it.
//
// Without an endpoint in the build nothing here starts a thread or touches the network.

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "korvo/error_tracking/event.hpp"
#include "korvo/support/error.hpp"

namespace korvo {

namespace error_tracking {
class Client;
inline constexpr std::string_view release = "2026.10.01.2";
inline constexpr std::string_view environment = "desktop-flatpak-x86_64";
inline constexpr std::chrono::milliseconds flush_timeout{2000};
// The environment variable that replaces the compiled endpoint, when the build allows it.
inline constexpr const char* dsn_environment_variable = "KORVO_ERROR_TRACKING_DSN";
}  // namespace error_tracking

// Owns the process's started client. Releasing it closes the client, waiting at most 2 seconds
// for queued reports. Ending the process with end_process_now releases nothing.
class ErrorTrackingGuard {
 public:
  explicit ErrorTrackingGuard(std::shared_ptr<error_tracking::Client> client);
  ErrorTrackingGuard(ErrorTrackingGuard&&) noexcept;
  ErrorTrackingGuard& operator=(ErrorTrackingGuard&&) noexcept;
  ErrorTrackingGuard(const ErrorTrackingGuard&) = delete;
  ErrorTrackingGuard& operator=(const ErrorTrackingGuard&) = delete;
  ~ErrorTrackingGuard();

 private:
  std::shared_ptr<error_tracking::Client> client_;
};

// The first statement of main, on the main thread, before any other thread starts. Nothing when
// the build has no endpoint or it does not parse (then one line says so on standard error).
// Either way, from then on an exception that leaves main or a thread is the program's fatal
// internal error line ("<program>: fatal internal error: uncaught exception of type T: what"),
// reported first where reports are on, and the process aborts.
[[nodiscard]] std::optional<ErrorTrackingGuard> init_error_tracking(std::string_view component);

// The endpoint setting exactly as configured, or nothing when it is blank.
std::optional<std::string> compiled_dsn();

// Sets the process-wide tags: component, platform, architecture and those taken from the
// environment. init_error_tracking calls it.
void error_tracking_runtime_context(std::string_view component);

// Sends the error as one scrubbed message event of level error and waits at most 2 seconds
// for delivery. Never fails; does nothing without crash reporting.
void report_error_to_tracking(std::string_view message);
void report_error_to_tracking(const Error& error);

// Captures one event of any level on the current client, without waiting.
void capture_message_to_tracking(std::string_view message, error_tracking::Level level);

// Asks the current client, if any, to send what it holds; waits at most 2 seconds.
void flush_error_tracking();

// A fatal internal error: recorded as a fatal event (waiting at most 2 seconds), then
// "<program>: fatal internal error: <message>" on standard error, then one more flush of at most
// 2 seconds. Returns, for callers that survive it (a worker thread that catches its failure).
void report_fatal_internal_error(std::string_view message);

// report_fatal_internal_error, then the current client is closed (at most 2 seconds) and the
// process ends with status 101.
[[noreturn]] void fatal_internal_error(std::string_view message);

// Ends the process at once with the status: C stdio buffers are flushed (errors ignored), no
// destructor or exit handler runs, and the crash-report client is not waited for.
[[noreturn]] void end_process_now(int status);

}  // namespace korvo
