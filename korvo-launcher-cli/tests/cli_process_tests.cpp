// The built korvo against the test daemon over real sockets.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <regex>
#include <set>
#include <sstream>
#include <thread>

#include <fmt/format.h>

#include <gtest/gtest.h>

#include "cli_process.hpp"
#include "grammar.hpp"
#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/interaction.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/performance.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace fs = korvo::testing::fs;
using korvo::testing::DaemonSocket;
using korvo::testing::TempDir;
using korvo::testing::TestDaemon;
using testing::korvo_bin;
using testing::bounded_wait;
using testing::run;
namespace reply = korvo::testing::reply;

// What the export cases write: a controls profile, and a performance session whose one page of
// samples is empty.
p::InputProfile export_profile(std::string name = "Pad") {
  p::InputProfile out;
  out.schema_version = 1;
  out.id.value = *p::Uuid::parse("6f9619ff-8b86-d011-b42d-00c04fc964ff");
  out.name = std::move(name);
  return out;
}
p::PerformanceExportDocument export_session(std::string package = "com.example.game") {
  p::PerformanceExportDocument out;
  out.session.performance_session_id = 5;
  out.session.display_session_id = "display-1";
  out.session.package_name = std::move(package);
  return out;
}
p::PerformanceSamplePage export_page() {
  p::PerformanceSamplePage out;
  out.performance_session_id = 5;
  return out;
}

struct KorvoAgainstDaemon : ::testing::Test {
  TempDir dir;
  std::string runtime = dir / "run";
  std::unique_ptr<TestDaemon> daemon;
  void SetUp() override {
    fs::create_directory(runtime);
    auto started = TestDaemon::start(runtime, korvo::testing::demo_inventory());
    ASSERT_TRUE(started) << started.error().text;
    daemon = std::move(*started);
  }
  testing::Run korvo(std::vector<std::string> args) {
    args.insert(args.begin(), korvo_bin);
    return run(std::move(args), {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime});
  }
};

TEST_F(KorvoAgainstDaemon, StatusRoundTrip) {
  auto r = korvo({});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, fmt::format("daemon pid={} installed_apps=2 running_apps=1\n", ::getpid()));
  EXPECT_EQ(r.err, "");
  auto requests = daemon->requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].variant, "GetEndpointDiscovery");
  EXPECT_EQ(requests[1].variant, "GetStatusSummary");
}

TEST_F(KorvoAgainstDaemon, FailuresAreOneLineAndStatusOne) {
  struct Case {
    DaemonSocket socket;
    testing::Run expected_prefix;  // status and the start of standard error
    korvo::testing::Reply reply;
  } cases[] = {
      {DaemonSocket::Admin, {1, "", "korvo: daemon is busy\n"},
       reply::Admin{p::response::Error{"daemon is busy"}, std::nullopt}},
      {DaemonSocket::Admin, {1, "", "korvo: unexpected admin payload: Pong\n"},
       reply::Admin{p::response::Pong{}, std::nullopt}},
      {DaemonSocket::Bootstrap, {1, "", "korvo: frame length 4294967295 exceeds 268435456\n"},
       reply::Bytes{"\xff\xff\xff\xff"}},
      {DaemonSocket::Admin, {1, "", "korvo: failed to fill whole buffer\n"}, reply::Bytes{std::string("\x20\0\0\0{", 5)}},
      {DaemonSocket::Admin, {1, "", "korvo: expected value at line 1 column 1\n"}, reply::Body{"garbage"}},
      {DaemonSocket::Bootstrap, {1, "", "korvo: unexpected bootstrap payload: Pong\n"},
       reply::Bootstrap{p::bootstrap_response::Pong{}}},
  };
  for (const auto& c : cases) {
    daemon->script(c.socket, "", c.reply);
    auto r = korvo({"status"});
    EXPECT_EQ(r.status, c.expected_prefix.status) << c.expected_prefix.err;
    EXPECT_EQ(r.err, c.expected_prefix.err);
    EXPECT_EQ(r.out, "");
  }
  auto r = korvo({"Status"});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "korvo: unknown command: Status\n");
}

TEST_F(KorvoAgainstDaemon, ClosedOutputPipeEndsQuietly) {
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  ::close(pipe_fds[0]);  // the reader has gone before korvo writes
  pid_t child = ::fork();
  if (child == 0) {
    ::dup2(pipe_fds[1], 1);
    std::string env = "KORVO_LAUNCHER_RUNTIME_DIR=" + runtime;
    char* envp[] = {env.data(), nullptr};
    ::execle(korvo_bin.c_str(), "korvo", "status", nullptr, envp);
    ::_exit(127);
  }
  ::close(pipe_fds[1]);
  auto st = bounded_wait(child);
  ASSERT_TRUE(st) << st.error().text;
  EXPECT_EQ(wait_status_text(*st), "exit status: 0");

  auto head = run({"/bin/bash", "-c", "set -o pipefail; \"$0\" status | head -c1", korvo_bin},
                  {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime});
  EXPECT_EQ(head.status, 0) << head.err;
  EXPECT_EQ(head.out, "d");
  EXPECT_EQ(head.err, "");
}

TEST_F(KorvoAgainstDaemon, FullOutputDeviceIsFatal) {
  auto r = run({"/bin/sh", "-c", "exec \"$0\" status >/dev/full", korvo_bin}, {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime});
  EXPECT_EQ(r.status, 101);
  EXPECT_NE(r.err.find("failed printing to stdout: No space left on device (os error 28)"), std::string::npos) << r.err;
}

// A member given twice anywhere in a reply is refused where the repeat stands, never read as the
// later value; a value held whole before it is read places its error behind what holds it.
TEST_F(KorvoAgainstDaemon, RepeatedMembersInRepliesAreRefused) {
  struct Case {
    std::vector<std::string> args;
    std::string payload;  // of the AdminResponse
    std::string error;
  } cases[] = {
      {{"status"}, R"({"Error":{"message":"a","message":"b"}})", "duplicate field `message` at line 1 column 76"},
      {{"status"},
       R"({"StatusSummary":{"daemon_pid":1,"daemon_pid":2,"transport_kind":"AttachedDesktop",)"
       R"("installed_app_count":0,"running_app_count":0}})",
       "duplicate field `daemon_pid` at line 1 column 88"},
      {{"accounts"},
       R"({"Accounts":[{"id":1,"name":"n","account_type":"t","owner_package":null,"owner_package":"x"}]})",
       "duplicate field `owner_package` at line 1 column 130"},
      {{"accounts"},
       R"({"Accounts":[{"id":1,"name":"n","account_type":"t","owner_package":null,"owner_package":null}]})",
       "duplicate field `owner_package` at line 1 column 130"},
      {{"logs"}, R"({"Logs":[{"timestamp_ms":1,"source":"s","level":"Info","message":"m","pid":1,"pid":2}]})",
       "duplicate field `pid` at line 1 column 125"},
      {{"extensions", "list"},
       R"({"Extensions":[{"id":"e","display_name":"E","version":"1","kind":"host_extension","installed":true,)"
       R"("live_enabled":false,"running":false,"actions":[{"id":"a","label":"A","label":"B","package_name":"p"}]}]})",
       "duplicate field `label` at line 1 column 219"},
      {{"display-show"},
       R"({"DisplaySettings":{"default_display":{"width":720,"height":1280,"height":1,"density_dpi":320}}})",
       "duplicate field `height` at line 1 column 116"},
      {{"controls", "assignments"},
       R"({"InputProfileAssignments":{"schema_version":1,"revision":3,"revision":4,"packages":{}}})",
       "duplicate field `revision` at line 1 column 113"},
      {{"controls", "list"},
       R"({"InputProfiles":[{"schema_version":1,"id":"6f9619ff-8b86-d011-b42d-00c04fc964ff","revision":1,)"
       R"("name":"n","controller_assignments":[{"player":1,"selector":{"kind":"connection","controller_id":1,)"
       R"("controller_id":2,"connection_generation":0}}],"action_sets":[],"active_action_set":"","actions":[],)"
       R"("bindings":[]}]})",
       "duplicate field `controller_id` at line 1 column 282"},
  };
  for (const auto& c : cases) {
    daemon->script(DaemonSocket::Admin, "",
                   reply::Body{fmt::format(R"({{"AdminResponse":{{"request_id":2,"payload":{}}}}})", c.payload)});
    auto r = korvo(c.args);
    EXPECT_EQ(r.status, 1) << c.payload;
    EXPECT_EQ(r.err, "korvo: " + c.error + "\n");
    EXPECT_EQ(r.out, "");
  }
}

