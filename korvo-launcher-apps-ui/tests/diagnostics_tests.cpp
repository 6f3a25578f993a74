/*
 * Exercises the launcher's diagnostics code, from its plain helpers up to its daemon workers. The
 * first tests need no window: they drive a switch's state through a begin and an apply step,
 * compare log records with their formatted text, and hand archive paths to the opener with a fake
 * xdg-open first on PATH. The fixture's tests run workers against a scripted daemon, spin until
 * the window's properties change, and compare the outcome with the requests the daemon recorded. A
 * reply is scripted before the worker that meets it starts, and the fake tools are steered through
 * environment variables.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

#include "daemon_suite.hpp"
#include "diagnostics.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/file.hpp"
#include "korvo/testing/scratch.hpp"
#include "qml_probe.hpp"
#include "test_app.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
namespace reply = korvo::testing::reply;
using korvo::testing::DaemonSocket;
using korvo::testing::ScopedEnv;
using korvo::testing::TempDir;
using testing::spin_until;

using Outcome = Result<p::AdminResponsePayload>;

// The switch's guard: what may be sent in each state, and what each kind of answer leaves.
TEST(DiagnosticsSwitch, SendsOnlyWhenAllowedAndKeepsItsValuesOnAFailure) {
  DiagnosticsSettingState s;
  EXPECT_FALSE(begin_diagnostics_request(s, DiagnosticsStep::save));  // never loaded
  // A successful begin marks the state as in flight, so until a result is applied both another
  // load and a save are refused.
  ASSERT_TRUE(begin_diagnostics_request(s, DiagnosticsStep::load));
  EXPECT_FALSE(begin_diagnostics_request(s, DiagnosticsStep::load));  // in flight
  EXPECT_FALSE(begin_diagnostics_request(s, DiagnosticsStep::save));

  // The reply's first flag lands in enabled and its second in active; giving them different values
  // would expose a swap.
  const Outcome loaded = p::AdminResponsePayload(p::response::AudioDiagnosticsSettings{true, false});
  EXPECT_EQ(apply_diagnostics_setting_result(s, loaded, DiagnosticsStep::load, DiagnosticsKind::audio), std::nullopt);
  EXPECT_TRUE(s.loaded && s.enabled && !s.active && !s.loading && !s.error_text);

  struct Case {
    Outcome outcome;
    DiagnosticsStep step;
    DiagnosticsKind kind;
    std::string text;
  };
  // A bare Ack counts as a failure even for a save, because the switch expects a reply that
  // carries its settings.
  const p::AdminResponsePayload ack = p::response::Ack{};
  const p::AdminResponsePayload graphics_reply = p::response::GraphicsDiagnosticsSettings{false, false};
  const Case cases[] = {
      {ack, DiagnosticsStep::save, DiagnosticsKind::audio,
       "Save detailed audio diagnostics failed: unexpected daemon response: " + p::to_text_form(ack)},
      // The other switch's reply is not this switch's.
      {graphics_reply, DiagnosticsStep::load, DiagnosticsKind::audio,
       "Load detailed audio diagnostics failed: unexpected daemon response: " + p::to_text_form(graphics_reply)},
      {p::AdminResponsePayload(p::response::Error{"read-only"}), DiagnosticsStep::save, DiagnosticsKind::graphics,
       "Save detailed graphics diagnostics failed: read-only"},
      {std::unexpected(Error("Connection refused")), DiagnosticsStep::load, DiagnosticsKind::graphics,
       "Load detailed graphics diagnostics failed: Connection refused"},
  };
  for (const Case& c : cases) {
    // Each case works on its own copy of the loaded state, so one failure's error text can't leak
    // into the next.
    DiagnosticsSettingState failed = s;
    ASSERT_TRUE(begin_diagnostics_request(failed, c.step));
    // The failure text is both returned to the caller and kept in error_text; a success returns
    // nullopt instead.
    EXPECT_EQ(apply_diagnostics_setting_result(failed, c.outcome, c.step, c.kind), c.text);
    EXPECT_EQ(failed.error_text, c.text);
    // enabled is still true here although the graphics reply carried false for both flags: a
    // rejected reply must not be copied in, even in part.
    EXPECT_TRUE(failed.loaded && failed.enabled && !failed.active && !failed.loading && !failed.saving) << c.text;
    // The next success clears the error.
    EXPECT_EQ(apply_diagnostics_setting_result(failed, loaded, DiagnosticsStep::load, DiagnosticsKind::audio),
              std::nullopt);
    EXPECT_FALSE(failed.error_text);
  }
}

TEST(LogsText, OneLinePerRecordInTheDaemonsOrderAndTheShorterCopiedForm) {
  // One day in milliseconds. The first record lies three whole days plus 3,723,004 ms after zero,
  // and that remainder is 1 h 2 min 3 s 4 ms, so the expected 01:02:03.004 shows that whole days
  // are dropped.
  const std::uint64_t day = 86'400'000;
  const std::vector<p::LogRecord> records = {
      {.timestamp_ms = 3 * day + 3'723'004, .source = "system", .level = p::LogLevel::Warn, .message = "Start proc",
       .pid = 412, .tid = 7, .tag = "ActivityManager"},
      // No tag: the source stands in; a wide pid is never cut; an earlier time stays second.
      {.timestamp_ms = 59'999, .source = "a-very-long-source", .level = p::LogLevel::Fatal, .message = "<b>x</b>",
       .pid = 123456, .tid = 1, .tag = ""},
  };
  // Pid and tid are right-aligned to five columns, which the six-digit pid overruns. Markup in a
  // message comes through as plain characters.
  EXPECT_EQ(logs_view_text(records),
            "01:02:03.004   412     7 W ActivityManager: Start proc\n"
            "00:00:59.999 123456     1 F a-very-long-source: <b>x</b>\n");
  // The copied form leaves out pid, tid and level and names the source even where a tag exists:
  // system here, not ActivityManager. A short source is padded, a long one is kept whole.
  EXPECT_EQ(copied_logs_text(records),
            "01:02:03.004  system          Start proc\n"
            "00:00:59.999  a-very-long-source  <b>x</b>\n");
  EXPECT_EQ(logs_view_text({}), "");
  EXPECT_EQ(copied_logs_text({}), "");
}

// Puts the fakes' folder ahead of the system's on PATH, so that a lookup of xdg-open finds the
// fake, which logs its calls to a file in the temporary folder. The exit status variable is unset
// so that a value inherited from the caller's environment can't change the result.
struct FakeOpener {
  TempDir dir;
  ScopedEnv env;
  FakeOpener() {
    env.set("PATH", std::string(KORVO_SOURCE_DIR) + "/tests/fakes:/usr/bin:/bin")
        .set("KORVO_FAKE_CALLS", dir / "calls")
        .unset("KORVO_FAKE_XDG_OPEN_STATUS");
  }
  // The log doesn't exist until a fake has run, so a file that can't be read stands for no calls.
  std::string calls() const { return read_file(dir / "calls").value_or(""); }
};

// Only an existing directory named by an absolute path reaches xdg-open, as its one argument;
// every other archive path the daemon might send is refused with its reason, running nothing.
TEST(ArchiveDirectory, OnlyAnExistingAbsoluteDirectoryReachesXdgOpen) {
  FakeOpener fake;
  const std::string reports = fake.dir / "Korvo Reports";
  ASSERT_TRUE(make_directories(reports));
  ASSERT_TRUE(write_file(fake.dir / "a-file", ""));
  // diag.zip is never created: the parent folder has to exist, not the archive itself.
  ASSERT_TRUE(xdg_open_parent_directory(reports + "/diag.zip"));
  ASSERT_TRUE(xdg_open_parent_directory(reports + "/diag.zip/"));
  // One line per run, with a tab before the argument. The space in the folder's name doesn't split
  // it in two.
  EXPECT_EQ(fake.calls(), "xdg-open\t" + reports + "\nxdg-open\t" + reports + "\n");

  struct Case {
    std::string path;
    std::string error;
  };
  // The parent is what stands before the last slash, and it is the parent that gets checked:
  // reports/diag.zip fails because of reports. A path of blanks counts as empty. The NUL case
  // needs the constructor that takes a length, since a plain C string would end at its first byte.
  const Case refused[] = {
      {"report.zip", "archive path has no parent directory"},
      {" \t", "archive path is empty"},
      {"https://example.com/x.zip", "https://example.com is not an absolute path"},
      {"file:///etc/passwd/x", "file:///etc/passwd is not an absolute path"},
      {"--help/diag.zip", "--help is not an absolute path"},
      {"reports/diag.zip", "reports is not an absolute path"},
      {fake.dir / "a-file/diag.zip", fake.dir / "a-file is not a directory"},
      {fake.dir / "a-file/x/diag.zip", fake.dir / "a-file/x: Not a directory (os error 20)"},
      {fake.dir / "missing/diag.zip", fake.dir / "missing: No such file or directory (os error 2)"},
      {reports + std::string("\0/elsewhere/diag.zip", 19), "archive path holds a NUL byte"},
  };
  for (const Case& c : refused) EXPECT_EQ(xdg_open_parent_directory(c.path).error(), c.error) << c.path;
  // Still the two lines from the accepted paths, so none of the refused ones started the opener.
  EXPECT_EQ(std::ranges::count(fake.calls(), '\n'), 2);

  // This run does start the fake, which logs its call and then exits with 4; it is the third line
  // counted at the end.
  fake.env.set("KORVO_FAKE_XDG_OPEN_STATUS", "4");
  EXPECT_EQ(xdg_open_parent_directory(reports + "/a.zip").error(), "xdg-open exited with exit status: 4");
  // The temporary folder holds no xdg-open, so the start itself fails and nothing is added to the
  // log.
  fake.env.set("PATH", fake.dir.str());
  EXPECT_EQ(xdg_open_parent_directory(reports + "/a.zip").error(),
            "failed to start xdg-open: No such file or directory (os error 2)");
  EXPECT_EQ(std::ranges::count(fake.calls(), '\n'), 3);
}

// Points the shared state at the suite's admin socket, so workers given this state talk to the
// scripted daemon. Results reach the window through root.weak.
class DiagnosticsFlows : public testing::DaemonSuite {
 protected:
  DiagnosticsFlows() { state->admin_socket_path = admin(); }
  TestRoot root;
  SharedState state = std::make_shared<LauncherAppState>();
};

TEST_F(DiagnosticsFlows, OneArchiveAtATimeAndTheBusyFlagClearsBeforeTheResult) {
  // Requests already recorded are skipped by counting from here, so the checks below cover just
  // this test's own.
  const std::size_t start = daemon_->requests().size();
  // Holding the reply keeps the first archive in progress while the second is asked for.
  daemon_->script(DaemonSocket::Admin, "CreateDiagnosticArchive", reply::Held{});
  ASSERT_TRUE(spawn_create_diagnostic_archive_worker(state, root.weak));
  ASSERT_TRUE(daemon_->wait_for_requests(start + 1));
  // The second call also returns true, yet it sends nothing: the list of variants at the end holds
  // a single request.
  ASSERT_TRUE(spawn_create_diagnostic_archive_worker(state, root.weak));
  ASSERT_TRUE(spin_until([&] { return root->archive_dialog_open() && root->archive_busy(); }));
  // Must be in place before the held request is released, since its answer is taken from this
  // inventory.
  daemon_->set_inventory([] {
    auto inventory = korvo::testing::demo_inventory();
    inventory.answers["CreateDiagnosticArchive"] = p::response::DiagnosticArchiveCreated{"/r/diag.zip", 4294967295u};
    return inventory;
  }());
  daemon_->release_held();
  ASSERT_TRUE(spin_until([&] { return !root->archive_busy(); }));
  // Read without waiting: by the time the window stops showing busy, the shared flag must already
  // be clear, or a request made at that moment would be turned away.
  EXPECT_FALSE(state->archive_in_progress.load());
  EXPECT_EQ(root->archive_path(), "/r/diag.zip");
  // The daemon's count is unsigned 32-bit and the window's property is a signed int, so 4294967295
  // is capped at 2147483647 rather than wrapping to -1.
  EXPECT_EQ(root->archive_warning_count(), 2147483647);
  EXPECT_EQ(daemon_->variants(DaemonSocket::Admin, start), std::vector<std::string>{"CreateDiagnosticArchive"});

  // A daemon refusal shows its message alone, and a new request is taken after an answer.
  daemon_->script(DaemonSocket::Admin, "CreateDiagnosticArchive", reply::Admin{p::response::Error{"disk full"}});
  ASSERT_TRUE(spawn_create_diagnostic_archive_worker(state, root.weak));
  // Not busy alone would hold at once, left over from the first archive; the error text shows that
  // the second answer has arrived.
  ASSERT_TRUE(spin_until([&] { return !root->archive_busy() && !root->archive_error().isEmpty(); }));
  EXPECT_EQ(root->archive_error(), "disk full");
  EXPECT_EQ(root->archive_path(), "");
}

// Share puts the archive on the clipboard as a file: its file URL, each byte outside the URL's
// unreserved set percent-encoded, as the one line of a text/uri-list. Only an existing file named
// by an absolute path goes out; anything else says why on the dialog's line, running nothing.
TEST_F(DiagnosticsFlows, ShareOffersTheArchiveFileAsItsUrl) {
  TempDir dir;
  // The expected URL below contains the folder's path as it stands, which is right only if none of
  // its characters need encoding.
  ASSERT_EQ(dir.str().find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789/._-"),
            std::string::npos);
  ScopedEnv env;
  env.set("PATH", std::string(KORVO_SOURCE_DIR) + "/tests/fakes:/usr/bin:/bin")
      .set("KORVO_FAKE_CALLS", dir / "calls")
      .set("KORVO_FAKE_CLIPBOARD", dir / "clipboard");
  const std::string reports = dir / "Korvo Reports";
  ASSERT_TRUE(make_directories(reports));
  // A space, a two-byte UTF-8 letter and a lone 0xFF that is not valid UTF-8: encoding must go
  // byte by byte, giving %20, %C3%BC and %FF. Passing the name through a text conversion could
  // lose the last one.
  const std::string archive = reports + "/diag \xc3\xbc\xff.zip";
  ASSERT_TRUE(write_file(archive, "zip"));
  struct Case {
    std::string path;
    std::string detail;
  };
  const Case cases[] = {
      {archive, "Archive file copied to the clipboard"},
      {"reports/diag.zip", "Couldn't share archive: reports/diag.zip is not an absolute path"},
      {reports, "Couldn't share archive: " + reports + " is not a file"},
      {reports + "/gone.zip", "Couldn't share archive: " + reports + "/gone.zip: No such file or directory (os error 2)"},
      {archive + std::string("\0/x", 3), "Couldn't share archive: archive path holds a NUL byte"},
  };
  for (const Case& c : cases) {
    // Replays a finished archive, so the dialog is showing the same path that is then shared.
    apply_archive_start(*root.window);
    apply_archive_end(*root.window, DiagnosticArchiveReply{c.path, 0});
    worker_share_archive(root.weak, c.path);
    EXPECT_TRUE(spin_until([&] { return root->archive_detail().toStdString() == c.detail; }))
        << root->archive_detail().toStdString();
  }
  // One call for five cases: the four refusals never reached wl-copy.
  EXPECT_EQ(read_file(dir / "calls").value_or(""), "wl-copy\t--type\ttext/uri-list\n");
  EXPECT_EQ(read_file(dir / "clipboard").value_or(""),
            "file://" + dir.str() + "/Korvo%20Reports/diag%20%C3%BC%FF.zip\r\n");
}

// The dialog's copy of an archive's path finishes only once a new archive has started (wl-copy
// blocks on a clipboard that is a FIFO nobody reads yet): its result is not the new dialog's.
// A copy for the archive shown reaches its line.
TEST_F(DiagnosticsFlows, ACopyResultGoesOnlyToTheDialogThatAskedForIt) {
  TempDir dir;
  const std::string clipboard = dir / "clipboard";
  // Opening a FIFO for writing blocks until something opens it for reading, which holds the copy
  // back for as long as the test needs.
  ASSERT_EQ(mkfifo(clipboard.c_str(), 0600), 0);
  ScopedEnv env;
  env.set("PATH", std::string(KORVO_SOURCE_DIR) + "/tests/fakes:/usr/bin:/bin")
      .set("KORVO_FAKE_CALLS", dir / "calls")
      .set("KORVO_FAKE_CLIPBOARD", clipboard);
  const auto finished = [&](const char* path) {
    apply_archive_start(*root.window);
    apply_archive_end(*root.window, DiagnosticArchiveReply{path, 0});
  };
  finished("/r/first.zip");
  std::thread copy([&] { worker_copy_archive_path(root.weak, "/r/first.zip"); });
  std::string copied;
  // Ends the copy on every way out, including an ASSERT that returns early: destroying a thread
  // that is still joinable would terminate the program. It is declared after the thread and the
  // strings it refers to, so it is destroyed before them.
  struct Unblocked {
    std::thread& copy;
    const std::string& clipboard;
    std::string& copied;
    void finish() {
      // After the explicit call the thread is no longer joinable, so the destructor's call does
      // nothing.
      if (!copy.joinable()) return;
      // The read must come before the join: wl-copy waits for this reader, and joining first would
      // wait forever.
      copied = read_file(clipboard).value_or("");
      copy.join();
    }
    ~Unblocked() { finish(); }
  } unblocked{copy, clipboard, copied};
  // A new archive, made while the copy waits.
  daemon_->script(DaemonSocket::Admin, "CreateDiagnosticArchive", reply::Held{});
  const std::size_t start = daemon_->requests().size();
  ASSERT_TRUE(spawn_create_diagnostic_archive_worker(state, root.weak));
  ASSERT_TRUE(daemon_->wait_for_requests(start + 1));
  ASSERT_TRUE(spin_until([&] { return root->archive_busy(); }));
  // wl-copy writes to the clipboard once it is read; then its result is posted.
  unblocked.finish();
  EXPECT_EQ(copied, "/r/first.zip");
  bool behind = false;
  // The copy thread has been joined, so whatever it posted is queued ahead of this. Once this
  // runs, an empty detail line means the late result was dropped, not that it is still on its way.
  post_to_window(root.weak, [&](LauncherWindow&) { behind = true; });
  ASSERT_TRUE(spin_until([&] { return behind; }));
  EXPECT_EQ(root->archive_detail(), "");
  daemon_->release_held();
  ASSERT_TRUE(spin_until([&] { return !root->archive_busy(); }));
  // Checked again after the new archive's answer, so the old result doesn't turn up when the
  // dialog leaves its busy state either.
  EXPECT_EQ(root->archive_detail(), "");

  // With the variable still set, the copies below would block on the FIFO, and they run on the
  // test's own thread.
  env.unset("KORVO_FAKE_CLIPBOARD");
  finished("/r/second.zip");
  worker_copy_archive_path(root.weak, "/r/first.zip");
  worker_copy_archive_path(root.weak, "/r/second.zip");
  ASSERT_TRUE(spin_until([&] { return !root->archive_detail().isEmpty(); }));
  EXPECT_EQ(root->archive_detail(), "Archive path copied");
}

TEST_F(DiagnosticsFlows, LogsAreAskedForWithoutAFilterAndAFailedLoadKeepsTheText) {
  // Together with the size check below, this shows that one load sends exactly one request.
  const std::size_t start = daemon_->requests().size();
  daemon_->script(DaemonSocket::Admin, "GetLogs",
                  reply::Admin{p::response::Logs{std::vector<p::LogRecord>{
                      {.timestamp_ms = 1000, .source = "s", .message = "m", .tag = "t"}}}});
  worker_load_logs(state, root.weak);
  // Fields left out of the record show their defaults: pid and tid 0 and level I. The timestamp of
  // 1000 ms reads as one second past midnight.
  ASSERT_TRUE(spin_until([&] { return root->logs_text() == "00:00:01.000     0     0 I t: m\n"; }))
      << root->logs_text().toStdString();
  const auto requests = daemon_->requests();
  ASSERT_EQ(requests.size(), start + 1);
  EXPECT_NE(requests.back().body.find(R"("GetLogs":{"source_filter":null,"max_count":500})"), std::string::npos) << requests.back().body;

  daemon_->script(DaemonSocket::Admin, "GetLogs", reply::Admin{p::response::Error{"busy"}});
  worker_load_logs(state, root.weak);
  testing::one_turn();  // for what it posted
  EXPECT_EQ(root->logs_text(), "00:00:01.000     0     0 I t: m\n");
  // The failed load also leaves no status message behind.
  EXPECT_EQ(state->status_message.read(), std::nullopt);
}

}  // namespace
}  // namespace korvo::launcher
