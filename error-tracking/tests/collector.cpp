#include "collector.hpp"

#include <arpa/inet.h>
#include <fmt/format.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <charconv>
#include <cstdlib>
#include <stdexcept>

#include "korvo/testing/case_time.hpp"

namespace korvo::error_tracking::detail {
bool dsn_environment_override_enabled();  // the library's compiled setting
}  // namespace korvo::error_tracking::detail

namespace korvo::test {

bool endpoint_from_environment() { return error_tracking::detail::dsn_environment_override_enabled(); }

namespace {

UniqueFd bound_socket(std::uint16_t& port) {
  UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (!fd || ::bind(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot bind a loopback socket");
  }
  socklen_t length = sizeof address;
  ::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  return fd;
}

std::size_t content_length(std::string_view head) {
  for (std::size_t at = 0; at < head.size();) {
    std::size_t end = head.find("\r\n", at);
    std::string_view line = head.substr(at, end - at);
    std::string lowered(line);
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (lowered.starts_with("content-length:")) {
      std::string_view value = line.substr(15);
      while (value.starts_with(' ')) value.remove_prefix(1);
      std::size_t n = 0;
      std::from_chars(value.data(), value.data() + value.size(), n);
      return n;
    }
    if (end == std::string_view::npos) break;
    at = end + 2;
  }
  return 0;
}

}  // namespace

Collector::Collector(Mode mode) : mode_(mode) {
  // The collector is reached directly, whatever proxy the machine that runs the tests has.
  for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy",
                           "ALL_PROXY"}) {
    ::unsetenv(name);
  }
  listener_ = bound_socket(port_);
  ::listen(listener_.get(), 16);
  thread_ = std::thread([this] { serve(); });
}

Collector::~Collector() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  thread_.join();
}

std::string Collector::dsn() const {
  return fmt::format("http://0123456789abcdefABCDEF01@127.0.0.1:{}/42", port_);
}

std::vector<Collector::Request> Collector::wait_for(std::size_t count,
                                                    std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  arrived_.wait_for(lock, korvo::testing::wait_bound(timeout), [&] { return requests_.size() >= count; });
  return requests_;
}

std::vector<Collector::Request> Collector::after_quiet(std::chrono::milliseconds quiet) {
  std::this_thread::sleep_for(quiet);
  std::lock_guard lock(mutex_);
  return requests_;
}

void Collector::serve() {
  for (;;) {
    {
      std::lock_guard lock(mutex_);
      if (stop_) return;
    }
    pollfd waiting{listener_.get(), POLLIN, 0};
    if (::poll(&waiting, 1, 20) <= 0) continue;
    UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (connection) read_request(std::move(connection));
  }
}

void Collector::read_request(UniqueFd connection) {
  // One request per connection: the answer closes it.
  std::string data;
  std::size_t head_end = std::string::npos;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  for (;;) {
    if (head_end == std::string::npos) head_end = data.find("\r\n\r\n");
    if (head_end != std::string::npos &&
        data.size() >= head_end + 4 + content_length(std::string_view(data).substr(0, head_end))) {
      break;
    }
    if (std::chrono::steady_clock::now() > deadline) return;
    pollfd readable{connection.get(), POLLIN, 0};
    if (::poll(&readable, 1, 50) <= 0) continue;
    char buffer[4096];
    ssize_t n = ::read(connection.get(), buffer, sizeof buffer);
    if (n <= 0) return;
    data.append(buffer, static_cast<std::size_t>(n));
  }
  Request request;
  request.head = data.substr(0, head_end);
  request.body = data.substr(head_end + 4);
  std::size_t space = request.head.find(' ');
  request.method = request.head.substr(0, space);
  request.target = request.head.substr(space + 1, request.head.find(' ', space + 1) - space - 1);
  if (mode_ == Mode::Answer) {
    std::string_view answer = "HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}";
    (void)!::write(connection.get(), answer.data(), answer.size());
  }
  std::lock_guard lock(mutex_);
  requests_.push_back(std::move(request));
  if (mode_ == Mode::NeverAnswer) held_.push_back(std::move(connection));
  arrived_.notify_all();
}

// Bound but never listening: connections are refused, and no other socket takes the port.
RefusingPort::RefusingPort() : bound(bound_socket(port)) {}

std::string RefusingPort::dsn() const { return fmt::format("http://k@127.0.0.1:{}/1", port); }

}  // namespace korvo::test
