#include "korvo/error_tracking/client.hpp"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fmt/format.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <random>
#include <thread>

#include "korvo/error_tracking/error_tracking.hpp"

namespace korvo::error_tracking {
namespace {

constexpr const char* user_agent = "korvo-error-tracking/0.1";

std::string new_event_id() {
  unsigned char bytes[16];
  if (getrandom(bytes, sizeof bytes, 0) != static_cast<ssize_t>(sizeof bytes)) {
    std::random_device device;
    for (auto& b : bytes) b = static_cast<unsigned char>(device());
  }
  std::string id;
  for (unsigned char b : bytes) fmt::format_to(std::back_inserter(id), "{:02x}", b);
  return id;
}

bool sampled_out(double rate) {
  if (rate >= 1.0) return false;
  thread_local std::mt19937_64 generator{std::random_device{}()};
  return std::uniform_real_distribution<double>(0.0, 1.0)(generator) >= rate;
}

std::size_t discard_body(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// libcurl and the thirty libraries it needs are loaded only when a client starts: a program
// that reports nothing (a build without an endpoint, every test) starts without them, which is
// most of a short command's start-up time.
struct CurlApi {
#define KORVO_CURL_FUNCTIONS(X)                                                                  \
  X(global_init) X(easy_strerror) X(easy_cleanup) X(multi_cleanup) X(slist_free_all) X(easy_setopt) \
  X(multi_add_handle) X(multi_perform) X(multi_poll) X(multi_remove_handle) X(multi_init) X(easy_init) \
  X(slist_append) X(multi_wakeup)
#define KORVO_CURL_MEMBER(name) decltype(&::curl_##name) name = nullptr;
  KORVO_CURL_FUNCTIONS(KORVO_CURL_MEMBER)
#undef KORVO_CURL_MEMBER
};

const Result<CurlApi>& load_curl() {
  static const Result<CurlApi> api = []() -> Result<CurlApi> {
    void* library = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return fail(fmt::format("libcurl: {}", ::dlerror()));
    CurlApi loaded;
#define KORVO_CURL_LOAD(name)                                                            \
  loaded.name = reinterpret_cast<decltype(loaded.name)>(::dlsym(library, "curl_" #name)); \
  if (loaded.name == nullptr) return fail("libcurl: missing curl_" #name);
    KORVO_CURL_FUNCTIONS(KORVO_CURL_LOAD)
#undef KORVO_CURL_LOAD
    return loaded;
  }();
  return api;
}
#undef KORVO_CURL_FUNCTIONS

// Only reached once load_curl() has succeeded (every handle comes from it).
const CurlApi& curl() { return *load_curl(); }

Result<void> global_curl_init() {
  if (const auto& api = load_curl(); !api) return std::unexpected(api.error());
  static const CURLcode code = curl().global_init(CURL_GLOBAL_DEFAULT);
  if (code != CURLE_OK) return fail(fmt::format("libcurl: {}", curl().easy_strerror(code)));
  return {};
}

}  // namespace

struct Client::State {
  ClientOptions options;
  std::string events_url;
  std::optional<std::string> server_name;
  Fields os_context;

  std::mutex scope_mutex;
  Fields tags;
  std::deque<Breadcrumb> breadcrumbs;

  std::mutex mutex;
  std::condition_variable work_ready;
  std::condition_variable idle;
  std::deque<std::string> queue;
  bool in_flight = false;
  bool closed = false;  // no more captures
  bool stopping = false;  // the transport thread is to end
  std::size_t dropped = 0;
  std::atomic<bool> abandon{false};
  bool finished = false;  // the transport thread has left run()
  std::condition_variable ended;
  std::mutex close_mutex;

  CURLM* multi = nullptr;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  std::thread transport;

  ~State() {
    if (easy) curl().easy_cleanup(easy);
    if (multi) curl().multi_cleanup(multi);
    if (headers) curl().slist_free_all(headers);
  }

  void deliver(const std::string& body) {
    curl().easy_setopt(easy, CURLOPT_POSTFIELDS, body.data());
    curl().easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    if (curl().multi_add_handle(multi, easy) != CURLM_OK) return;
    int running = 1;
    while (running > 0 && !abandon.load()) {
      if (curl().multi_perform(multi, &running) != CURLM_OK || running == 0) break;
      // close() wakes the poll; the bound only limits how long a lost wake-up could cost.
      curl().multi_poll(multi, nullptr, 0, 200, nullptr);
    }
    // The answer does not matter: a refused or failed report is dropped, never retried.
    curl().multi_remove_handle(multi, easy);
  }

  void run() {
    for (;;) {
      std::string body;
      {
        std::unique_lock lock(mutex);
        work_ready.wait(lock, [&] { return stopping || !queue.empty(); });
        if (stopping) return;
        body = std::move(queue.front());
        queue.pop_front();
        in_flight = true;
      }
      deliver(body);
      {
        std::lock_guard lock(mutex);
        in_flight = false;
      }
      idle.notify_all();
    }
  }

  Result<void> set_up_transport() {
    if (auto ok = global_curl_init(); !ok) return ok;
    multi = curl().multi_init();
    easy = curl().easy_init();
    if (!multi || !easy) return fail("libcurl: cannot create a transfer");
    headers = curl().slist_append(headers, "Content-Type: application/json");
    headers = curl().slist_append(
        headers, fmt::format("X-Korvo-Key: {}", options.dsn.public_key).c_str());
    // Small bodies go at once rather than after a wait for "100 Continue".
    headers = curl().slist_append(headers, "Expect:");
    if (!headers) return fail("libcurl: out of memory");
    curl().easy_setopt(easy, CURLOPT_URL, events_url.c_str());
    curl().easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
    curl().easy_setopt(easy, CURLOPT_USERAGENT, user_agent);
    curl().easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
    curl().easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    // A transfer given up while its name is being looked up leaves the look-up to end on its
    // own thread, rather than waiting for a name server that may take ten seconds or more.
    // A libcurl older than 7.87 refuses the option; close's deadline still holds there.
    curl().easy_setopt(easy, CURLOPT_QUICK_EXIT, 1L);
    curl().easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(options.delivery_timeout.count()));
    curl().easy_setopt(easy, CURLOPT_WRITEFUNCTION, discard_body);
    return {};
  }

  // The thread holds the state itself: a close that stops waiting for it at its deadline lets
  // it go, and what it still uses lives until it ends.
  static Result<void> start_thread(const std::shared_ptr<State>& self) {
    // The thread takes no signal: the programs' handlers run on their own threads, and a
    // write to a closed connection cannot raise SIGPIPE here.
    sigset_t all, previous;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &previous);
    Result<void> outcome;
    try {
      self->transport = std::thread([self] {
        self->run();
        {
          std::lock_guard lock(self->mutex);
          self->finished = true;
        }
        self->ended.notify_all();
      });
    } catch (const std::system_error& e) {
      outcome = fail(fmt::format("cannot start the transport thread: {}", e.what()));
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return outcome;
  }

  void fill_default_integrations() {
    char host[256] = {};
    if (gethostname(host, sizeof host - 1) == 0 && host[0] != '\0') server_name = host;
    struct utsname names {};
    if (uname(&names) == 0) {
      os_context = {{"name", names.sysname}, {"kernel_version", names.release}};
    }
  }
};

Result<std::shared_ptr<Client>> Client::start(ClientOptions options) {
  auto state = std::make_shared<State>();
  state->options = std::move(options);
  state->events_url = state->options.dsn.events_url();
  if (state->options.default_integrations) state->fill_default_integrations();
  if (auto ok = state->set_up_transport(); !ok) return std::unexpected(ok.error());
  if (auto ok = State::start_thread(state); !ok) return std::unexpected(ok.error());
  return std::shared_ptr<Client>(new Client(std::move(state)));
}

Client::Client(std::shared_ptr<State> state) : state_(std::move(state)) {}

Client::~Client() { close(state_->options.shutdown_timeout); }

const ClientOptions& Client::options() const { return state_->options; }

void Client::set_tag(std::string name, std::string value) {
  std::lock_guard lock(state_->scope_mutex);
  set_field(state_->tags, std::move(name), std::move(value));
}

void Client::add_breadcrumb(Breadcrumb breadcrumb) {
  std::lock_guard lock(state_->scope_mutex);
  if (state_->options.max_breadcrumbs == 0) return;
  if (state_->breadcrumbs.size() >= state_->options.max_breadcrumbs) {
    state_->breadcrumbs.pop_front();
  }
  state_->breadcrumbs.push_back(std::move(breadcrumb));
}

void Client::capture(Event event) {
  State& s = *state_;
  {
    std::lock_guard lock(s.mutex);
    if (s.closed) return;
  }
  if (sampled_out(s.options.sample_rate)) return;
  if (event.event_id.empty()) event.event_id = new_event_id();
  if (event.timestamp == std::chrono::system_clock::time_point()) {
    event.timestamp = std::chrono::system_clock::now();
  }
  if (event.release.empty()) event.release = s.options.release;
  if (event.environment.empty()) event.environment = s.options.environment;
  if (!event.server_name) event.server_name = s.server_name;
  if (!s.os_context.empty()) event.contexts.emplace_back("os", s.os_context);
  {
    std::lock_guard lock(s.scope_mutex);
    Fields tags = s.tags;
    for (auto& [name, value] : event.tags) set_field(tags, std::move(name), std::move(value));
    event.tags = std::move(tags);
    event.breadcrumbs.insert(event.breadcrumbs.begin(), s.breadcrumbs.begin(), s.breadcrumbs.end());
  }
  if (s.options.before_send) event = s.options.before_send(std::move(event));
  std::string body = event_to_json(event);
  {
    std::lock_guard lock(s.mutex);
    if (s.closed) return;
    if (s.queue.size() >= s.options.queue_capacity) {
      ++s.dropped;
      return;
    }
    s.queue.push_back(std::move(body));
  }
  s.work_ready.notify_one();
}

void Client::capture_message(std::string text, Level level) {
  Event event;
  event.level = level;
  event.message = std::move(text);
  capture(std::move(event));
}

bool Client::flush(std::chrono::milliseconds timeout) {
  State& s = *state_;
  std::unique_lock lock(s.mutex);
  return s.idle.wait_for(lock, timeout, [&] { return s.queue.empty() && !s.in_flight; });
}

void Client::close(std::chrono::milliseconds timeout) {
  State& s = *state_;
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  std::lock_guard close_lock(s.close_mutex);
  {
    std::lock_guard lock(s.mutex);
    if (s.stopping) return;
    s.closed = true;
  }
  {
    std::unique_lock lock(s.mutex);
    s.idle.wait_until(lock, deadline, [&] { return s.queue.empty() && !s.in_flight; });
    s.stopping = true;
  }
  s.abandon = true;
  s.work_ready.notify_all();
  curl().multi_wakeup(s.multi);
  bool stopped;
  {
    std::unique_lock lock(s.mutex);
    stopped = s.ended.wait_until(lock, deadline, [&] { return s.finished; });
  }
  // A thread still inside libcurl at the deadline is let go: it holds the state it uses, frees
  // it when it ends, and the process may end first.
  if (stopped) {
    s.transport.join();
  } else {
    s.transport.detach();
  }
}

std::size_t Client::dropped() const {
  std::lock_guard lock(state_->mutex);
  return state_->dropped;
}

}  // namespace korvo::error_tracking