TEST_F(KorvoAgainstDaemon, OutputIsBufferedOnAPipeAndLineByLineOnATerminal) {
  auto inventory = korvo::testing::demo_inventory();
  inventory.installed_apps.clear();
  std::string listing;
  for (int i = 0; i < 2000; ++i) {
    p::AppSummary app;
    app.set_package_name(fmt::format("com.example.app{}", i));
    listing += std::string(app.package_name()) + "\n";
    inventory.installed_apps.push_back(std::move(app));
  }
  p::DeploymentReadinessProbe not_ready;
  not_ready.failure_reasons = {"system server down"};
  inventory.answers["GetDeploymentReadiness"] = p::response::DeploymentReadiness{{not_ready}};
  daemon->set_inventory(inventory);
  const std::vector<std::string> env = {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime};

  // A pipe gets the listing in a few large writes; a person at a terminal gets each line as it comes.
  auto piped = testing::run_measured({korvo_bin, "list-installed"}, env, testing::Output::Pipe);
  EXPECT_EQ(piped.status, 0) << piped.err;
  EXPECT_EQ(piped.out, listing);
  EXPECT_GE(piped.write_calls, 1);
  EXPECT_LT(piped.write_calls, 100);
  auto shown = testing::run_measured({korvo_bin, "list-installed"}, env, testing::Output::Terminal);
  EXPECT_EQ(shown.status, 0) << shown.err;
  std::erase(shown.out, '\r');  // the terminal's own line ends
  EXPECT_EQ(shown.out, listing);
  EXPECT_GE(shown.write_calls, 2000);

  // A reader that leaves early still ends korvo quietly, whichever write or flush meets it.
  auto head = run({"/bin/bash", "-c", "set -o pipefail; \"$0\" list-installed | head -n1", korvo_bin}, env);
  EXPECT_EQ(head.status, 0) << head.err;
  EXPECT_EQ(head.out, "com.example.app0\n");
  EXPECT_EQ(head.err, "");

  // What was printed comes before the error line that follows it, also on one shared pipe.
  auto both = run({"/bin/sh", "-c", "exec \"$0\" health 2>&1", korvo_bin}, env);
  EXPECT_EQ(both.status, 1);
  EXPECT_EQ(both.out,
            "ready=false\nadmin_socket=false\nlauncher_ready_file=false\nsystem_ready_file=false\nsystem_server=false\n"
            "runtime_launch=false\nfailure_reason=system server down\nkorvo: deployment is not ready\n");
}

