#pragma once

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "backend/readiness.hpp"
#include "base/arguments.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/manifest/live_process.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/log.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/staged_manifest.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "process_registry/registry.hpp"

namespace korvo::runner::testing {

namespace fs = std::filesystem;
using Vars = std::vector<std::pair<std::string, std::string>>;
using Lines = std::vector<std::string>;

inline const std::string kFakes = std::string(KORVO_SOURCE_DIR) + "/tests/fakes";
inline const std::string kFakeDaemon = std::string(KORVO_BINARY_DIR) + "/tests/fakes/korvo-fake-daemon";

using korvo::testing::TempDir;
using korvo::testing::write_script;
using korvo::testing::write_text;

inline std::string read_text(const fs::path& p) {
  auto text = read_file(p.string());
  return text ? *text : std::string("<unreadable>");
}


// A copy of a system program inside a bundle root, so processes started from it count as the
// bundle's own.
inline std::string stage_program(const fs::path& root, std::string_view system_program, std::string_view name) {
  fs::path target = root / "bin" / name;
  fs::create_directories(target.parent_path());
  fs::copy_file(system_program, target, fs::copy_options::overwrite_existing);
  return target.string();
}

// How long a test waits for a child (the built runner, a program a test started) before it is
// killed and the wait fails: far above what a loaded machine needs, far below CTest's limit, so
// a hang fails in seconds with the test's name (sooner where the case's time ends first).
inline constexpr std::chrono::seconds kChildBound{30};

inline ChildProcess start(std::vector<std::string> argv) {
  auto child = spawn_process({.argv = std::move(argv),
                              .environment = {"PATH=/usr/bin:/bin"},
                              .time_limit = korvo::testing::wait_bound(kChildBound)});
  if (!child) throw std::runtime_error(child.error().text);
  return std::move(*child);
}

// Runs `body` in a forked copy of the test, its standard error going to `err_file`, and waits for
// it within kChildBound: a body that blocks for good (on a FIFO, say) fails the wait instead of
// hanging the test. The outcome is "exit status: 0" when the body returned true.
inline std::string in_own_process(const std::string& err_file, const std::function<bool()>& body) {
  pid_t pid = ::fork();
  if (pid < 0) return "fork failed";
  if (pid == 0) {
    if (std::freopen(err_file.c_str(), "w", stderr) == nullptr) ::_exit(2);
    const bool ok = body();
    std::fflush(stderr);
    ::_exit(ok ? 0 : 1);
  }
  auto status = ChildProcess(pid, korvo::testing::wait_end(kChildBound)).wait();
  return status ? wait_status_text(*status) : status.error().text;
}

// Polls until the condition holds or twenty seconds have passed (a loaded machine's start-ups
// included); for processes and files that appear on their own schedule, not for testing
// time-outs.
inline bool eventually(const std::function<bool()>& condition) {
  auto deadline = korvo::testing::wait_end(std::chrono::seconds(20));
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// The running processes whose program lies inside `root`, by pid: a stopped stack leaves none.
inline std::vector<pid_t> processes_within(const std::string& root) {
  std::vector<pid_t> out;
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator("/proc", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    auto exe = read_link(entry.path().string() + "/exe");  // none for a zombie or one gone
    if (exe && manifest::process_executable_within(*exe, root)) out.push_back(static_cast<pid_t>(std::stoi(name)));
  }
  return out;
}

// The fakes' record of their command lines, one call per line with tab-separated arguments. A
// last line without its line feed is a call still being written and not read yet.
inline std::vector<std::vector<std::string>> calls(const std::string& file) {
  std::vector<std::vector<std::string>> out;
  std::string text = fs::exists(file) ? read_text(file) : "";
  for (std::size_t start = 0, end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string_view line(text.data() + start, end - start);
    std::vector<std::string> args;
    for (std::size_t p = 0;;) {
      std::size_t tab = line.find('\t', p);
      args.emplace_back(line.substr(p, tab == std::string_view::npos ? tab : tab - p));
      if (tab == std::string_view::npos) break;
      p = tab + 1;
    }
    out.push_back(std::move(args));
  }
  return out;
}

// A clock whose sleeps pass at once, counting them. With `real_sleep` each sleep also lets a
// little real time pass, for waits on processes that end on their own schedule.
struct FakeClock {
  std::chrono::steady_clock::time_point t{};
  int sleeps = 0;
  std::chrono::milliseconds real_sleep{0};
  std::uint64_t unix_ms = 1700000000000;
  WaitClock clock() {
    return {[this] { return t; },
            [this](std::chrono::milliseconds d) {
              t += d;
              ++sleeps;
              if (real_sleep.count() > 0) std::this_thread::sleep_for(real_sleep);
            },
            [this] { return unix_ms; }};
  }
};

// A bundle in a temporary tree: the fake daemon as its daemon binary beside the fake log sink.
struct Bundle {
  TempDir dir;
  std::string root = dir / "bundle";
  std::string run = dir / "bundle/run";
  std::string calls_file = dir / "calls";
  manifest::LaunchManifest manifest;
  ProcessEnv env;

  Bundle() {
    fs::create_directories(run);
    fs::create_directories(root + "/bin");
    fs::copy_file(kFakeDaemon, root + "/bin/korvo-launcher-daemon");
    fs::copy_file(kFakes + "/korvo-log-sink", root + "/bin/korvo-log-sink");
    fs::copy_file(kFakes + "/record-call", root + "/bin/record-call");
    manifest.remote_root = root;
    manifest.control_socket_path = run + "/launcher-bootstrap.sock";
    manifest.daemon_binary = root + "/bin/korvo-launcher-daemon";
    manifest.session_dir = dir / "bundle/sessions/s";
    manifest.env = {{"KORVO_LAUNCHER_RUNTIME_DIR", run}, {"KORVO_SESSION_MARK", "from the manifest"}};
    fs::create_directories(manifest.session_dir);
    env = ProcessEnv(Vars{{"PATH", kFakes + ":/usr/bin:/bin"}, {"KORVO_FAKE_CALLS", calls_file}, {"HOME", dir.str()}});
  }
  ~Bundle() {
    // End whatever a test left running from the bundle.
    auto records = read_process_registry(process_registry_path(manifest));
    for (const ProcessRecord& r : records.value_or(std::vector<ProcessRecord>{})) signal_recorded_process(r, root, SIGKILL);
  }
  std::vector<std::string> daemon_command(int delay_ms) const {
    return {manifest.daemon_binary, "--socket-delay-ms", std::to_string(delay_ms), "--socket", "launcher-bootstrap.sock",
            "--socket", "launcher-protocol.sock"};
  }
};

inline const std::string kBin = std::string(KORVO_BINARY_DIR) + "/bin";
inline const std::string kRunner = kBin + "/korvo-remote-runner";

// A bundle whose daemon is the fake daemon, started by the built runner.
struct RunnerBundle {
  TempDir dir;
  std::string root = dir / "bundle";
  std::string manifest = dir / "bundle/launch.manifest";
  std::string calls = dir / "calls";

  // Extra daemon arguments (each with a leading ", "), extra env pairs (the same) and extra
  // manifest lines.
  explicit RunnerBundle(std::string_view extra_args = "", std::string_view extra_env = "",
                        std::string_view extra_lines = "") {
    fs::create_directories(root + "/bin");
    fs::copy_file(kFakeDaemon, root + "/bin/korvo-launcher-daemon");
    fs::copy_file(kFakes + "/korvo-log-sink", root + "/bin/korvo-log-sink");
    fs::copy_file(kFakes + "/record-call", root + "/bin/record-call");
    write_script(root + "/bin/korvo", "#!/bin/sh\n\"$(dirname \"$0\")/record-call\" korvo \"$@\"\n");
    korvo::testing::StagedManifest text{.root = root,
                                        .daemon_args = fmt::format(R"("--graphics-backend", "host", "--socket-delay-ms", "200", "--socket", "launcher-bootstrap.sock", "--socket", "launcher-protocol.sock"{})", extra_args),
                                        .extra = std::string(extra_lines)};
    text.env += extra_env;
    write_text(manifest, text.text());
  }
  ~RunnerBundle() {
    auto records = read_process_registry(root + "/run/runner-processes.json");
    for (const ProcessRecord& r : records.value_or(std::vector<ProcessRecord>{})) signal_recorded_process(r, root, SIGKILL);
  }
  // A user-facing component that waits: a script run by the bundle's own shell, so that it and
  // its child count as the bundle's processes.
  std::string stage_component(std::string_view name) const {
    std::string sh = root + "/bin/sh";
    if (!fs::exists(sh)) stage_program(root, "/bin/sh", "sh");
    std::string sleeper = root + "/bin/sleep";
    if (!fs::exists(sleeper)) stage_program(root, "/bin/sleep", "sleep");
    std::string path = root + "/bin/" + std::string(name);
    write_script(path, fmt::format("#!{}\n'{}' 60\n", sh, sleeper));
    return path;
  }
  // The built runner with its arguments, behind `prefix` (a program that starts it) when given.
  SpawnRequest runner(ArgList args, Vars extra = {}, ArgList prefix = {}) const {
    std::vector<std::string> env = {"PATH=" + kFakes + ":/usr/bin:/bin", "HOME=" + dir.str(), "KORVO_FAKE_CALLS=" + calls,
                                    "KORVO_RUNNER_NO_SYSTEMD_ESCAPE=1"};
    for (auto& [k, v] : extra) {
      std::erase_if(env, [&](const std::string& e) { return e.starts_with(k + "="); });
      env.push_back(k + "=" + v);
    }
    args.insert(args.begin(), kRunner);
    args.insert(args.begin(), prefix.begin(), prefix.end());
    return {.argv = std::move(args),
            .environment = std::move(env),
            .stdin_mode = StdioMode::Null,
            .stdout_mode = StdioMode::Capture,
            .stderr_mode = StdioMode::Capture,
            .time_limit = korvo::testing::wait_bound(kChildBound)};
  }
  // The built runner started with its arguments, its standard error going to `err_file` (to be
  // read while it runs) and its standard output to the null device.
  Result<ChildProcess> start_runner(ArgList args, const std::string& err_file, Vars extra = {}) const {
    extra.emplace_back("KORVO_TEST_STDERR", err_file);
    SpawnRequest request =
        runner(std::move(args), std::move(extra), {"/bin/sh", "-c", "exec \"$0\" \"$@\" 2>\"$KORVO_TEST_STDERR\""});
    request.stdout_mode = StdioMode::Null;
    request.stderr_mode = StdioMode::Inherit;
    return spawn_process(request);
  }
  // The same run to its end, its output captured.
  Result<CapturedOutput> run(ArgList args, Vars extra = {}, ArgList prefix = {}) const {
    return run_process(runner(std::move(args), std::move(extra), std::move(prefix)));
  }
};

// A manifest whose control socket is the test daemon's bootstrap socket, in the daemon's
// directory, with the bundle's korvo a fake that records its calls and then runs the shell
// lines `then`.
inline manifest::LaunchManifest manifest_around_daemon(const TempDir& dir, const korvo::testing::TestDaemon& daemon,
                                                       std::string_view then) {
  fs::copy_file(kFakes + "/record-call", dir / "record-call");
  write_script(dir / "korvo", "#!/bin/sh\n\"$(dirname \"$0\")/record-call\" korvo \"$@\"\n" + std::string(then));
  manifest::LaunchManifest m;
  m.remote_root = dir.str();
  m.control_socket_path = daemon.socket_path(korvo::testing::DaemonSocket::Bootstrap);
  m.launcher_cli_binary = dir / "korvo";
  m.session_dir = dir / "session";
  log::set_program_name("korvo-remote-runner");
  return m;
}

// The tests' daemon as the bundle's daemon: a system-shell script that execs a copy of it with
// fixed answers, whatever arguments the runner passes. The shell lies outside the bundle, so the
// runner can only record the process once it is the daemon itself; a bundle shell would be
// recorded now and then, just before the exec changed its executable.
inline void stage_test_daemon(const RunnerBundle& b) {
  namespace p = korvo::protocol;
  std::string daemon = stage_program(b.root, kBin + "/korvo-test-daemon", "korvo-test-daemon");
  p::AppSummary game;
  game.set_package_name("com.example.game");
  p::LaunchedRuntimeSummary run;
  run.package_name = "com.example.game";
  run.pid = 4242;
  run.display_session_id = "display-1";
  auto answer = [](std::string_view variant, p::AdminResponsePayload payload) {
    return fmt::format(" --answer {} '{}'", variant, p::to_json(payload));
  };
  fs::remove(b.root + "/bin/korvo-launcher-daemon");
  write_script(b.root + "/bin/korvo-launcher-daemon",
               fmt::format("#!/bin/sh\nexec '{}' --protocol-socket --record '{}'{}{}\n", daemon, b.dir / "requests",
                           answer("InstallApp", p::response::InstalledApp{game}),
                           answer("LaunchApp", p::response::LaunchedRuntime{run})));
}

}  // namespace korvo::runner::testing
