#include "korvo/error_tracking/error_tracking.hpp"

#include <cxxabi.h>
#include <fmt/format.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <utility>

#include "internal.hpp"
#include "korvo/error_tracking/client.hpp"
#include "korvo/error_tracking/scrub.hpp"
#include "korvo/support/log.hpp"

namespace korvo {
namespace {

using error_tracking::Client;

// The process's current client. Never destroyed, so that nothing of it runs in static
// destruction while the transport thread may still be working.
struct Current {
  std::mutex mutex;
  std::shared_ptr<Client> client;
  std::once_flag terminating;
};
Current& current() {
  static Current* instance = new Current;
  return *instance;
}

std::shared_ptr<Client> current_client() {
  Current& c = current();
  std::lock_guard lock(c.mutex);
  return c.client;
}

// The client's own capture of a fatal error: one event of level fatal, then a wait of at most
// the shutdown time-out for its delivery.
void capture_fatal(std::string_view type, std::string_view message) {
  std::shared_ptr<Client> client = current_client();
  if (!client) return;
  error_tracking::Event event;
  event.level = error_tracking::Level::Fatal;
  event.message = std::string(message);
  event.exceptions.push_back({.type = std::string(type), .value = std::string(message)});
  client->capture(std::move(event));
  client->flush(client->options().shutdown_timeout);
}

std::string current_exception_text() {
  std::exception_ptr pending = std::current_exception();
  if (!pending) return "terminate called without an active exception";
  std::string type = "unknown type";
  if (const std::type_info* info = abi::__cxa_current_exception_type()) {
    int status = 0;
    char* readable = abi::__cxa_demangle(info->name(), nullptr, nullptr, &status);
    type = status == 0 && readable ? readable : info->name();
    std::free(readable);
  }
  try {
    std::rethrow_exception(pending);
  } catch (const std::exception& e) {
    return fmt::format("uncaught exception of type {}: {}", type, e.what());
  } catch (...) {
    return fmt::format("uncaught exception of type {}", type);
  }
}

// Recorded (waiting for delivery), written as the program's line, then flushed once more.
void report_fatal(std::string_view type, std::string_view message) {
  capture_fatal(type, message);
  log::line(fmt::format("fatal internal error: {}", message));
  flush_error_tracking();
}

// An exception that leaves a thread or main is a fatal internal error: it is reported (where
// reports are on) and printed like one, and the process aborts. A second thread that gets here
// meanwhile waits for that report and then aborts too; a failure inside the report itself aborts
// at once.
[[noreturn]] void on_terminate() {
  thread_local bool reporting = false;
  if (!reporting) {
    reporting = true;
    std::call_once(current().terminating,
                   [] { report_fatal("uncaught exception", current_exception_text()); });
  }
  std::abort();
}

// Sets a tag from an environment variable that is set, valid text and not empty.
void tag_from_environment(Client& client, const char* tag, const char* variable) {
  std::optional<std::string_view> value = error_tracking::detail::environment_text(variable);
  if (value && !value->empty()) client.set_tag(tag, std::string(*value));
}

}  // namespace

ErrorTrackingGuard::ErrorTrackingGuard(std::shared_ptr<Client> client) : client_(std::move(client)) {}
ErrorTrackingGuard::ErrorTrackingGuard(ErrorTrackingGuard&&) noexcept = default;
ErrorTrackingGuard& ErrorTrackingGuard::operator=(ErrorTrackingGuard&& other) noexcept {
  if (this != &other) {
    ErrorTrackingGuard gone(std::move(*this));
    client_ = std::move(other.client_);
  }
  return *this;
}

ErrorTrackingGuard::~ErrorTrackingGuard() {
  if (!client_) return;
  {
    Current& c = current();
    std::lock_guard lock(c.mutex);
    if (c.client == client_) c.client.reset();
  }
  client_->close(client_->options().shutdown_timeout);
}

std::optional<std::string> compiled_dsn() {
  std::string_view setting = error_tracking::detail::configured_dsn();
  if (error_tracking::detail::dsn_environment_override_enabled()) {
    if (const char* value = std::getenv(error_tracking::dsn_environment_variable)) setting = value;
  }
  if (error_tracking::is_blank(setting)) return std::nullopt;
  return std::string(setting);
}

std::optional<ErrorTrackingGuard> init_error_tracking(std::string_view component) {
  // Whether or not reports are on: the runtime's own words for an uncaught exception would make
  // the one fatal line of a program depend on its build's endpoint.
  std::set_terminate(on_terminate);
  std::optional<std::string> dsn_text = compiled_dsn();
  if (!dsn_text) return std::nullopt;
  Result<error_tracking::Dsn> dsn = error_tracking::parse_dsn(*dsn_text);
  if (!dsn) {
    log::write_stderr(fmt::format("korvo-error-tracking: invalid compiled DSN: {}\n", dsn.error().text));
    return std::nullopt;
  }

  error_tracking::ClientOptions options;
  options.dsn = std::move(*dsn);
  options.release = error_tracking::release;
  options.environment = error_tracking::environment;
  options.sample_rate = 1.0;
  options.max_breadcrumbs = 100;
  options.shutdown_timeout = error_tracking::flush_timeout;
  options.before_send = [](error_tracking::Event event) { return scrub_error_event(std::move(event)); };
  Result<std::shared_ptr<Client>> client = Client::start(std::move(options));
  if (!client) {
    log::write_stderr(fmt::format("korvo-error-tracking: {}\n", client.error().text));
    return std::nullopt;
  }
  {
    Current& c = current();
    std::lock_guard lock(c.mutex);
    c.client = *client;
  }
  error_tracking_runtime_context(component);
  return ErrorTrackingGuard(std::move(*client));
}

void error_tracking_runtime_context(std::string_view component) {
  std::shared_ptr<Client> client = current_client();
  if (!client) return;
  client->set_tag("component", std::string(component));
  client->set_tag("platform", "desktop");
  client->set_tag("architecture", "x86_64");
  tag_from_environment(*client, "deployment_profile", "KORVO_REMOTE_PROFILE");
  tag_from_environment(*client, "session_id", "KORVO_RUNTIME_SESSION_ID");
  tag_from_environment(*client, "guest_package", "KORVO_PACKAGE_NAME");
  tag_from_environment(*client, "guest_process", "KORVO_APP_PROCESS_NAME");
  tag_from_environment(*client, "capsule_product_id", "KORVO_CAPSULE_PRODUCT_ID");
}

void report_error_to_tracking(std::string_view message) {
  if (!compiled_dsn()) return;
  std::shared_ptr<Client> client = current_client();
  if (!client) return;
  client->capture_message(scrub_error_text(message), error_tracking::Level::Error);
  flush_error_tracking();
}

void report_error_to_tracking(const Error& error) { report_error_to_tracking(error.text); }

void capture_message_to_tracking(std::string_view message, error_tracking::Level level) {
  if (std::shared_ptr<Client> client = current_client()) {
    client->capture_message(std::string(message), level);
  }
}

void flush_error_tracking() {
  if (std::shared_ptr<Client> client = current_client()) client->flush(error_tracking::flush_timeout);
}

void report_fatal_internal_error(std::string_view message) { report_fatal("fatal internal error", message); }

void fatal_internal_error(std::string_view message) {
  report_fatal_internal_error(message);
  // As the guard's release would when the error leaves main.
  std::shared_ptr<Client> client;
  {
    Current& c = current();
    std::lock_guard lock(c.mutex);
    client = std::exchange(c.client, nullptr);
  }
  if (client) client->close(client->options().shutdown_timeout);
  end_process_now(101);
}

void end_process_now(int status) {
  log::flush_repeated_lines();
  std::fflush(nullptr);
  // _exit rather than exit: exit handlers (the TLS library's among them) would tear down what
  // the transport thread may still be using.
  ::_exit(status);
}

}  // namespace korvo