// Polls until the process holds `path` open, within the children's bound; false at once when it
// has ended without.
bool comes_to_hold_open(pid_t pid, const std::string& path) {
  const auto deadline = korvo::testing::wait_end(testing::child_bound);
  while (std::chrono::steady_clock::now() < deadline) {
    std::error_code ec;
    for (const auto& fd : fs::directory_iterator(fmt::format("/proc/{}/fd", pid), ec)) {
      if (fs::read_symlink(fd.path(), ec) == fs::path(path)) return true;
    }
    std::string stat;
    std::getline(std::ifstream(fmt::format("/proc/{}/stat", pid)), stat);
    if (stat.find(") Z ") != std::string::npos) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

// A record file the user names (a profile to import, a gamepad event) may be a stream, as an
// export may: a FIFO whose writer comes only once korvo waits on it, and /dev/stdin on a pipe,
// are read whole and sent. A FIFO whose writer never comes holds korvo until SIGTERM, which ends
// it. A directory and a socket fail with the system's error, and nothing but the endpoint is
// asked of the daemon then.
TEST_F(KorvoAgainstDaemon, ARecordFileMayBeAStreamButNotADirectoryOrASocket) {
  const p::InputProfile profile = export_profile();
  struct Record {
    std::string command, subcommand;
    std::string text;
    std::string variant;  // of the request it makes
    p::AdminResponsePayload answer;
    std::string out;
  };
  const Record records[] = {
      {"controls", "import", p::input_profile_to_pretty_json(profile), "ImportInputProfile",
       p::response::InputProfile{{profile}}, "6f9619ff-8b86-d011-b42d-00c04fc964ff revision=0 Pad\n"},
      {"synthetic-gamepads", "axes", p::to_json(p::GamepadAxesEvent{2, 0.5f, -0.5f, 0, 0, 1, 0, 0, 0, 9}),
       "InjectSyntheticGamepadAxes", p::response::Ack{}, ""},
  };
  const std::string env = "KORVO_LAUNCHER_RUNTIME_DIR=" + runtime;
  for (const Record& record : records) {
    SCOPED_TRACE(record.command);
    // Read and sent.
    const std::string late = dir / (record.command + "-late.fifo");
    ASSERT_EQ(::mkfifo(late.c_str(), 0600), 0);
    const std::pair<std::string, std::function<testing::Run()>> streams[] = {
        {"FIFO whose writer comes late",
         [&] {
           std::atomic<bool> ended{false};
           testing::Run ran;
           std::thread reader([&] {
             ran = korvo({record.command, record.subcommand, late});
             ended = true;
           });
           // Opened without waiting, the writer's end exists only once korvo holds the reader's.
           UniqueFd writer;
           while (!ended && !writer) {
             writer = UniqueFd(::open(late.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
             if (!writer) std::this_thread::sleep_for(std::chrono::milliseconds(1));
           }
           if (writer && !write_to_pipe(writer.get(), record.text)) ran.err = "not written";
           writer.reset();
           reader.join();
           return ran;
         }},
        {"/dev/stdin on a pipe",
         [&] {
           return run({"/bin/sh", "-c", R"(printf '%s' "$1" | "$0" "$2" "$3" /dev/stdin)", korvo_bin, record.text,
                       record.command, record.subcommand},
                      {env});
         }},
    };
    for (const auto& [kind, read] : streams) {
      SCOPED_TRACE(kind);
      daemon->script(DaemonSocket::Admin, record.variant, reply::Admin{record.answer, std::nullopt});
      auto r = read();
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, record.out);
      EXPECT_EQ(daemon->requests().back().variant, record.variant);
    }

    // Refused as they always were; a FIFO without a writer is waited on until SIGTERM.
    const std::size_t asked_before = daemon->requests().size();
    const std::string folder = dir / (record.command + "-dir"), socket = dir / (record.command + ".sock");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    ASSERT_TRUE(korvo::testing::make_bound_socket(socket));
    for (const auto& [file, error] : {std::pair{folder, "Is a directory (os error 21)"},
                                      std::pair{socket, "No such device or address (os error 6)"}}) {
      auto r = korvo({record.command, record.subcommand, file});
      EXPECT_EQ(r.status, 1) << r.err;
      EXPECT_EQ(r.err, fmt::format("korvo: failed to read {}: {}\n", file, error));
      EXPECT_EQ(r.out, "");
    }
    const std::string silent = dir / (record.command + "-silent.fifo");
    ASSERT_EQ(::mkfifo(silent.c_str(), 0600), 0);
    auto waiting = spawn_process({.argv = {korvo_bin, record.command, record.subcommand, silent},
                                  .environment = {env},
                                  .stdin_mode = StdioMode::Null,
                                  .stdout_mode = StdioMode::Null,
                                  .stderr_mode = StdioMode::Null,
                                  .time_limit = korvo::testing::wait_bound(testing::child_bound)});
    ASSERT_TRUE(waiting) << waiting.error().text;
    EXPECT_TRUE(comes_to_hold_open(waiting->pid(), silent));
    ASSERT_EQ(::kill(waiting->pid(), SIGTERM), 0);
    auto status = waiting->wait();  // a time-out at the bound when SIGTERM did not end it
    ASSERT_TRUE(status) << status.error().text;
    EXPECT_EQ(wait_status_text(*status), "signal: 15 (SIGTERM)");
    auto asked = daemon->requests();
    for (std::size_t i = asked_before; i < asked.size(); ++i) EXPECT_EQ(asked[i].variant, "GetEndpointDiscovery");
  }
}

// An export to a name of a descriptor korvo holds goes through that descriptor as the shell
// redirected it: `/dev/stdout >> session.log` appends the document, then the report, to the log's
// lines, also through a chain of links to /dev/stdout, and `-o /dev/fd/3 3>> perf.log` appends
// the document there while the report goes to standard output. Each log stays the file it was
// (its inode).
TEST_F(KorvoAgainstDaemon, AnExportToAHeldDescriptorAppendsWhereTheShellAppends) {
  const p::InputProfile profile = export_profile();
  const p::PerformanceExportDocument performance = export_session();
  const p::PerformanceSamplePage page = export_page();
  for (int i = 0; i < 39; ++i) {
    fs::create_symlink(i == 38 ? std::string("/dev/stdout") : fmt::format("chain{}", i + 1), dir / fmt::format("chain{}", i));
  }
  const std::string chain = dir / "chain0";
  struct Case {
    std::string shell;  // run with korvo as $0 and the log as $1
    std::vector<std::pair<std::string, p::AdminResponsePayload>> answers;
    std::string appended, out;
  };
  const Case cases[] = {
      {R"("$0" controls export 6f9619ff-8b86-d011-b42d-00c04fc964ff /dev/stdout >> "$1")",
       {{"GetInputProfile", p::response::InputProfile{{profile}}}},
       p::input_profile_to_pretty_json(profile) + "\nexported 6f9619ff-8b86-d011-b42d-00c04fc964ff to /dev/stdout\n", ""},
      // 39 links and /dev/stdout's own: the 40 korvo follows to a descriptor. The shell's own
      // `>` of it fails, the kernel counting /proc/self and the descriptor's link too.
      {fmt::format(R"("$0" controls export 6f9619ff-8b86-d011-b42d-00c04fc964ff {} >> "$1")", chain),
       {{"GetInputProfile", p::response::InputProfile{{profile}}}},
       p::input_profile_to_pretty_json(profile) + fmt::format("\nexported 6f9619ff-8b86-d011-b42d-00c04fc964ff to {}\n", chain),
       ""},
      {R"("$0" performance export 5 -o /dev/fd/3 3>> "$1")",
       {{"GetPerformanceSession", p::response::PerformanceSession{{performance.session}}},
        {"GetPerformanceSamples", p::response::PerformanceSamples{{page}}}},
       p::to_json_indented(performance), "exported performance session 5 to /dev/fd/3\n"},
  };
  const std::string lines = "earlier line\nanother line\n", log = dir / "session.log";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shell);
    korvo::testing::write_text(log, lines);
    struct stat before {};
    ASSERT_EQ(::stat(log.c_str(), &before), 0);
    for (const auto& [variant, answer] : c.answers) daemon->script(DaemonSocket::Admin, variant, reply::Admin{answer, std::nullopt});
    auto r = run({"/bin/sh", "-c", c.shell, korvo_bin, log}, {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(read_file(log).value_or(""), lines + c.appended);
    struct stat after {};
    ASSERT_EQ(::stat(log.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
}

// An export through standard output is a write to standard output: where its reader goes away
// while korvo writes a document longer than the pipe holds (`| head -c10`), or has gone before
// korvo writes, korvo ends at once with status 0 and says nothing.
TEST_F(KorvoAgainstDaemon, AnExportThroughStandardOutputEndsQuietlyWhereItsReaderHasGone) {
  const p::InputProfile profile = export_profile(std::string(1 << 20, 'P'));
  const p::PerformanceExportDocument performance = export_session("com.example." + std::string(1 << 20, 'g'));
  const p::PerformanceSamplePage page = export_page();
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, p::AdminResponsePayload>> answers;
    std::string document;
  };
  const Case cases[] = {
      {{"controls", "export", "6f9619ff-8b86-d011-b42d-00c04fc964ff", "/dev/stdout"},
       {{"GetInputProfile", p::response::InputProfile{{profile}}}},
       p::input_profile_to_pretty_json(profile)},
      {{"performance", "export", "5", "-o", "/dev/fd/1"},
       {{"GetPerformanceSession", p::response::PerformanceSession{{performance.session}}},
        {"GetPerformanceSamples", p::response::PerformanceSamples{{page}}}},
       p::to_json_indented(performance)},
  };
  const std::string env = "KORVO_LAUNCHER_RUNTIME_DIR=" + runtime;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    auto script = [&] {
      for (const auto& [variant, answer] : c.answers) daemon->script(DaemonSocket::Admin, variant, reply::Admin{answer, std::nullopt});
    };
    script();
    std::vector<std::string> argv = {"/bin/bash", "-c", R"(set -o pipefail; "$0" "$@" | head -c10)", korvo_bin};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto head = run(argv, {env});
    EXPECT_EQ(head.status, 0) << head.err;
    EXPECT_EQ(head.out, c.document.substr(0, 10));
    EXPECT_EQ(head.err, "");

    script();
    int pipe_fds[2];
    ASSERT_EQ(::pipe2(pipe_fds, O_CLOEXEC), 0);
    ::close(pipe_fds[0]);
    std::vector<char*> args = {const_cast<char*>("korvo")};
    for (const auto& a : c.args) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    char* envp[] = {const_cast<char*>(env.c_str()), nullptr};
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::dup2(pipe_fds[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);  // an error line would show as a status of 1
      ::dup2(null, 2);
      ::execve(korvo_bin.c_str(), args.data(), envp);
      ::_exit(127);
    }
    ::close(pipe_fds[1]);
    auto st = bounded_wait(child);
    ASSERT_TRUE(st) << st.error().text;
    EXPECT_EQ(wait_status_text(*st), "exit status: 0");
  }
}

// An export through a link in a sticky, world-writable folder (/tmp) that another user owns, not
// the folder's owner, is refused before anything is made or replaced, as the kernel refuses an
// open through it where links are protected: status 1, the system's text and no "exported" line,
// whether or not this machine protects links. A link of korvo's user or of the folder's owner is
// followed. Links of other users take root to make.
TEST_F(KorvoAgainstDaemon, AnExportThroughALinkAnotherUserPlantedInASharedFolderIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "links of other users take root to make";
  constexpr uid_t folder_owner = 65533, planter = 65534;
  const p::InputProfile profile = export_profile();
  const p::PerformanceExportDocument performance = export_session();
  const p::PerformanceSamplePage page = export_page();
  const std::string sticky = dir / "sticky", victim = dir / "victim";
  ASSERT_EQ(::mkdir(sticky.c_str(), 0700), 0);
  ASSERT_EQ(::chown(sticky.c_str(), folder_owner, folder_owner), 0);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  ASSERT_EQ(::mkdir(victim.c_str(), 0700), 0);
  struct Command {
    std::string name;
    std::function<std::vector<std::string>(const std::string&)> args;
    std::vector<std::pair<std::string, p::AdminResponsePayload>> answers;
    std::string document, exported, failed;  // `exported` and `failed` take the path
  };
  const Command commands[] = {
      {"controls",
       [](const std::string& path) {
         return std::vector<std::string>{"controls", "export", "6f9619ff-8b86-d011-b42d-00c04fc964ff", path};
       },
       {{"GetInputProfile", p::response::InputProfile{{profile}}}}, p::input_profile_to_pretty_json(profile) + "\n",
       "exported 6f9619ff-8b86-d011-b42d-00c04fc964ff to {}\n", "korvo: failed to write {}: {}\n"},
      {"performance", [](const std::string& path) { return std::vector<std::string>{"performance", "export", "5", "-o", path}; },
       {{"GetPerformanceSession", p::response::PerformanceSession{{performance.session}}},
        {"GetPerformanceSamples", p::response::PerformanceSamples{{page}}}},
       p::to_json_indented(performance), "exported performance session 5 to {}\n", "korvo: write {}: {}\n"},
  };
  struct Link {
    std::string name;
    uid_t owner;
    bool exists;  // the file it leads to is there already, and must stay as it is when refused
    bool followed;
  };
  const Link links[] = {
      {"planted", planter, false, false},
      {"planted over a file", planter, true, false},
      {"korvo's user's", 0, false, true},
      {"the folder owner's", folder_owner, true, true},
  };
  for (const Command& command : commands) {
    for (const Link& link : links) {
      SCOPED_TRACE(fmt::format("{}, {}", command.name, link.name));
      const std::string stem = fmt::format("{}-{}", command.name, &link - links);
      const std::string path = sticky + "/" + stem + ".json", target = victim + "/" + stem + ".json";
      ASSERT_EQ(::symlink(target.c_str(), path.c_str()), 0);
      ASSERT_EQ(::lchown(path.c_str(), link.owner, link.owner), 0);
      if (link.exists) korvo::testing::write_text(target, "earlier");
      for (const auto& [variant, answer] : command.answers) {
        daemon->script(DaemonSocket::Admin, variant, reply::Admin{answer, std::nullopt});
      }
      auto r = korvo(command.args(path));
      if (link.followed) {
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(r.out, fmt::format(fmt::runtime(command.exported), path));
        EXPECT_EQ(read_file(target).value_or(""), command.document);
      } else {
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, fmt::format(fmt::runtime(command.failed), path, "Permission denied (os error 13)"));
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(read_file(target).value_or("none"), link.exists ? "earlier" : "none");
      }
      EXPECT_TRUE(fs::is_symlink(path));
    }
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(victim)) ++files;
  EXPECT_EQ(files, 6u);  // per command the two followed and the one that was there
}

// An export to a file or a FIFO that another user keeps in a sticky, world-writable folder (/tmp),
// the folder's owner being a third, is refused before anything is written, replaced or waited
// on, whether or not this machine protects such files: status 1, the system's text, the file
// as it was and still its keeper's, and no wait for the FIFO's reader (it has none). korvo's
// user's own file there is replaced. Files of other users take root to make.
TEST_F(KorvoAgainstDaemon, AnExportToAFileAnotherUserKeepsInASharedFolderIsRefused) {
  if (::getuid() != 0) GTEST_SKIP() << "files of other users take root to make";
  constexpr uid_t folder_owner = 65533, keeper = 65534;
  const p::InputProfile profile = export_profile();
  const std::string id = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
  const std::string sticky = dir / "sticky";
  ASSERT_EQ(::mkdir(sticky.c_str(), 0700), 0);
  ASSERT_EQ(::chown(sticky.c_str(), folder_owner, folder_owner), 0);
  ASSERT_EQ(::chmod(sticky.c_str(), 01777), 0);
  struct Case {
    std::string name;
    bool fifo;
    uid_t owner;
    bool written;
  };
  const Case cases[] = {
      {"theirs.json", false, keeper, false},
      {"theirs.fifo", true, keeper, false},
      {"mine.json", false, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = sticky + "/" + c.name;
    if (c.fifo) {
      ASSERT_EQ(::mkfifo(path.c_str(), 0666), 0);
    } else {
      korvo::testing::write_text(path, "theirs");
    }
    ASSERT_EQ(::chown(path.c_str(), c.owner, c.owner), 0);
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    daemon->script(DaemonSocket::Admin, "GetInputProfile", reply::Admin{p::response::InputProfile{{profile}}, std::nullopt});
    auto r = korvo({"controls", "export", id, path});
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    if (c.written) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
      EXPECT_EQ(r.out, fmt::format("exported {} to {}\n", id, path));
      EXPECT_EQ(read_file(path).value_or(""), p::input_profile_to_pretty_json(profile) + "\n");
      continue;
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, fmt::format("korvo: failed to write {}: Permission denied (os error 13)\n", path));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(st.st_uid, c.owner);
    EXPECT_EQ(st.st_mode & 07777, 0666u);
    if (c.fifo) {
      EXPECT_TRUE(S_ISFIFO(st.st_mode));
    } else {
      EXPECT_EQ(read_file(path).value_or(""), "theirs");
    }
  }
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(sticky)) ++files;
  EXPECT_EQ(files, 3u);  // no temporary file left beside them
}

// An export over a user's private file in that user's folder, run as root (`sudo korvo controls
// export … ~/profile.json`), leaves the file theirs with its mode, as the shell's `>` would; a name
// of 250 bytes, which the file system takes though the temporary name beside it would be longer,
// is written; and, as a plain user, a file of that user's own that its mode keeps from them (0444)
// is refused as the shell's `>` refuses it. Another user's file takes root to make.
TEST_F(KorvoAgainstDaemon, AnExportTakesNoFileFromItsOwnerAndWritesEveryName) {
  const p::InputProfile profile = export_profile();
  const p::PerformanceExportDocument performance = export_session();
  const std::string id = "6f9619ff-8b86-d011-b42d-00c04fc964ff";
  const bool root = ::getuid() == 0;
  auto controls_export = [&](const std::string& path) {
    daemon->script(DaemonSocket::Admin, "GetInputProfile", reply::Admin{p::response::InputProfile{{profile}}, std::nullopt});
    return korvo({"controls", "export", id, path});
  };
  const std::string long_name = dir / (std::string(245, 'a') + ".json");
  auto r = controls_export(long_name);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, fmt::format("exported {} to {}\n", id, long_name));
  EXPECT_EQ(read_file(long_name).value_or(""), p::input_profile_to_pretty_json(profile) + "\n");
  daemon->script(DaemonSocket::Admin, "GetPerformanceSession",
                 reply::Admin{p::response::PerformanceSession{{performance.session}}, std::nullopt});
  daemon->script(DaemonSocket::Admin, "GetPerformanceSamples", reply::Admin{p::response::PerformanceSamples{{export_page()}}, std::nullopt});
  r = korvo({"performance", "export", "5", "-o", long_name});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(long_name).value_or(""), p::to_json_indented(performance));
  if (!root) {
    // A file of korvo's user's own that its mode keeps from them; root would write it, as the
    // shell's `>` does.
    const std::string read_only = dir / "read-only.json";
    korvo::testing::write_text(read_only, "kept");
    ASSERT_EQ(::chmod(read_only.c_str(), 0444), 0);
    r = controls_export(read_only);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, fmt::format("korvo: failed to write {}: Permission denied (os error 13)\n", read_only));
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(read_file(read_only).value_or(""), "kept");
    GTEST_SKIP() << "another user's file takes root to make";
  }

  constexpr uid_t nobody = 65534;
  ASSERT_EQ(::chmod(dir.path.c_str(), 0711), 0);
  const std::string home = dir / "home", private_file = home + "/profile.json";
  ASSERT_EQ(::mkdir(home.c_str(), 0755), 0);
  ASSERT_EQ(::chown(home.c_str(), nobody, nobody), 0);
  korvo::testing::write_text(private_file, "private");
  ASSERT_EQ(::chown(private_file.c_str(), nobody, nobody), 0);
  ASSERT_EQ(::chmod(private_file.c_str(), 0600), 0);
  r = controls_export(private_file);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, fmt::format("exported {} to {}\n", id, private_file));
  struct stat st {};
  ASSERT_EQ(::stat(private_file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, nobody);
  EXPECT_EQ(st.st_gid, nobody);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(read_file(private_file).value_or(""), p::input_profile_to_pretty_json(profile) + "\n");
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(home)) ++files;
  EXPECT_EQ(files, 1u);  // no temporary file left beside it
}

