// The runner's own start-up: a plain session of a bundle in a temporary tree, from the first
// step until the target's launch request has been answered, with the tests' daemon as the
// bundle's daemon answering at once. Beside it, the same path with every step a no-op except
// what belongs to the daemon: its process started the same way (setsid, the bundle's log sink),
// a tight wait for its sockets,
// and the same three requests (discovery, install, launch) to a daemon just as fresh. The
// difference is what the runner adds of its own; the target is under 20 ms.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "backend/daemon_client.hpp"
#include "case_medians.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/staged_manifest.hpp"
#include "main/startup.hpp"
#include "process_registry/registry.hpp"

namespace {

namespace fs = std::filesystem;
namespace p = korvo::protocol;
using korvo::runner::Startup;
using korvo::runner::StartupStep;
using korvo::runner::StepResult;

const std::string kPackage = "com.example.game";

p::LaunchedRuntimeSummary launched() {
  p::LaunchedRuntimeSummary run;
  run.package_name = kPackage;
  run.pid = 4242;
  run.display_session_id = "display-1";
  return run;
}

p::AppSummary installed() {
  p::AppSummary app;
  app.set_package_name(kPackage);
  return app;
}

void write_file(const fs::path& path, std::string_view text, bool executable = false) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
  if (executable) fs::permissions(path, fs::perms::owner_all);
}

// A bundle whose daemon is a copy of the tests' daemon with the install and launch answers.
struct Bundle {
  korvo::testing::TempDir dir;
  std::string root = dir / "bundle";
  std::string manifest = dir / "bundle/launch.manifest";
  std::vector<std::pair<std::string, std::string>> env;

  Bundle() {
    std::string daemon = root + "/bin/korvo-test-daemon";
    fs::create_directories(root + "/bin");
    fs::copy_file(KORVO_TEST_DAEMON_BIN, daemon);
    auto answer = [](std::string_view variant, p::AdminResponsePayload payload) {
      return fmt::format(" --answer {} '{}'", variant, p::to_json(payload));
    };
    write_file(root + "/bin/korvo-launcher-daemon",
               fmt::format("#!/bin/sh\nexec '{}' --runtime-dir '{}/run' --protocol-socket{}{}\n", daemon, root,
                           answer("InstallApp", p::response::InstalledApp{installed()}),
                           answer("LaunchApp", p::response::LaunchedRuntime{launched()})),
               true);
    // A log sink that costs nothing: the daemon's own start is what both paths share.
    write_file(root + "/bin/korvo-log-sink", "#!/bin/sh\nwhile [ \"$1\" != -- ]; do shift; done\nshift\nexec \"$@\"\n",
               true);
    write_file(manifest,
               korvo::testing::StagedManifest{.root = root, .headless = true, .extra = fmt::format(R"(apk_path = "{}/game.apk")", root)}
                   .text());
    env = {{"PATH", std::string(KORVO_SOURCE_DIR) + "/tests/fakes:/usr/bin:/bin"},
           {"HOME", dir.str()},
           {"KORVO_RUNNER_NO_SYSTEMD_ESCAPE", "1"}};
  }

  // Ends the session's daemon, so that the next start finds none.
  void end_session() const {
    std::string registry = root + "/run/runner-processes.json";
    auto records = korvo::runner::read_process_registry(registry);
    for (const auto& r : records.value_or(std::vector<korvo::runner::ProcessRecord>{})) {
      (void)korvo::runner::signal_recorded_process(r, root, SIGTERM);
      while (korvo::runner::process_record_is_live(r)) ::usleep(200);
    }
    fs::remove(registry);
  }
};

Bundle& bundle() {
  static Bundle b;
  return b;
}

// The runner's lines would fill the report; they go to /dev/null while a benchmark runs.
class QuietOutput {
 public:
  QuietOutput() {
    std::fflush(nullptr);
    int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    for (int fd : {1, 2}) {
      saved_[fd - 1] = ::dup(fd);
      ::dup2(null, fd);
    }
    ::close(null);
  }
  ~QuietOutput() {
    for (int fd : {1, 2}) {
      ::dup2(saved_[fd - 1], fd);
      ::close(saved_[fd - 1]);
    }
  }

 private:
  int saved_[2] = {-1, -1};
};

