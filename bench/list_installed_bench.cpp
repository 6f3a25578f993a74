// Wall time of one `korvo list-installed` with 20,000 installed apps (about 11 MB of reply), its
// lines read from a pipe, beside a minimal client that makes the same two round trips with
// hand-written frames, parses the reply with RapidJSON's DOM and writes the same lines. The
// target: korvo within 1.2 times that floor. They take turns in random order, so a busy spell on
// a shared machine falls on both.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <vector>

#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "time_ratio.hpp"

namespace {

namespace p = korvo::protocol;

constexpr const char* names[] = {"Maps", "Écrire", "Chess Puzzles", "Radio Ω", "Notes", "Galaxy Runner", "日記"};

// Apps as a store lists them: a label, an icon, native code that fits, a bundle now and then.
korvo::testing::DaemonInventory many_apps(std::size_t n) {
  korvo::testing::DaemonInventory inventory;
  for (std::size_t i = 0; i < n; ++i) {
    p::AppSummary app;
    app.set_package_name("com.example." + std::string(i % 3 == 0 ? "games" : "tools") + ".app" + std::to_string(i));
    app.native_abis = {"arm64-v8a", "armeabi-v7a"};
    app.native_code_mode = p::NativeCodeMode::Translated;
    app.abi_setting_available = true;
    app.force_arm64_v8a_available = true;
    app.details.edit([&](auto& d) {
      d.label = std::string(names[i % 7]) + " " + std::to_string(i);
      d.icon_path = "/var/lib/korvo/icons/" + std::string(app.package_name()) + ".png";
      d.selected_native_abi = "arm64-v8a";
      d.native_bridge_name = "libndk_translation.so";
      if (i % 6 == 0) {
        d.bundle_id = "bundle-" + std::to_string(i / 6);
        d.bundle_display_name = "Bundle " + std::to_string(i / 6);
        d.bundle_primary_component = std::string(app.package_name()) + ".MainActivity";
      }
      d.version_name = "1." + std::to_string(i % 13) + "." + std::to_string(i);
      d.version_code = 1000 + 37 * i;
    });
    inventory.installed_apps.push_back(std::move(app));
  }
  return inventory;
}

struct Daemon {
  korvo::testing::TempDir dir;
  std::unique_ptr<korvo::testing::TestDaemon> daemon;
  Daemon() { daemon = std::move(*korvo::testing::TestDaemon::start(dir.str(), many_apps(20000))); }
};

Daemon& daemon() {
  static Daemon d;
  return d;
}

// Runs the client with its standard output on a pipe that is read to its end, as `| cat` would.
void run_client(benchmark::State& state, const char* program, std::vector<std::string> args) {
  std::string env_dir = "KORVO_LAUNCHER_RUNTIME_DIR=" + daemon().dir.str();
  std::string dsn = "KORVO_ERROR_TRACKING_DSN=";
  char* envp[] = {env_dir.data(), dsn.data(), nullptr};
  args.insert(args.begin(), program);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<char> drained(1 << 16);
  for (auto _ : state) {
    int out[2];
    if (::pipe2(out, O_CLOEXEC) != 0) {
      state.SkipWithError("pipe failed");
      break;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program, &actions, nullptr, argv.data(), envp);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    std::size_t lines = 0;
    for (ssize_t n; (n = ::read(out[0], drained.data(), drained.size())) > 0;)
      for (ssize_t k = 0; k < n; ++k) lines += drained[static_cast<std::size_t>(k)] == '\n';
    ::close(out[0]);
    int status = 0;
    if (spawned != 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0 ||
        lines != 20000) {
      state.SkipWithError("the client failed");
      break;
    }
  }
}

void minimal_list(benchmark::State& state) { run_client(state, KORVO_MINIMAL_LIST_BIN, {}); }
BENCHMARK(minimal_list)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(7);

void korvo_list_installed(benchmark::State& state) { run_client(state, KORVO_CLI_BIN, {"list-installed"}); }
BENCHMARK(korvo_list_installed)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime()->Repetitions(7);

}  // namespace

int main(int argc, char** argv) {
  return korvo::bench::run_interleaved_time_ratio_benchmarks(
      argc, argv,
      {{"minimal_list/min_time:1.000/repeats:7/real_time_median",
        "korvo_list_installed/min_time:1.000/repeats:7/real_time_median", "korvo list-installed / minimal client",
        1.2}});
}