// korvo's standard output may be a pseudo-terminal's master, as a program that drives a terminal
// holds it: an export to /dev/stdout reaches the terminal's own side as `controls show` does, a
// small document and one far larger than the terminal holds, and is reported only then. An open
// of the master's name would have made a new terminal nobody reads. The terminal is raw, so each
// byte comes as korvo wrote it, and read as it comes.
TEST_F(KorvoAgainstDaemon, AnExportToAPseudoTerminalsMasterReachesItsTerminal) {
  const p::PerformanceExportDocument performance = export_session();
  const p::PerformanceSamplePage page = export_page();
  const std::string id = "6f9619ff-8b86-d011-b42d-00c04fc964ff", big(4 << 20, 'P');
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, p::AdminResponsePayload>> answers;
    std::string out;
  };
  const Case cases[] = {
      {{"controls", "export", id, "/dev/stdout"},
       {{"GetInputProfile", p::response::InputProfile{{export_profile()}}}},
       p::input_profile_to_pretty_json(export_profile()) + "\nexported " + id + " to /dev/stdout\n"},
      {{"controls", "export", id, "/dev/stdout"},
       {{"GetInputProfile", p::response::InputProfile{{export_profile(big)}}}},
       p::input_profile_to_pretty_json(export_profile(big)) + "\nexported " + id + " to /dev/stdout\n"},
      {{"controls", "show", id},
       {{"GetInputProfile", p::response::InputProfile{{export_profile(big)}}}},
       p::input_profile_to_pretty_json(export_profile(big)) + "\n"},
      {{"performance", "export", "5", "-o", "/dev/fd/1"},
       {{"GetPerformanceSession", p::response::PerformanceSession{{performance.session}}},
        {"GetPerformanceSamples", p::response::PerformanceSamples{{page}}}},
       p::to_json_indented(performance) + "exported performance session 5 to /dev/fd/1\n"},
  };
  const std::string env = "KORVO_LAUNCHER_RUNTIME_DIR=" + runtime, errors = dir / "errors";
  // Written to the master once korvo has ended: it comes out after all korvo wrote.
  const std::string end_mark = "\n<korvo ended>\n";
  for (const Case& c : cases) {
    SCOPED_TRACE(fmt::format("{} {} ({} bytes)", c.args[0], c.args[1], c.out.size()));
    for (const auto& [variant, answer] : c.answers) daemon->script(DaemonSocket::Admin, variant, reply::Admin{answer, std::nullopt});
    UniqueFd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
    ASSERT_TRUE(master && ::grantpt(master.get()) == 0 && ::unlockpt(master.get()) == 0);
    UniqueFd terminal(::open(::ptsname(master.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
    struct termios raw {};
    ASSERT_TRUE(terminal && ::tcgetattr(terminal.get(), &raw) == 0);
    ::cfmakeraw(&raw);
    ASSERT_EQ(::tcsetattr(terminal.get(), TCSANOW, &raw), 0);
    std::string read;
    std::thread reader([&] {
      char buffer[65536];
      for (ssize_t n; !read.ends_with(end_mark) && (n = ::read(terminal.get(), buffer, sizeof buffer)) > 0;) {
        read.append(buffer, static_cast<std::size_t>(n));
      }
    });
    std::vector<char*> args = {const_cast<char*>("korvo")};
    for (const auto& a : c.args) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    char* envp[] = {const_cast<char*>(env.c_str()), nullptr};
    pid_t child = ::fork();
    if (child == 0) {
      ::dup2(master.get(), 1);
      ::dup2(::open(errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
      ::execve(korvo_bin.c_str(), args.data(), envp);
      ::_exit(127);
    }
    // A korvo that blocks is ended at the bound. Without the mark, the master's close ends the read.
    auto st = child < 0 ? Result<int>(std::unexpected(Error::from_errno(errno))) : bounded_wait(child);
    if (::write(master.get(), end_mark.data(), end_mark.size()) != static_cast<ssize_t>(end_mark.size())) master.reset();
    reader.join();
    EXPECT_EQ(st ? wait_status_text(*st) : st.error().text, "exit status: 0");
    EXPECT_EQ(read_file(errors).value_or("none"), "");
    EXPECT_EQ(read.size(), c.out.size() + end_mark.size());
    EXPECT_TRUE(read == c.out + end_mark);
  }
}

// A record file without end (/dev/zero, a FIFO whose writer never stops, /dev/urandom) is read
// only up to what one frame to the daemon carries, then refused, and nothing is sent; korvo's
// memory stays within twice that bound. Each run is held to a virtual-memory limit besides, so a
// read without end fails rather than taking the machine's memory.
TEST_F(KorvoAgainstDaemon, AnInputWithoutEndIsRefusedAtTheFrameLimit) {
  const std::string fifo = dir / "endless.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{"controls", "import", "/dev/zero"}, "/dev/zero"},
      {{"controls", "validate", fifo}, fifo},
      {{"synthetic-gamepads", "set", "/dev/urandom"}, "/dev/urandom"},
  };
  for (const auto& [args, path] : cases) {
    SCOPED_TRACE(path);
    const std::size_t asked_before = daemon->requests().size();
    // The FIFO's writer is a process of its own, so that it can be ended wherever it waits,
    // also in its open when korvo never opened the FIFO.
    pid_t feeder = -1;
    if (path == fifo) {
      feeder = ::fork();
      ASSERT_GE(feeder, 0);
      if (feeder == 0) {
        const int end = ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC);  // korvo's open lets it through
        static const char block[65536] = {};
        while (end >= 0 && ::write(end, block, sizeof block) > 0) {
        }
        ::_exit(0);
      }
    }
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer's shadow memory is reserved far past any address-space limit, and its
    // shadow and quarantine add to what the read holds.
    std::vector<std::string> argv = {korvo_bin};
    constexpr long peak_kib = 1024 * 1024;
#else
    std::vector<std::string> argv = {"/bin/sh", "-c", R"(ulimit -v 1048576 && exec "$0" "$@")", korvo_bin};
    constexpr long peak_kib = 512 * 1024;
#endif
    argv.insert(argv.end(), args.begin(), args.end());
    auto r = testing::run_measured(argv, {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime}, testing::Output::Pipe);
    if (feeder > 0) {
      ::kill(feeder, SIGKILL);
      ::waitpid(feeder, nullptr, 0);
    }
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err, fmt::format("korvo: failed to read {0}: {0} is larger than 268435456 bytes\n", path));
    EXPECT_EQ(r.out, "");
    EXPECT_LT(r.max_rss_kib, peak_kib);
    auto asked = daemon->requests();
    for (std::size_t i = asked_before; i < asked.size(); ++i) EXPECT_EQ(asked[i].variant, "GetEndpointDiscovery");
  }
}

// korvo against the demo's daemon as the demo starts it (korvo-test-daemon --daemonize --demo).
struct KorvoAgainstTheDemo : ::testing::Test {
  TempDir dir;
  std::string runtime = dir / "run";
  void SetUp() override {
    // The daemon it leaves serving holds no pipe of the test's: its parent's status is the start's.
    auto started = spawn_process({.argv = {testing::test_daemon_bin, "--daemonize", "--demo", "--runtime-dir", runtime},
                                  .environment = {"PATH=/usr/bin:/bin"},
                                  .stdin_mode = StdioMode::Null,
                                  .stdout_mode = StdioMode::Null,
                                  .stderr_mode = StdioMode::Null,
                                  .time_limit = korvo::testing::wait_bound(testing::child_bound)});
    ASSERT_TRUE(started) << started.error().text;
    ASSERT_EQ(started->wait().value_or(-1), 0);
  }
  void TearDown() override { korvo({"shutdown"}); }
  testing::Run korvo(std::vector<std::string> args) {
    args.insert(args.begin(), korvo_bin);
    return run(std::move(args), {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime});
  }
};

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// `korvo logs` prints the demo's few lines, and with a source word only that source's.
TEST_F(KorvoAgainstTheDemo, LogsPrintsTheLinesOfEverySourceOrOfTheOneNamed) {
  const auto all = korvo({"logs"});
  ASSERT_EQ(all.status, 0) << all.err;
  EXPECT_EQ(all.err, "");
  const std::vector<std::string> lines = lines_of(all.out);
  ASSERT_GE(lines.size(), 3u) << all.out;
  const std::regex logcat_line(R"(\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} +\d+ +\d+ [VDIWEF] \S+: .+)");
  for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, logcat_line)) << line;
  const auto system = korvo({"logs", "system"});
  ASSERT_EQ(system.status, 0) << system.err;
  const std::vector<std::string> system_lines = lines_of(system.out);
  EXPECT_FALSE(system_lines.empty());
  EXPECT_LT(system_lines.size(), lines.size());
  for (const std::string& line : system_lines) EXPECT_NE(std::ranges::find(lines, line), lines.end()) << line;
  const auto none = korvo({"logs", "no-such-source"});
  EXPECT_EQ(none.status, 0) << none.err;
  EXPECT_EQ(none.out, "");
}

