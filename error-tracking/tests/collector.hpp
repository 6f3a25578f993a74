#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <condition_variable>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "korvo/support/unique_fd.hpp"

namespace korvo::test {

// Whether this build lets KORVO_ERROR_TRACKING_DSN replace the compiled endpoint, as the tests'
// builds do (KORVO_ERROR_TRACKING_ENV_OVERRIDE); a test that points reports at its collector
// that way is skipped in any other.
bool endpoint_from_environment();
#define KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT()                                                 \
  if (!::korvo::test::endpoint_from_environment())                                                    \
  GTEST_SKIP() << "built without KORVO_ERROR_TRACKING_ENV_OVERRIDE"

// A crash-report collector on loopback: records every HTTP request it reads, and either answers
// it or holds the connection open without a word.
class Collector {
 public:
  enum class Mode { Answer, NeverAnswer };

  struct Request {
    std::string method;
    std::string target;
    std::string head;  // the request line and headers, as sent
    std::string body;
  };

  explicit Collector(Mode mode);
  ~Collector();

  std::uint16_t port() const { return port_; }
  std::string dsn() const;
  // Waits at most `timeout` until `count` requests have arrived; returns what has.
  std::vector<Request> wait_for(std::size_t count,
                                std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // What has arrived once `quiet` has passed, for a case that no further request must come in:
  // that wait takes its whole time however little is left of the case's, since one cut to nothing
  // would pass having seen nothing.
  std::vector<Request> after_quiet(std::chrono::milliseconds quiet);

 private:
  void serve();
  void read_request(UniqueFd connection);

  Mode mode_;
  UniqueFd listener_;
  std::uint16_t port_ = 0;
  bool stop_ = false;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<Request> requests_;
  std::vector<UniqueFd> held_;
  std::thread thread_;
};

// A port on loopback that refuses connections while the value lives.
struct RefusingPort {
  RefusingPort();
  std::string dsn() const;
  std::uint16_t port = 0;  // before `bound`, which sets it
  UniqueFd bound;
};

}  // namespace korvo::test
