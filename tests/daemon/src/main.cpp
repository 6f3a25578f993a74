// korvo-test-daemon: the tests' daemon as a program, for the demo and for tests that start the
// daemon the way korvo does (korvo-test-daemon --daemonize, KORVO_LAUNCHER_RUNTIME_DIR set).
//
//   korvo-test-daemon [--daemonize] [--runtime-dir DIR] [--demo] [--protocol-socket]
//                     [--start-delay-ms N] [--record FILE] [--answer VARIANT PAYLOAD_JSON]...
//   korvo-test-daemon --help
//
// A payload written @FILE is read from the file: a long list would not fit in one argument.
// Serves until SIGTERM or SIGINT, or until it has answered a Shutdown request.
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "korvo/protocol/json.hpp"
#include "korvo/support/decimal.hpp"
#include "korvo/testing/test_daemon.hpp"

namespace {

constexpr const char* help_text =
    "usage: korvo-test-daemon [--daemonize] [--runtime-dir DIR] [--demo] [--protocol-socket]\n"
    "                         [--start-delay-ms N] [--record FILE] [--answer VARIANT PAYLOAD_JSON]...\n"
    "\n"
    "The tests' stand-in for the launcher daemon: it serves the launcher protocol's sockets in the\n"
    "runtime directory until SIGTERM, SIGINT or an answered Shutdown request.\n"
    "\n"
    "  --daemonize          return once the sockets are bound, leaving the daemon serving\n"
    "  --runtime-dir DIR    serve in DIR (default: KORVO_LAUNCHER_RUNTIME_DIR)\n"
    "  --demo               serve the demo's inventory: apps, a store and an extension, installs that\n"
    "                       go through their phases, an app's permissions and controls (with their\n"
    "                       starting points), the diagnostics switches, a few log lines, a crash,\n"
    "                       an account, performance captures, synthetic gamepads and diagnostic\n"
    "                       archives\n"
    "  --protocol-socket    bind launcher-protocol.sock as well\n"
    "  --start-delay-ms N   wait N milliseconds before binding the sockets\n"
    "  --record FILE        append each request's body to FILE, one a line\n"
    "  --answer VARIANT PAYLOAD_JSON\n"
    "                       answer requests of VARIANT with the payload (@FILE: read from FILE)\n"
    "  --help               print this and exit\n";

// Exits with status 2, for a bad argument or a set-up step that fails before there is a daemon
// process. A daemon that was tried and could not start gives 1 instead.
[[noreturn]] void usage(const std::string& why) {
  std::fprintf(stderr, "korvo-test-daemon: %s\n", why.c_str());
  std::exit(2);
}

}  // namespace

int main(int argc, char** argv) {
  using namespace korvo::testing;
  // The environment gives the default and is read first, so a --runtime-dir met later in the loop
  // replaces it. With neither, dir stays empty and is refused after the loop.
  std::string dir;
  if (const char* env = std::getenv("KORVO_LAUNCHER_RUNTIME_DIR")) dir = env;
  bool daemonize = false;
  bool demo = false;
  unsigned delay_ms = 0;
  DaemonOptions options;
  std::vector<std::pair<std::string, korvo::protocol::AdminResponsePayload>> answers;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    // Takes the option's value and moves i on to it, so the loop's own step passes over it.
    // --answer calls this twice, for the variant and then the payload.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) usage("missing value for " + a);
      return argv[++i];
    };
    if (a == "--help") {
      std::fputs(help_text, stdout);
      return 0;
    }
    if (a == "--daemonize") daemonize = true;
    else if (a == "--demo") demo = true;
    else if (a == "--protocol-socket") options.bind_protocol_socket = true;
    else if (a == "--runtime-dir") dir = value();
    else if (a == "--record") options.record_file = value();
    else if (a == "--start-delay-ms") {
      auto n = korvo::parse_unsigned_decimal<unsigned>(value());
      if (!n) usage("bad --start-delay-ms");
      delay_ms = *n;
    } else if (a == "--answer") {
      std::string variant = value();
      std::string json = value();
      // No JSON text begins with '@', so the mark cannot be mistaken for a payload: "@list.json"
      // reads list.json.
      if (json.starts_with('@')) {
        std::ifstream file(json.substr(1));
        if (!file) usage("cannot read " + json.substr(1));
        json.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
      }
      // Parsed before the fork, so a bad payload ends the command itself with a message, not a
      // daemon already in the background.
      auto payload = korvo::protocol::read_json_document<korvo::protocol::AdminResponsePayload>(json);
      if (!payload) usage("bad --answer payload: " + payload.error().text());
      answers.emplace_back(variant, std::move(*payload));
    } else {
      usage("unknown argument: " + a);
    }
  }
  if (dir.empty()) usage("no runtime directory (--runtime-dir or KORVO_LAUNCHER_RUNTIME_DIR)");

  int ready[2] = {-1, -1};
  if (daemonize) {
    // The parent returns once the sockets are bound (or binding failed), as a daemon would.
    if (::pipe(ready) != 0) usage("pipe failed");
    // The fork comes before TestDaemon::start makes its threads, as a forked child keeps only the
    // thread that called fork. The pid file also gets the child's pid this way.
    pid_t child = ::fork();
    if (child < 0) usage("fork failed");
    if (child > 0) {
      ::close(ready[1]);
      char status = 1;
      // Blocks until the child writes its one status byte. A child that dies first closes the
      // pipe's last write end, read gives 0 and the status is 1; this needs the parent's own copy
      // of that end closed above.
      if (::read(ready[0], &status, 1) != 1) status = 1;
      return status;
    }
    ::close(ready[0]);
    ::setsid();
  }

  sigset_t stop_signals;
  sigemptyset(&stop_signals);
  sigaddset(&stop_signals, SIGTERM);
  sigaddset(&stop_signals, SIGINT);
  // Blocked before any thread is made, as threads inherit the mask. A thread with SIGTERM
  // unblocked could take the signal and end the process before sigwait sees it.
  pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
  ::signal(SIGPIPE, SIG_IGN);

  // The wait runs in the child when daemonizing, ahead of the status byte, so the parent's return
  // is delayed by it as well.
  if (delay_ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
  DaemonInventory inventory = demo ? demo_program_inventory() : DaemonInventory{};
  // Put in after the demo's own answers, so the command line wins for the same variant; of two
  // --answer options for one variant the last holds.
  for (auto& [variant, payload] : answers) inventory.answers.insert_or_assign(variant, std::move(payload));
  auto daemon = TestDaemon::start(dir, std::move(inventory), options);
  char status = daemon ? 0 : 1;
  if (!daemon) std::fprintf(stderr, "korvo-test-daemon: %s\n", daemon.error().text.c_str());
  if (daemonize) {
    (void)!::write(ready[1], &status, 1);
    ::close(ready[1]);
  }
  if (!daemon) return 1;

  // Turns a stop that began inside the daemon, by an answered Shutdown, into the signal the main
  // thread waits for below, so both ways of ending take one path.
  std::thread watcher([&] {
    (*daemon)->wait_until_stopped();
    ::kill(::getpid(), SIGTERM);
  });
  int sig = 0;
  sigwait(&stop_signals, &sig);
  (*daemon)->stop();
  // After a stop by signal the watcher still sends its SIGTERM. The signal stays blocked and
  // pending, so the process ends by returning 0.
  watcher.join();
  return 0;
}