// `korvo controls create` makes a profile from each starting point; the daemon then lists it,
// shows it and assigns it to an app.
TEST_F(KorvoAgainstTheDemo, ControlsCreateMakesAProfileFromEachStartingPoint) {
  std::string listed;
  std::vector<std::string> ids;
  for (const std::string word :
       {"blank", "native-gamepad", "keyboard-mouse", "touch-dual-stick", "touch-single-stick"}) {
    const auto made = korvo({"controls", "create", word, "Pad " + word});
    ASSERT_EQ(made.status, 0) << word << ": " << made.err;
    std::smatch line;
    const std::regex profile_line("([0-9a-f-]{36}) revision=1 Pad " + word + "\n");
    ASSERT_TRUE(std::regex_match(made.out, line, profile_line)) << made.out;
    ids.push_back(line[1]);
    listed += made.out;
  }
  EXPECT_EQ(korvo({"controls", "list"}).out, listed);
  const auto shown = korvo({"controls", "show", ids[1]});
  ASSERT_EQ(shown.status, 0) << shown.err;
  EXPECT_NE(shown.out.find("\"name\": \"Pad native-gamepad\""), std::string::npos) << shown.out;
  const auto assigned = korvo({"controls", "assign", "com.example.racer", ids[3]});
  EXPECT_EQ(assigned.status, 0) << assigned.err;
  EXPECT_EQ(assigned.out, "com.example.racer " + ids[3] + "\n");
}

