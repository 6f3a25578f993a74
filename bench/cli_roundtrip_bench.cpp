// Wall time of one `korvo status` against the test daemon (process start, endpoint discovery,
// one admin round trip, the report), beside a minimal program that only does the same two round
// trips with hand-written frames, once as it is and once linked as korvo is (libstdc++ inside). The
// target: korvo within 1.15 times that floor. They take turns in random order, ten stretches each,
// so a busy spell on a shared machine falls on all of them.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "time_ratio.hpp"

extern char** environ;

namespace {

struct Daemon {
  korvo::testing::TempDir dir;
  std::unique_ptr<korvo::testing::TestDaemon> daemon;
  Daemon() {
    daemon = std::move(*korvo::testing::TestDaemon::start(dir.str(), korvo::testing::demo_inventory()));
  }
};

Daemon& daemon() {
  static Daemon d;
  return d;
}

void run_client(benchmark::State& state, const char* program, std::vector<std::string> args) {
  std::string env_dir = "KORVO_LAUNCHER_RUNTIME_DIR=" + daemon().dir.str();
  std::string dsn = "KORVO_ERROR_TRACKING_DSN=";
  char* envp[] = {env_dir.data(), dsn.data(), nullptr};
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp) != 0) {
      state.SkipWithError("spawn failed");
      break;
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
      state.SkipWithError("the client failed");
      break;
    }
  }
  posix_spawn_file_actions_destroy(&actions);
}

void minimal_round_trip(benchmark::State& state) { run_client(state, KORVO_MINIMAL_STATUS_BIN, {}); }
BENCHMARK(minimal_round_trip)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Repetitions(10);

void minimal_static_round_trip(benchmark::State& state) { run_client(state, KORVO_MINIMAL_STATUS_STATIC_BIN, {}); }
BENCHMARK(minimal_static_round_trip)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Repetitions(10);

void korvo_status(benchmark::State& state) { run_client(state, KORVO_CLI_BIN, {"status"}); }
BENCHMARK(korvo_status)->Unit(benchmark::kMillisecond)->MinTime(0.5)->UseRealTime()->Repetitions(10);

}  // namespace

int main(int argc, char** argv) {
  return korvo::bench::run_interleaved_time_ratio_benchmarks(
      argc, argv,
      {{"minimal_round_trip/min_time:0.500/repeats:10/real_time_median",
        "korvo_status/min_time:0.500/repeats:10/real_time_median",
        "korvo status / minimal round trip", 1.15},
       {"minimal_static_round_trip/min_time:0.500/repeats:10/real_time_median",
        "korvo_status/min_time:0.500/repeats:10/real_time_median",
        "korvo status / minimal round trip linked as korvo is", 1.15}});
}
