#pragma once

// The time a test case has. CTest kills a case at its limit with nothing said of what it was
// waiting for, so korvo_add_test hands each case its limit (KORVO_TEST_TIME_LIMIT, in seconds),
// and every bounded wait of the tests' helpers ends by the case's deadline: the limit less a
// reserve in which the case says what failed and ends (its launcher, daemon and display, the
// leak check). A case whose waits add up past its limit so fails at the wait it was in, with
// that wait's own message, however its waits were bounded one by one.
//
//     ChildProcess(pid, korvo::testing::wait_end(10s)).wait();
//     condition.wait_for(lock, korvo::testing::wait_bound(timeout), done);
//
// CTest runs one case per process: the case's time counts from the program's start.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace korvo::testing {

using CaseClock = std::chrono::steady_clock;

inline const CaseClock::time_point case_started = CaseClock::now();

// Enough for a sanitizer build's launcher, daemon and Xvfb to end and its leak check to run on a
// loaded machine, after a screenshot and the launcher's output are written out.
inline constexpr std::chrono::seconds case_reserve{10};

// The case's limit in seconds; 0 for a program run by hand, which has none.
inline int case_time_limit() {
  static const int seconds = [] {
    const char* text = std::getenv("KORVO_TEST_TIME_LIMIT");
    const std::string_view limit = text != nullptr ? text : "";
    int value = 0;
    const auto [end, error] = std::from_chars(limit.data(), limit.data() + limit.size(), value);
    return error == std::errc() && end == limit.data() + limit.size() && value > 0 ? value : 0;
  }();
  return seconds;
}

// Until when the case's waits may go: its limit less the reserve; never for a program run by
// hand.
inline CaseClock::time_point case_deadline() {
  if (case_time_limit() == 0) return CaseClock::time_point::max();
  return case_started + std::chrono::seconds(case_time_limit()) - case_reserve;
}

// The end of a wait of `bound` from now: then, or the case's deadline where that comes first,
// `keep` earlier still when the caller has more to do after a wait that fails (a stack dump).
// The first wait the deadline cuts says so on standard error: the case's output then tells a
// slow case from a wait that could never end.
inline CaseClock::time_point wait_end(std::chrono::milliseconds bound,
                                      std::chrono::milliseconds keep = std::chrono::milliseconds(0)) {
  const CaseClock::time_point now = CaseClock::now();
  if (case_time_limit() == 0 || case_deadline() - keep - now >= bound) return now + bound;
  static std::atomic<bool> said = false;
  if (!said.exchange(true)) {
    const auto into = std::chrono::duration_cast<std::chrono::milliseconds>(now - case_started);
    std::fprintf(stderr,
                 "korvo tests: %lld ms into the case, a wait of %lld ms is cut to what is left of its time: its "
                 "waits end %lld s before the %d s limit CTest kills it at\n",
                 static_cast<long long>(into.count()), static_cast<long long>(bound.count()),
                 static_cast<long long>(case_reserve.count()), case_time_limit());
  }
  return std::max(now, case_deadline() - keep);
}

// The same as a length of time from now: none once the deadline has passed.
inline std::chrono::milliseconds wait_bound(std::chrono::milliseconds bound,
                                            std::chrono::milliseconds keep = std::chrono::milliseconds(0)) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(wait_end(bound, keep) - CaseClock::now());
  return std::max(left, std::chrono::milliseconds(0));
}

}  // namespace korvo::testing