// A bundle whose stem is blank or only dots installs under the label korvo waits for
// ("extension", ".", ".."), so the wait ends when the install does; one that names a folder
// ("." too) fails, and the wait ends there. A stalled wait would end at the shortened quiet limit
// instead. The installs of the files run side by side, each waiting for its own label; the
// folder's comes after, as its label is one of theirs.
TEST_F(KorvoAgainstTheDemo, ABundleWhoseStemIsBlankOrDotsInstallsAndTheWaitEnds) {
  const auto install = [this](const std::string& bundle) {
    return run({korvo_bin, "extensions", "install", bundle},
               {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime, "KORVO_TEST_PROGRESS_TIMEOUT_MS=10000"});
  };
  const auto started = [](const std::string& bundle) {
    return "installing extension bundle " + bundle + " (live enabled)...\n";
  };
  const std::pair<std::string, std::string> files[] = {{" .ext", "extension"}, {"..ext", "."}, {"...zip", ".."}};
  std::vector<std::future<testing::Run>> runs;
  for (const auto& [name, label] : files) {
    ASSERT_TRUE(write_file(dir / name, "PK"));
    runs.push_back(std::async(std::launch::async, install, dir / name));
  }
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const auto& [name, label] = files[i];
    SCOPED_TRACE(name);
    const testing::Run r = runs[i].get();
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.out, started(dir / name) + "installed extension " + label + "\n");
  }
  const std::string listed = korvo({"extensions", "list"}).out;
  for (const auto& [name, label] : files) EXPECT_NE(listed.find("\n" + label + " "), std::string::npos) << listed;

  const std::string folder = dir / ".";
  const testing::Run r = install(folder);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "korvo: extension install failed: " + folder + " is not a file\n");
  EXPECT_EQ(r.out, started(folder));
}

