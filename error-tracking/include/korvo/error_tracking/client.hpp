#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "korvo/error_tracking/event.hpp"
#include "korvo/support/error.hpp"

namespace korvo::error_tracking {

// A parsed endpoint: scheme://key@host[:port][/prefix]/project
struct Dsn {
  std::string scheme;  // "https" or "http"
  std::string public_key;
  std::string host;  // as written, brackets of an IPv6 address included
  std::string port;  // empty: the scheme's default
  std::string path_prefix;  // "" or "/a/b"
  std::string project_id;

  // Where events are posted.
  std::string events_url() const;
};

Result<Dsn> parse_dsn(std::string_view text);

// True when the text is empty or only Unicode white space.
bool is_blank(std::string_view text);

struct ClientOptions {
  Dsn dsn;
  std::string release;
  std::string environment;
  double sample_rate = 1.0;
  std::size_t max_breadcrumbs = 100;
  std::size_t queue_capacity = 32;
  // The longest wait of a flush asked for by the panic capture and of close by the guard.
  std::chrono::milliseconds shutdown_timeout{2000};
  // One delivery attempt, connecting included; a hung collector holds the transport no longer.
  std::chrono::milliseconds delivery_timeout{2000};
  // Host name and operating-system facts in every event.
  bool default_integrations = true;
  std::function<Event(Event)> before_send;
};

// One crash-report client: events are completed and filtered on the capturing thread, queued,
// and posted one at a time by the client's transport thread.
class Client {
 public:
  static Result<std::shared_ptr<Client>> start(ClientOptions options);

  Client(const Client&) = delete;
  Client& operator=(const Client&) = delete;
  ~Client();

  const ClientOptions& options() const;

  // The process-wide scope: tags and the last breadcrumbs go into every later event.
  void set_tag(std::string name, std::string value);
  void add_breadcrumb(Breadcrumb breadcrumb);

  // Queues the event; a full queue or a closed client drops it. Never blocks on the network.
  void capture(Event event);
  void capture_message(std::string text, Level level);

  // Waits until everything queued has been delivered or given up, at most `timeout`.
  // True when nothing was left.
  bool flush(std::chrono::milliseconds timeout);
  // Flushes, then stops the transport thread, abandoning what is left: all within `timeout`,
  // whatever the network does. A transport thread that has not stopped by then is let go and
  // ends by itself. Later captures are dropped. Calling it again does nothing.
  void close(std::chrono::milliseconds timeout);

  // Events dropped because the queue was full.
  std::size_t dropped() const;

  struct State;

 private:
  explicit Client(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace korvo::error_tracking
