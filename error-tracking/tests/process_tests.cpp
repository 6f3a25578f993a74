#include <fcntl.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <optional>

#include "collector.hpp"
#include "korvo/error_tracking/error_tracking.hpp"

extern char** environ;

namespace korvo::error_tracking {
namespace {

using namespace std::chrono_literals;
using test::Collector;

struct Outcome {
  int exit_status = -1;  // -1 when a signal ended it
  int signal = 0;
  std::string out;
  std::string err;
  std::chrono::steady_clock::duration took{};
};

std::string read_all(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, n);
  return text;
}

// Runs the probe with the environment changed as given (nullopt: unset).
Outcome run_probe(std::string_view mode, std::string_view message,
                  const std::map<std::string, std::optional<std::string>>& changes) {
  std::vector<std::string> environment;
  for (char** entry = environ; *entry; ++entry) {
    std::string_view text(*entry);
    if (!changes.contains(std::string(text.substr(0, text.find('='))))) environment.emplace_back(text);
  }
  for (const auto& [name, value] : changes) {
    if (value) environment.push_back(name + "=" + *value);
  }
  std::vector<char*> envp;
  for (std::string& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);

  std::string program = KORVO_ERROR_TRACKING_PROBE;
  std::string mode_arg(mode), message_arg(message);
  char* argv[] = {program.data(), mode_arg.data(), message_arg.data(), nullptr};

  int out[2], err[2];
  EXPECT_EQ(::pipe2(out, O_CLOEXEC), 0);
  EXPECT_EQ(::pipe2(err, O_CLOEXEC), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);

  Outcome outcome;
  auto started = std::chrono::steady_clock::now();
  pid_t pid = -1;
  EXPECT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  ::close(err[1]);
  outcome.out = read_all(out[0]);
  outcome.err = read_all(err[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  outcome.took = std::chrono::steady_clock::now() - started;
  ::close(out[0]);
  ::close(err[0]);
  if (WIFEXITED(status)) outcome.exit_status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) outcome.signal = WTERMSIG(status);
  return outcome;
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

}  // namespace
}  // namespace korvo::error_tracking