// Every command of korvo's against the demo's daemon, in one run: each ends with status 0 but
// those whose request needs the Android runtime, which the README says the demo cannot answer;
// they fail with the daemon's word for it. `app entry` and `app launcher-ui` ask nothing of this
// daemon (they start a staged bundle), so they are the two left out. Commands that share no
// state run in groups side by side, the installs' waits beside them.
TEST_F(KorvoAgainstTheDemo, EveryCommandSucceedsButThoseThatNeedTheAndroidRuntime) {
  const std::string pads = dir / "pads.json", button = dir / "button.json", axes = dir / "axes.json";
  const std::string profile = dir / "profile.json", bundle = dir / "Pad Tools.zip", session = dir / "session.json";
  ASSERT_TRUE(write_file(pads, R"([{"controller_id": 0, "connection_generation": 1, "name": "Demo pad",
      "vendor_id": 1118, "product_id": 2835, "supported_buttons": ["south", "east"], "axes": []}])"));
  ASSERT_TRUE(write_file(button, R"({"controller_id": 0, "button": "south", "pressed": true, "event_time_nanos": 1})"));
  ASSERT_TRUE(write_file(axes, R"({"controller_id": 0, "left_x": 0.5, "left_y": 0, "right_x": 0, "right_y": 0,
      "left_trigger": 0, "right_trigger": 0, "hat_x": 0, "hat_y": 0, "event_time_nanos": 1})"));
  ASSERT_TRUE(write_file(bundle, "PK"));

  struct Case {
    std::vector<std::string> args;  // "{id}": the profile `controls create` made
    std::string unanswered = {};    // the request the demo has no answer for
    std::optional<std::string> out = {};
  };
  const std::string notes = "org.example.notes", racer = "com.example.racer";
  const std::vector<std::vector<Case>> groups = {
      {
          {{}},
          {{"status"}},
          {{"health"}},
          {{"start"}, "", "daemon is running\n"},
          {{"list-installed"}},
          {{"list-running"}, "", notes + "\n"},
          {{"accounts"}},
          {{"reauthenticate-account", "1"}},
          {{"performance", "status"}},
          {{"performance", "list", "--package", racer, "--since-days", "7", "--limit", "5", "--json"}},
          {{"performance", "show", "1"}},
          {{"performance", "compare", "1", "2", "--json"}},
          {{"performance", "export", "2", "--output", session}},
          {{"performance", "detail", "start", "display-1"}},
          {{"performance", "detail", "stop", "display-1"}},
          {{"launch", notes}, "LaunchApp"},
          {{"app", "launch", notes}, "LaunchApp"},
          {{"logs"}},
          {{"crashes"}},
      },
      {
          {{"display-show"}},
          {{"display-effective", notes}},
          {{"display-set-default", "1280", "720", "160"}},
          {{"display-set-app", notes, "1920", "1080", "240"}},
          {{"display-clear-app", notes}},
          {{"abi-get-app", racer}, "", "auto\n"},
          {{"abi-set-app", racer, "x86_64"}, "", "force-x86_64\n"},
          {{"abi-get-app", racer}, "", "force-x86_64\n"},
          {{"abi-clear-app", racer}, "", "auto\n"},
          {{"graphics", "list-profiles"}},
          {{"graphics", "show"}, "", "global: default profile=host resolution=app\n"},
          {{"graphics", "set-app-resolution", notes, "native"}, "",
           "global: default profile=host resolution=app\nresolution org.example.notes: native\n"},
          {{"graphics", "set-app-resolution", notes, "inherit"}, "", "global: default profile=host resolution=app\n"},
          {{"graphics", "set-app", notes, "prefer-vulkan", "--profile", "mali-g720"}},
          {{"graphics", "clear-app", notes}},
          {{"graphics", "set-global", "prefer-gles"}},
          {{"graphics", "set-global-resolution", "native"}},
      },
      {
          {{"permissions", racer}},
          {{"set-permission", racer, "android.permission.CAMERA", "granted"}},
          {{"app-ops", racer}},
          {{"set-app-op", racer, "RUN_IN_BACKGROUND", "ask"}},
          {{"install", dir / "game.apk"}, "InstallApp"},
          {{"uninstall", racer}, "UninstallApp"},
          {{"clear-data", racer}, "ClearAppData"},
          {{"package-cache", "refresh"}},
          {{"package-cache", "refresh", notes}},
          {{"identity-list-profiles"}},
          {{"identity-show"}},
          {{"identity-set", "pixel9"}},
          {{"identity-get-app", notes}},
          {{"identity-set-app", notes, "galaxy-s24"}},
          {{"identity-clear-app", notes}},
      },
      {
          {{"controls", "create", "native-gamepad", "Pad"}},
          {{"controls", "list"}},
          {{"controls", "show", "{id}"}},
          {{"controls", "export", "{id}", profile}},
          {{"controls", "save", profile}},
          {{"controls", "import", profile}},
          {{"controls", "validate", profile}, "", "valid\n"},
          {{"controls", "assign", racer, "{id}"}},
          {{"controls", "assignments"}},
          {{"controls", "clear", racer}},
          {{"controls", "delete", "{id}"}, "", ""},
          {{"controls", "edit", racer}, "OpenAppControlsEditor"},
      },
      {
          {{"synthetic-gamepads", "set", pads}},
          {{"synthetic-gamepads", "button", button}},
          {{"synthetic-gamepads", "axes", axes}},
          {{"synthetic-gamepads", "state"}},
          {{"synthetic-gamepads", "clear-rumble"}},
          {{"stores", "list"}},
          {{"extensions", "list"}},
          {{"extensions", "set-live", "gamepad-bridge", "off"}, "", "gamepad-bridge live mode disabled\n"},
          {{"extensions", "uninstall", "gamepad-bridge"}},
      },
      {{{"stores", "install", "demo-store"}, "", std::nullopt}},
      {{{"extensions", "install", bundle}, "", std::nullopt}},
  };
  struct Ran {
    Case asked;  // its "{id}" made the profile's
    testing::Run run;
  };
  const auto run_group = [&](const std::vector<Case>& cases) {
    std::vector<Ran> ran;
    std::string id;
    for (Case c : cases) {
      for (std::string& arg : c.args)
        if (arg == "{id}") arg = id;
      ran.push_back({c, korvo(c.args)});
      std::smatch made;
      if (c.args.size() > 1 && c.args[1] == "create" && std::regex_search(ran.back().run.out, made, std::regex("^[0-9a-f-]{36}")))
        id = made[0];
    }
    return ran;
  };
  std::vector<std::future<std::vector<Ran>>> running;
  for (const std::vector<Case>& group : groups) running.push_back(std::async(std::launch::async, run_group, std::cref(group)));

  // `performance live` follows the running app's capture until it is interrupted; the app then
  // stops, ending it.
  const std::vector<std::string> live = {"performance", "live", "display-1"};
  auto following = spawn_process_with_output({.argv = {korvo_bin, live[0], live[1], live[2]},
                                              .environment = {"KORVO_LAUNCHER_RUNTIME_DIR=" + runtime, "PATH=/usr/bin:/bin"},
                                              .stdin_mode = StdioMode::Null,
                                              .stderr_mode = StdioMode::Null,
                                              .time_limit = korvo::testing::wait_bound(testing::child_bound)});
  ASSERT_TRUE(following) << following.error().text;
  std::string line;
  const auto until = korvo::testing::wait_end(testing::child_bound);
  while (line.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
    pollfd ready{following->output.get(), POLLIN, 0};
    if (::poll(&ready, 1, 100) <= 0) continue;
    char buffer[256];
    const ssize_t n = ::read(following->output.get(), buffer, sizeof buffer);
    if (n <= 0) break;
    line.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_TRUE(line.starts_with("fps=60.0 p95_ms=")) << line;
  ::kill(following->process.pid(), SIGINT);
  const auto ended = following->process.wait();
  ASSERT_TRUE(ended) << ended.error().text;
  EXPECT_EQ(wait_status_text(*ended), "exit status: 0");

  std::vector<Ran> ran;
  for (auto& group : running) std::ranges::move(group.get(), std::back_inserter(ran));
  // After everything else, so the running app is still there for the first group's listing.
  for (std::vector<std::string> last : {std::vector<std::string>{"stop", notes}, {"shutdown"}})
    ran.push_back({{last, "", ""}, korvo(last)});

  std::set<std::pair<std::size_t, std::size_t>> run_kinds;  // the command's variant, and performance's
  const auto kind_of = [&](const std::vector<std::string>& args) {
    ArgCursor cursor(args);
    auto parsed = parse_command_line(cursor);
    ASSERT_TRUE(parsed) << parsed.error();
    const auto* performance = std::get_if<command::Performance>(&*parsed);
    run_kinds.emplace(parsed->index(), performance ? performance->command.index() : 0);
  };
  kind_of(live);
  for (const auto& [c, r] : ran) {
    SCOPED_TRACE(fmt::format("korvo {}", fmt::join(c.args, " ")));
    kind_of(c.args);
    if (c.unanswered.empty()) {
      EXPECT_EQ(r.status, 0) << r.err;
      EXPECT_EQ(r.err, "");
    } else {
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.err, "korvo: test daemon has no answer for " + c.unanswered + "\n");
    }
    if (c.out) {
      EXPECT_EQ(r.out, *c.out);
    } else if (c.args.size() > 1 && c.args[1] == "install") {
      const std::vector<std::string> lines = lines_of(r.out);
      EXPECT_EQ(lines.empty() ? "" : lines.back(),
                c.args[0] == "stores" ? "installed demo-store" : "installed extension Pad Tools");
    }
  }

  // No command was left out but the two that start a bundle.
  std::set<std::pair<std::size_t, std::size_t>> every_kind;
  for (std::size_t i = 0; i < std::variant_size_v<CliCommand>; ++i) every_kind.emplace(i, 0);
  for (std::size_t i = 1; i < std::variant_size_v<PerformanceCommand>; ++i)
    every_kind.emplace(CliCommand(command::Performance{}).index(), i);
  every_kind.erase({CliCommand(command::AppEntry{}).index(), 0});
  every_kind.erase({CliCommand(command::AppLauncherUi{}).index(), 0});
  EXPECT_EQ(run_kinds, every_kind);
}

