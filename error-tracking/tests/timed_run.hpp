#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "korvo/support/error.hpp"

namespace korvo::test {

// Where a program run by run_timed looks names up.
enum class Network {
  Host,
  // A network namespace of its own, with loopback alone, whose one name server (127.0.0.1:53)
  // takes every query and never answers: each look-up waits as long as the resolver lets it.
  SilentNameServer,
};

// A crash-report endpoint whose host only a name server can give (no name under .test is real).
inline constexpr const char* looked_up_endpoint = "http://0123456789abcdefABCDEF01@collector.korvo.test:9/1";

// How long a program's end made of `waits` waits, each bounded at 2 seconds, may take on a loaded
// machine: well under the ten seconds a look-up lasts before a silent name server is given up.
inline std::chrono::milliseconds bound_of_waits(int waits) {
  return waits * std::chrono::milliseconds(2000) + std::chrono::milliseconds(2500);
}

// A program's run as watched from outside, its streams read as they come.
struct TimedRun {
  int exit_status = -1;  // -1 when a signal ended it, or it was killed at the bound
  int signal = 0;
  std::string out;
  std::string err;
  // From the start: when the first byte of standard error came, and when both streams closed
  // and the program had ended.
  std::optional<std::chrono::steady_clock::duration> first_err;
  std::chrono::steady_clock::duration took{};
};

// Runs argv[0] (a path) with exactly `environment`, standard input on /dev/null and no core
// dump. A program still running after 30 s is killed. The error says why the network could not
// be made so (a machine or user that may not make namespaces): a test skips with it.
Result<TimedRun> run_timed(const std::vector<std::string>& argv,
                           const std::vector<std::string>& environment, Network network = Network::Host);

}  // namespace korvo::test
