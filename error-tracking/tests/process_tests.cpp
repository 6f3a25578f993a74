#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <map>
#include <optional>

#include "collector.hpp"
#include "korvo/error_tracking/error_tracking.hpp"
#include "timed_run.hpp"

extern char** environ;

namespace korvo::error_tracking {
namespace {

using namespace std::chrono_literals;
using test::Collector;

using Outcome = test::TimedRun;

// The test's environment changed as given (nullopt: unset).
std::vector<std::string> probe_environment(const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text(*entry);
    if (!changes.contains(std::string(text.substr(0, text.find('='))))) environment.emplace_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) environment.push_back(name + "=" + *value);
  }
  return environment;
}

Outcome run_probe(std::vector<std::string> args,
                  const std::map<std::string, std::optional<std::string>>& changes) {
  args.insert(args.begin(), KORVO_ERROR_TRACKING_PROBE);
  Result<Outcome> outcome = test::run_timed(args, probe_environment(changes));
  if (!outcome) {
    ADD_FAILURE() << outcome.error().text;
    return {};
  }
  return *outcome;
}

Outcome run_probe(std::string_view mode, std::string_view message,
                  const std::map<std::string, std::optional<std::string>>& changes) {
  return run_probe({std::string(mode), std::string(message)}, changes);
}

std::map<std::string, std::optional<std::string>> with_endpoint(std::string dsn) {
  return {{dsn_environment_variable, std::move(dsn)}, {"HOME", "/home/ann"}};
}

// Every wait is bounded at 2 seconds; the margin keeps slow machines green.
constexpr auto generous_bound = 6s;

TEST(FatalError, ReportedScrubbedWhilePrintedInFull) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  Collector collector(Collector::Mode::Answer);
  Outcome outcome = run_probe("report", "launch failed: TOKEN=abc in /home/ann", with_endpoint(collector.dsn()));
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.err, "probe: launch failed: TOKEN=abc in /home/ann\n");
  EXPECT_EQ(outcome.out, "");
  std::vector<Collector::Request> requests = collector.wait_for(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].body.find(R"("message":"[redacted sensitive message]")"), std::string::npos);
  EXPECT_NE(requests[0].body.find(R"("component":"probe")"), std::string::npos);
}

TEST(FatalError, UrlCredentialsAreMaskedInTheReportAlone) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  Collector collector(Collector::Mode::Answer);
  Outcome outcome = run_probe("report", "fetching https://bob:hunter2@example.com/path failed",
                              with_endpoint(collector.dsn()));
  EXPECT_EQ(outcome.exit_status, 1);
  EXPECT_EQ(outcome.err, "probe: fetching https://bob:hunter2@example.com/path failed\n");
  std::vector<Collector::Request> requests = collector.wait_for(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].body.find(R"("message":"fetching https://[redacted]@example.com/path failed")"),
            std::string::npos)
      << requests[0].body;
  EXPECT_EQ(requests[0].body.find("hunter2"), std::string::npos) << requests[0].body;
  EXPECT_EQ(requests[0].body.find("bob"), std::string::npos) << requests[0].body;
}

TEST(FatalError, EndpointThatNeverAnswersChangesNeitherStatusNorOutput) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  // Each mode is a program's end: the command line's and the runner's fatal errors, the
  // guard's release at a normal end, and a fatal internal error.
  struct Case {
    std::string_view mode;
    int status;
    std::string_view err;
  };
  const Case cases[] = {
      {"report", 1, "probe: gone\n"},
      {"runner", 1, "probe: gone\n"},
      {"release", 0, ""},
      {"internal", 101, "probe: fatal internal error: gone\n"},
  };
  Collector collector(Collector::Mode::NeverAnswer);
  test::RefusingPort refusing;
  for (std::string dsn : {collector.dsn(), refusing.dsn(),
                          std::string("http://k@127.0.0.1:/1")}) {
    for (const Case& c : cases) {
      Outcome outcome = run_probe(c.mode, "gone", with_endpoint(dsn));
      std::string expected_err(c.err);
      if (dsn.ends_with(":/1")) expected_err = "korvo-error-tracking: invalid compiled DSN: invalid port ``\n" + expected_err;
      EXPECT_EQ(outcome.exit_status, c.status) << c.mode << " " << dsn;
      EXPECT_EQ(outcome.err, expected_err) << c.mode << " " << dsn;
      EXPECT_EQ(outcome.out, "");
      EXPECT_LT(outcome.took, generous_bound) << c.mode << " " << dsn;
    }
  }
  EXPECT_EQ(collector.wait_for(4).size(), 4u);
}

TEST(FatalError, WithoutEndpointOnlyTheProgramsOwnLinesAppear) {
  for (std::optional<std::string> setting : {std::optional<std::string>(""), std::optional<std::string>(" \n")}) {
    Outcome outcome = run_probe("report", "gone", {{dsn_environment_variable, setting}});
    EXPECT_EQ(outcome.exit_status, 1);
    EXPECT_EQ(outcome.err, "probe: gone\n");
    outcome = run_probe("internal", "gone", {{dsn_environment_variable, setting}});
    EXPECT_EQ(outcome.exit_status, 101);
    EXPECT_EQ(outcome.err, "probe: fatal internal error: gone\n");
  }
}