TEST(KorvoRuntimeDir, RefusedAndRepairedByTheProgram) {
  TempDir dir;
  fs::create_directory(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "link");
  auto r = run({korvo_bin}, {"KORVO_LAUNCHER_RUNTIME_DIR=" + (dir / "link")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "korvo: runtime dir " + (dir / "link") + " is not a directory (symlinks are refused)\n");

  // XDG_RUNTIME_DIR/korvo is created private; with no daemon the exchange fails on connect.
  ::chmod(dir.path.c_str(), 0755);
  r = run({korvo_bin, "status"}, {"XDG_RUNTIME_DIR=" + dir.str()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "korvo: launcher daemon socket " + (dir / "korvo/launcher-bootstrap.sock") +
                       ": No such file or directory (os error 2)\n");
  EXPECT_EQ(fs::status(dir / "korvo").permissions(), fs::perms::owner_all);

  if (::geteuid() == 0) {
    fs::create_directory(dir / "foreign");
    ASSERT_EQ(::chown((dir / "foreign").c_str(), 65534, 65534), 0);
    r = run({korvo_bin}, {"KORVO_LAUNCHER_RUNTIME_DIR=" + (dir / "foreign")});
    EXPECT_EQ(r.err, "korvo: runtime dir " + (dir / "foreign") + " must be owned by uid 0\n");
  }
}

TEST(KorvoStart, StartsTheDaemonBinaryAndShutsItDown) {
  TempDir dir;
  std::vector<std::string> env = {"KORVO_LAUNCHER_RUNTIME_DIR=" + (dir / "run"),
                                  "KORVO_LAUNCHER_DAEMON_BIN=" + testing::fakes_dir + "/late-launcher-daemon",
                                  "KORVO_TEST_DAEMON_BIN=" + testing::test_daemon_bin,
                                  "KORVO_FAKE_CALLS=" + (dir / "calls")};
  auto r = run({korvo_bin, "start"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "daemon is running\n");
  std::ifstream calls(dir / "calls");
  std::string line;
  std::getline(calls, line);
  EXPECT_EQ(line, "late-launcher-daemon\t--daemonize\tKORVO_LAUNCHER_RUNTIME_DIR=" + (dir / "run"));

  r = run({korvo_bin, "status"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  r = run({korvo_bin, "shutdown"}, env);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "");
  // The daemon removes its sockets as it goes; with nothing listening, shutdown has nothing to do.
  for (int i = 0; i < 200 && fs::exists(dir / "run/launcher-bootstrap.sock"); ++i) ::usleep(10000);
  r = run({korvo_bin, "shutdown"}, env);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "korvo: launcher daemon is not running (nothing listens at " + (dir / "run/launcher-bootstrap.sock") +
                       "); nothing to shut down\n");

  // A program that is missing, or none at all, fails with the system's text.
  for (const std::string& program : {dir / "missing-daemon", std::string()}) {
    env[1] = "KORVO_LAUNCHER_DAEMON_BIN=" + program;
    r = run({korvo_bin, "start"}, env);
    EXPECT_EQ(r.status, 1) << program;
    EXPECT_EQ(r.err, "korvo: No such file or directory (os error 2)\n") << program;
  }
}

TEST(KorvoPersonalities, ChosenByTheFileName) {
  TempDir dir;
  for (const char* name : {"getprop", "logcat", "Getprop", "logcat.bin"}) fs::copy_file(korvo_bin, dir / name);
  fs::create_directory(dir / "links");
  fs::create_symlink(korvo_bin, dir / "links/getprop");

  auto r = run({dir / "getprop", "ro.product.cpu.abi"}, {});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "x86_64\n");
  r = run({dir / "getprop", "ro.product.cpu.abilist"}, {"KORVO_SELECTED_NATIVE_ABI=arm64-v8a"});
  EXPECT_EQ(r.out, "arm64-v8a\n");
  r = run({dir / "getprop", "persist.sys.timezone"}, {"KORVO_TIMEZONE=:Asia/Tokyo "});
  EXPECT_EQ(r.out, "Asia/Tokyo\n");
  r = run({dir / "getprop", "no.such", "fallback"}, {});
  EXPECT_EQ(r.out, "fallback\n");
  r = run({dir / "getprop", "a", "b", "c"}, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "korvo: usage: getprop [NAME [DEFAULT]]\n");

  r = run({dir / "logcat", "--bogus"}, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "korvo: unsupported logcat arguments: --bogus\n");

  // Other names, and a link named getprop (resolved to korvo), are the command-line client.
  for (std::string path : {dir / "Getprop", dir / "logcat.bin", dir / "links/getprop"}) {
    r = run({path, "ro.product.cpu.abi"}, {});
    EXPECT_EQ(r.status, 1) << path;
    EXPECT_EQ(r.err, "korvo: unknown command: ro.product.cpu.abi\n") << path;
  }
}

}  // namespace
}  // namespace korvo::cli