Startup startup_of(const Bundle& b) {
  Startup s;
  s.args = {"--manifest", b.manifest};
  s.manifest_path = b.manifest;
  s.env = korvo::runner::ProcessEnv(b.env);
  return s;
}

void runner_startup(benchmark::State& state) {
  const Bundle& b = bundle();
  QuietOutput quiet;
  for (auto _ : state) {
    auto s = std::make_unique<Startup>(startup_of(b));
    auto ran = korvo::runner::run_startup(*s, korvo::runner::runner_startup_steps());
    state.PauseTiming();
    // The run's end (its socket watch closed, a kernel grace period) comes after the launch.
    s.reset();
    b.end_session();
    if (!ran) {
      state.SkipWithError(ran.error().text.c_str());
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(runner_startup)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The no-op path's daemon parts.
pid_t g_daemon = -1;

StepResult no_op(Startup&) { return korvo::runner::Flow::Next; }

// The daemon's start as the runner makes it outside systemd: setsid, the bundle's log sink, the
// daemon.
StepResult spawn_daemon(Startup&) {
  const std::string& root = bundle().root;
  std::vector<std::string> args = {"setsid", root + "/bin/korvo-log-sink", "run", "--log", root + "/daemon.log",
                                   "--budget-root", root, "--", root + "/bin/korvo-launcher-daemon"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::string path = "PATH=/usr/bin:/bin";
  char* envp[] = {path.data(), nullptr};
  int rc = posix_spawnp(&g_daemon, "setsid", nullptr, nullptr, argv.data(), envp);
  if (rc != 0) return std::unexpected(korvo::Error::from_errno(rc, "spawn daemon"));
  return korvo::runner::Flow::Next;
}

StepResult wait_for_sockets(Startup&) {
  while (!fs::exists(bundle().root + "/run/launcher-protocol.sock")) ::usleep(100);
  return korvo::runner::Flow::Next;
}

StepResult daemon_requests(Startup& s) {
  const korvo::runner::RunnerBounds bounds = korvo::runner::runner_bounds(s.env);
  auto admin = korvo::runner::runner_bootstrap_exchange(bundle().root + "/run/launcher-bootstrap.sock", bounds);
  if (!admin) return std::unexpected(admin.error());
  if (auto app = korvo::runner::runner_admin_install_app(*admin, "game.apk", bounds); !app) {
    return std::unexpected(app.error());
  }
  auto run = korvo::runner::runner_admin_launch_app(*admin, kPackage, std::nullopt, true, bounds);
  if (!run) return std::unexpected(run.error());
  return korvo::runner::Flow::Done;
}

void no_op_steps(benchmark::State& state) {
  std::vector<StartupStep> steps;
  for (const StartupStep& step : korvo::runner::runner_startup_steps()) {
    auto run = step.name == "backend start"    ? spawn_daemon
               : step.name == "daemon sockets" ? wait_for_sockets
               : step.name == "target"         ? daemon_requests
                                               : no_op;
    steps.push_back(StartupStep{step.name, run});
  }
  const Bundle& b = bundle();
  for (auto _ : state) {
    Startup s = startup_of(b);
    auto ran = korvo::runner::run_startup(s, steps);
    state.PauseTiming();
    if (g_daemon > 0) {
      ::kill(g_daemon, SIGTERM);
      ::waitpid(g_daemon, nullptr, 0);
      g_daemon = -1;
    }
    if (!ran) {
      state.SkipWithError(ran.error().text.c_str());
      break;
    }
    state.ResumeTiming();
  }
}
BENCHMARK(no_op_steps)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The usual table, then "runner start-up overhead: <wall> ms wall, <cpu> ms cpu (target < 20
// ms)": the runner path less the no-op path, each its repetitions' median. The cpu figure is this
// process's own, where the runner's steps run; the wall figure also holds the waits on the
// programs it starts.
class OverheadReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    medians_.add(runs);
    ConsoleReporter::ReportRuns(runs);
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const auto runner = medians_.median("runner_startup");
    const auto floor = medians_.median("no_op_steps");
    if (!runner || !floor) return;
    std::printf("runner start-up overhead: %.2f ms wall, %.2f ms cpu (target < 20 ms)\n", runner->real - floor->real,
                runner->cpu - floor->cpu);
  }

 private:
  korvo::bench::CaseMedians medians_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  OverheadReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