TEST(FatalInternalError, RecordedAsFatalEvent) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  Collector collector(Collector::Mode::Answer);
  Outcome outcome = run_probe("internal", "failed printing to stdout: I/O error", with_endpoint(collector.dsn()));
  EXPECT_EQ(outcome.exit_status, 101);
  std::vector<Collector::Request> requests = collector.wait_for(1);
  ASSERT_EQ(requests.size(), 1u);
  const std::string& body = requests[0].body;
  EXPECT_NE(body.find(R"("level":"fatal")"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("exceptions":[{"type":"fatal internal error","value":"failed printing to stdout: I/O error"}])"),
            std::string::npos)
      << body;
}

TEST(FatalInternalError, UncaughtExceptionIsReportedThenEndsTheProcessAsUsual) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  Collector collector(Collector::Mode::Answer);
  Outcome outcome = run_probe("uncaught", "worker broke", with_endpoint(collector.dsn()));
  EXPECT_EQ(outcome.signal, SIGABRT);
  EXPECT_NE(outcome.err.find("worker broke"), std::string::npos) << outcome.err;
  std::vector<Collector::Request> requests = collector.wait_for(1);
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_NE(requests[0].body.find(
                R"("message":"uncaught exception of type std::runtime_error: worker broke")"),
            std::string::npos)
      << requests[0].body;
}

// The fatal event is recorded and waited for, the message printed, and the rest waited for
// again. A collector that holds every delivery keeps two earlier events in the way, so that the
// second wait lasts its whole 2 seconds.
TEST(FatalInternalError, UncaughtExceptionIsPrintedBetweenItsTwoWaits) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  Collector collector(Collector::Mode::NeverAnswer);
  for (std::string mode : {"uncaught", "uncaught-main"}) {
    Outcome outcome = run_probe({mode, "broke", "2"}, with_endpoint(collector.dsn()));
    EXPECT_EQ(outcome.signal, SIGABRT) << mode;
    EXPECT_EQ(outcome.err, "probe: fatal internal error: uncaught exception of type std::runtime_error: broke\n")
        << mode;
    ASSERT_TRUE(outcome.first_err) << mode;
    EXPECT_GE(*outcome.first_err, 1s) << mode;
    EXPECT_GE(outcome.took - *outcome.first_err, 1s) << mode << ": the second wait came before the message";
    EXPECT_LT(outcome.took, test::bound_of_waits(2)) << mode;
  }
}

// An exception that leaves main or a worker thread ends the program with the same one line
// whether reports are on or off: with a blank endpoint, or one that does not parse, the
// runtime's own words ("terminate called after throwing ...") never show.
TEST(FatalInternalError, UncaughtExceptionPrintsTheSameLineWithReportsOnOrOff) {
  const std::string line = "probe: fatal internal error: uncaught exception of type std::runtime_error: broke\n";
  struct Case {
    std::string endpoint;
    std::string before;  // what the start says of the endpoint
  };
  std::vector<Case> cases = {{"", ""}, {" \n", ""}};
  std::optional<Collector> collector;
  if (test::endpoint_from_environment()) {
    collector.emplace(Collector::Mode::Answer);
    cases.push_back({collector->dsn(), ""});
    cases.push_back({"http://k@127.0.0.1:/1", "korvo-error-tracking: invalid compiled DSN: invalid port ``\n"});
  }
  for (const Case& c : cases) {
    for (std::string mode : {"uncaught", "uncaught-main"}) {
      Outcome outcome = run_probe(mode, "broke", with_endpoint(c.endpoint));
      EXPECT_EQ(outcome.signal, SIGABRT) << mode << " " << c.endpoint;
      EXPECT_EQ(outcome.err, c.before + line) << mode << " " << c.endpoint;
      EXPECT_EQ(outcome.out, "");
      EXPECT_LT(outcome.took, generous_bound) << mode << " " << c.endpoint;
    }
  }
  if (collector) {
    EXPECT_EQ(collector->wait_for(2).size(), 2u);
  }
}

// The endpoint's host must be looked up, and the one name server never answers.
TEST(ProgramEnd, NoEndWaitsForANameServerThatNeverAnswers) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  struct Case {
    std::string_view mode;
    int status;
    std::string_view err;
    int waits_before_line;  // before the program's line
    int waits;              // in all
  };
  // korvo's fatal error (a flush), the runner's (flush, line, close), the launcher's normal end
  // with a report queued (close), a fatal internal error (flush, line, flush, close).
  const Case cases[] = {
      {"report", 1, "probe: gone\n", 1, 1},
      {"runner", 1, "probe: gone\n", 1, 2},
      {"release", 0, "", 0, 1},
      {"internal", 101, "probe: fatal internal error: gone\n", 1, 3},
  };
  // No proxy stands between the client and the look-up.
  std::map<std::string, std::optional<std::string>> changes =
      with_endpoint(test::looked_up_endpoint);
  for (const char* proxy : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}) {
    changes[proxy] = std::nullopt;
  }
  for (const Case& c : cases) {
    Result<Outcome> outcome = test::run_timed({KORVO_ERROR_TRACKING_PROBE, std::string(c.mode), "gone"},
                                              probe_environment(changes), test::Network::SilentNameServer);
    if (!outcome) GTEST_SKIP() << "no network of its own for the program: " << outcome.error().text;
    EXPECT_EQ(outcome->exit_status, c.status) << c.mode;
    EXPECT_EQ(outcome->err, c.err) << c.mode;
    EXPECT_LT(outcome->took, test::bound_of_waits(c.waits)) << c.mode << " took " << outcome->took / 1ms << " ms";
    if (outcome->first_err) {
      EXPECT_LT(*outcome->first_err, test::bound_of_waits(c.waits_before_line)) << c.mode;
    }
  }
}

}  // namespace
}  // namespace korvo::error_tracking
