/*
 * Tests the registry of started processes and what is built on it: finding the stack's processes,
 * and working out which release owns a running daemon. A record joins a pid with its start time
 * and executable, and the cases alter one of these at a time to show when a process may be
 * signalled. They use programs staged under a temporary bundle root, record them, then read, clear
 * or search the registry. Damaged files, special files and two writers at once are covered too.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fmt/format.h>

#include "korvo/testing/case_time.hpp"
#include "process_registry/registry.hpp"
#include "process_registry/stack_processes.hpp"
#include "test_support.hpp"

namespace korvo::runner {
namespace {

using namespace testing;

// Other readers may depend on the exact bytes, so indentation and escapes are pinned, as is the
// absence of a line end after the closing bracket.
TEST(ProcessRegistry, LayoutIsByteExact) {
  EXPECT_EQ(format_process_registry({}), "[]");
  EXPECT_EQ(format_process_registry({{4242, 1234567, "/opt/bundle/bin/korvo-launcher-daemon"}}),
            "[\n"
            "  {\n"
            "    \"pid\": 4242,\n"
            "    \"start_time\": 1234567,\n"
            "    \"executable\": \"/opt/bundle/bin/korvo-launcher-daemon\"\n"
            "  }\n"
            "]");
  EXPECT_EQ(format_process_registry({{-1, 0, "a\"b\\c\n\t\x01\x1f/é"}, {7, 18446744073709551615u, "x"}}),
            "[\n"
            "  {\n"
            "    \"pid\": -1,\n"
            "    \"start_time\": 0,\n"
            "    \"executable\": \"a\\\"b\\\\c\\n\\t\\u0001\\u001f/é\"\n"
            "  },\n"
            "  {\n"
            "    \"pid\": 7,\n"
            "    \"start_time\": 18446744073709551615,\n"
            "    \"executable\": \"x\"\n"
            "  }\n"
            "]");
}

TEST(ProcessRegistry, WriteThenReadAndTheReadingRules) {
  TempDir dir;
  std::string path = dir / "run/nested/runner-processes.json";
  // The second path ends like a deleted executable in /proc; the registry has to store and return
  // it as plain text, without trimming it.
  std::vector<ProcessRecord> records = {{1, 2, "/a"}, {3, 4, "/b (deleted)"}};
  ASSERT_TRUE(write_process_registry(path, records));  // creates the directory
  EXPECT_EQ(read_process_registry(path), records);
  EXPECT_EQ(read_process_registry(dir / "missing.json"), std::vector<ProcessRecord>{});

  // The byte 0xff cannot occur in UTF-8, and the file must be valid UTF-8 to be read again, so the
  // write is refused.
  auto bad_utf8 = write_process_registry(path, {{1, 2, "/a\xff"}});
  ASSERT_FALSE(bad_utf8);
  EXPECT_EQ(bad_utf8.error().text, "serialize process registry: path contains invalid UTF-8 characters");
  EXPECT_EQ(read_process_registry(path), records);  // the failed write left the file alone

  struct Case {
    std::string_view text;
    std::string_view outcome;  // "" for a list of one record {5, 6, "/x"}
  };
  // Fields may come in any order, unknown ones are skipped, and a record may also be an array in
  // field order. Columns count from 1: in the third row the closing brace, where the missing field
  // is noticed, is character 25, and in the fourth the repeated "pid" ends at 15. The number
  // 2147483648 is one more than a signed 32-bit pid can hold.
  const Case cases[] = {
      {R"( [ {"executable":"/x","other":[1,{}],"start_time":6,"pid":5} ] )", ""},
      {R"([[5, 6, "/x"]])", ""},
      {R"([{"pid":5,"start_time":6}])", "missing field `executable` at line 1 column 25"},
      {R"([{"pid":5,"pid":5,"start_time":6,"executable":"/x"}])", "duplicate field `pid` at line 1 column 15"},
      {R"([{"pid":2147483648,"start_time":6,"executable":"/x"}])", "invalid value: integer `2147483648`, expected i32"},
      {R"([5])", "invalid type: integer `5`, expected struct ProcessRecord"},
      {R"([] x)", "trailing characters at line 1 column 4"},
  };
  for (const Case& c : cases) {
    write_text(path, c.text);
    auto read = read_process_registry(path);
    if (c.outcome.empty()) {
      EXPECT_EQ(read, (std::vector<ProcessRecord>{{5, 6, "/x"}})) << c.text;
    } else {
      ASSERT_FALSE(read) << c.text;
      // Only the start is compared, since some rows leave out the position that follows.
      EXPECT_TRUE(read.error().text.starts_with("parse process registry " + path + ": " + std::string(c.outcome)))
          << read.error().text;
    }
  }
  write_text(path, "[]\xff");
  // The text begins as a valid empty list, yet the error says "read" and not "parse": the encoding
  // is checked before the JSON is looked at.
  EXPECT_EQ(read_process_registry(path).error().text,
            "read process registry " + path + ": stream did not contain valid UTF-8");
}

// A bundle root with one staged program that just waits. The members build on one another in this
// order. The registry path is only a name at first, so a missing file is the normal starting
// state.
struct Bundle {
  TempDir dir;
  std::string root = dir / "bundle";
  std::string registry = dir / "bundle/run/runner-processes.json";
  std::string sleep = stage_program(root, "/bin/sleep", "sleep");
};

TEST(ProcessRegistry, RecordsLiveProcessesInsideTheRootOnly) {
  Bundle b;
  ChildProcess first = start({b.sleep, "30"});
  ChildProcess second = start({b.sleep, "30"});
  ChildProcess outside = start({"/bin/sleep", "30"});
  // The runner's functions take an unsigned pid, while ChildProcess returns the signed type of the
  // system.
  auto pid = [](const ChildProcess& c) { return static_cast<std::uint32_t>(c.pid()); };

  ASSERT_TRUE(record_process(b.registry, pid(first), b.root));
  ASSERT_TRUE(record_process(b.registry, pid(second), b.root));
  ASSERT_TRUE(record_process(b.registry, pid(first), b.root));  // again: replaced, now last
  auto records = read_process_registry(b.registry);
  ASSERT_TRUE(records);
  ASSERT_EQ(records->size(), 2u);
  EXPECT_EQ((*records)[0].pid, second.pid());
  EXPECT_EQ((*records)[1].pid, first.pid());
  EXPECT_EQ((*records)[1].executable, b.sleep);
  EXPECT_TRUE(process_record_is_live_within((*records)[1], b.root));

  auto refused = record_process(b.registry, pid(outside), b.root);
  ASSERT_FALSE(refused);
  // The process was started as /bin/sleep but is reported as /usr/bin/sleep: the kernel gives the
  // resolved path, and this expects a system where /bin is a link to /usr/bin.
  EXPECT_EQ(refused.error().text,
            fmt::format("refusing to record pid {}: executable /usr/bin/sleep is outside {}", outside.pid(), b.root));
  // The refusal leaves the two earlier records in place.
  EXPECT_EQ(read_process_registry(b.registry)->size(), 2u);
}

// A pid can be given to a new process, so the start time and executable must match as well before
// a signal is sent. The case changes one of them at a time and ends with the untouched record,
// which must work.
TEST(ProcessRegistry, TamperedStartTimeIsNotLiveAndIsNeverSignalled) {
  Bundle b;
  ChildProcess child = start({b.sleep, "30"});
  ASSERT_TRUE(record_process(b.registry, static_cast<std::uint32_t>(child.pid()), b.root));
  ProcessRecord record = read_process_registry(b.registry)->front();

  ProcessRecord reused = record;
  reused.start_time += 1;  // what a different process under the same pid looks like
  ASSERT_TRUE(write_process_registry(b.registry, {reused}));
  EXPECT_FALSE(process_record_is_live(reused));
  EXPECT_FALSE(signal_recorded_process(reused, b.root, SIGTERM));
  // A stale record is no error for the search; it just yields no process.
  EXPECT_EQ(find_stack_processes(b.registry, b.root), std::vector<ProcessRecord>{});
  ProcessRecord other_program = record;
  other_program.executable = b.root + "/bin/other";
  EXPECT_FALSE(process_record_is_live(other_program));
  // The record itself is right here, but the process lies outside the given root, and that alone
  // must prevent the signal.
  EXPECT_FALSE(signal_recorded_process(record, b.dir / "elsewhere", SIGTERM));
  EXPECT_EQ(::kill(child.pid(), 0), 0) << "the process must still run";

  ProcessRecord with_slashes = record;
  with_slashes.executable = b.root + "//bin/sleep/";  // compared by components
  EXPECT_TRUE(process_record_is_live(with_slashes));
  EXPECT_TRUE(signal_recorded_process(record, b.root, SIGTERM));
  auto status = child.wait();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status) && WTERMSIG(*status) == SIGTERM);
  // The child has been reaped by the wait above, so its pid is gone from /proc and the same record
  // no longer describes a live process.
  EXPECT_FALSE(process_record_is_live(record));
}

TEST(ProcessRegistry, ReplacedExecutableStaysLive) {
  Bundle b;
  ChildProcess child = start({b.sleep, "30"});
  ASSERT_TRUE(record_process(b.registry, static_cast<std::uint32_t>(child.pid()), b.root));
  ProcessRecord record = read_process_registry(b.registry)->front();
  fs::remove(b.sleep);  // the kernel now reports "<path> (deleted)"
  // The record still holds the plain path, so the comparison has to look past the suffix.
  // Otherwise a running process would be lost from the registry's view as soon as an update
  // replaced its file.
  EXPECT_TRUE(process_record_is_live(record));
}

TEST(ProcessRegistry, TwoRunnersRecordingAtOnceLoseNothing) {
  Bundle b;
  std::vector<ChildProcess> children;
  // Started before the forks, so both writers know all 24 pids and the parent remains the one that
  // reaps them.
  for (int i = 0; i < 24; ++i) children.push_back(start({b.sleep, "30"}));
  std::vector<pid_t> writers;
  for (int half = 0; half < 2; ++half) {
    pid_t writer = ::fork();
    ASSERT_GE(writer, 0);
    // The forked writer must not run on into the rest of the test. It reports through its exit
    // status and leaves by _exit, which skips GoogleTest's own exit work and the destructors of
    // objects copied from the parent.
    if (writer == 0) {
      bool ok = true;
      // One writer takes the even positions and the other the odd ones, 12 each, so each record in
      // the result has exactly one writer.
      for (std::size_t i = half; i < children.size(); i += 2) {
        // The call stands before "&& ok" so that it still runs after an earlier failure; the other
        // way round, one error would skip the remaining records.
        ok = record_process(b.registry, static_cast<std::uint32_t>(children[i].pid()), b.root).has_value() && ok;
      }
      for (ChildProcess& c : children) c.release();  // the parent owns them
      ::_exit(ok ? 0 : 1);
    }
    writers.push_back(writer);
  }
  for (pid_t writer : writers) {
    // The raw pid is wrapped so that the wait has an end; two writers blocking each other then
    // fail the case instead of hanging it.
    auto status = ChildProcess(writer, korvo::testing::wait_end(kChildBound)).wait();
    ASSERT_TRUE(status) << status.error().text;
    EXPECT_EQ(wait_status_text(*status), "exit status: 0");
  }
  auto records = read_process_registry(b.registry);
  ASSERT_TRUE(records) << records.error().text;
  // If both writers read the same list and each wrote back its own version, one record would be
  // lost and the count would be below 24.
  EXPECT_EQ(records->size(), children.size());
  // This file would appear if one writer had read a registry half written by the other and set it
  // aside as damaged.
  EXPECT_FALSE(fs::exists(b.registry + ".corrupt"));
}

TEST(ProcessRegistry, CorruptFileIsKeptAsideByRecordAndReportedByClear) {
  Bundle b;
  ChildProcess child = start({b.sleep, "30"});
  write_text(b.registry, "[{\"pid\": 1,");
  // Clearing goes first, because it must leave the damaged file where it is. Recording afterwards
  // moves that same text aside, as the second half checks.
  auto cleared = clear_process_registry(b.registry, b.root);
  ASSERT_FALSE(cleared);
  EXPECT_TRUE(cleared.error().text.starts_with("parse process registry " + b.registry + ": "));
  EXPECT_EQ(read_text(b.registry), "[{\"pid\": 1,");  // not overwritten

  ASSERT_TRUE(record_process(b.registry, static_cast<std::uint32_t>(child.pid()), b.root));
  EXPECT_EQ(read_text(b.registry + ".corrupt"), "[{\"pid\": 1,");
  // The new registry holds just the new record; nothing is salvaged from the damaged text.
  EXPECT_EQ(read_process_registry(b.registry)->size(), 1u);
}

// A registry that is a FIFO, a link to a device or far too long is refused unread, and a start
// sets it aside and records into a fresh one. In a process of its own, so a read that blocks or
// fills the memory fails the test instead of hanging or ending it.
TEST(ProcessRegistry, WhatIsNoSmallRegularFileIsRefusedUnreadAndSetAside) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;
    std::string error;  // after "read process registry {path}: {path} "
  };
  // The overlong file would be a valid empty list if it were read: a bracket, 1048576 blanks and a
  // bracket make 1048578 bytes, two over the limit. It is the size that is refused, not the
  // content.
  const Case cases[] = {
      {"FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }, "is not a regular file"},
      {"/dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }, "is not a regular file"},
      {"too long", [](const std::string& path) { write_text(path, "[" + std::string(kRegistryMaxBytes, ' ') + "]"); },
       "is larger than 1048576 bytes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bundle b;
    // Neither mkfifo nor a symbolic link creates missing parents, so the directory must be there
    // before the case makes its entry.
    fs::create_directories(b.dir / "bundle/run");
    c.make(b.registry);
    // Started outside the separate process, so this test keeps ownership and the child is still
    // running when the record is made.
    ChildProcess child = start({b.sleep, "30"});
    const std::string expected = "read process registry " + b.registry + ": " + b.registry + " " + c.error;
    std::string outcome = in_own_process(b.dir / "stderr", [&] {
      auto read = read_process_registry(b.registry);
      // Recording is tried only after the read was refused with the exact text, so exit status 0
      // stands for both steps having worked.
      return !read && read.error().text == expected &&
             record_process(b.registry, static_cast<std::uint32_t>(child.pid()), b.root).has_value();
    });
    EXPECT_EQ(outcome, "exit status: 0") << read_text(b.dir / "stderr");
    // symlink_status looks at the entry itself and does not follow it, which matters for the row
    // that uses a link.
    EXPECT_TRUE(fs::exists(fs::symlink_status(b.registry + ".corrupt")));
    auto records = read_process_registry(b.registry);
    ASSERT_TRUE(records) << records.error().text;
    EXPECT_EQ(records->size(), 1u);
  }
}

TEST(ProcessRegistry, ClearKeepsOnlyLiveRecordsOfOtherRoots) {
  // Two roots share one registry here, the one that belongs to a; the second bundle only supplies
  // a process from elsewhere.
  Bundle a, other;
  ChildProcess a_live = start({a.sleep, "30"});
  ChildProcess b_live = start({other.sleep, "30"});
  ProcessRecord a_record = *manifest::read_live_process_record(static_cast<std::uint32_t>(a_live.pid()));
  ProcessRecord b_record = *manifest::read_live_process_record(static_cast<std::uint32_t>(b_live.pid()));
  // Same pid and program as the live record, but a start time 5 higher, so it describes a process
  // that does not exist.
  ProcessRecord b_gone = {b_record.pid, b_record.start_time + 5, b_record.executable};

  EXPECT_TRUE(clear_process_registry(a.registry, a.root));  // no file: nothing to do
  ASSERT_TRUE(write_process_registry(a.registry, {a_record, b_gone, b_record}));
  ASSERT_TRUE(clear_process_registry(a.registry, a.root));
  // The first record goes because it lies in the cleared root, the second because it is not live,
  // and the third stays as it meets neither condition.
  EXPECT_EQ(read_process_registry(a.registry), std::vector<ProcessRecord>{b_record});
  ASSERT_TRUE(clear_process_registry(a.registry, other.root));
  // The last record belonged to the root just cleared. A registry left without records is deleted
  // and not written as an empty list.
  EXPECT_FALSE(fs::exists(a.registry));
}

TEST(StackProcesses, DescendantsInsideTheRootAreFoundThroughOutsiders) {
  Bundle b;
  std::string sh = stage_program(b.root, "/bin/sh", "sh");
  // The recorded shell starts a bundle program, and a system shell that starts another one.
  ChildProcess tree = start({sh, "-c", fmt::format("{0} 30 & /bin/sh -c '{0} 31 & wait' & wait", b.sleep)});
  // Only the outer shell is recorded; the other processes have to be found through their parents.
  // The wait commands keep both shells alive, so the chain from the recorded process down to the
  // inner program stays intact.
  ASSERT_TRUE(record_process(b.registry, static_cast<std::uint32_t>(tree.pid()), b.root));
  std::vector<ProcessRecord> found;
  // Polled because the shells need time to start their children. The three are the recorded shell
  // and the two sleeping programs; the system shell between them is followed but not returned, as
  // it lies outside the root.
  ASSERT_TRUE(eventually([&] {
    found = find_stack_processes(b.registry, b.root).value_or(std::vector<ProcessRecord>{});
    return found.size() == 3;
  })) << found.size();
  EXPECT_EQ(found[0].pid, tree.pid());
  // The recorded process comes first, and the descendants follow by ascending pid.
  EXPECT_LT(found[1].pid, found[2].pid);
  for (const ProcessRecord& r : found) EXPECT_TRUE(r.executable == sh || r.executable == b.sleep) << r.executable;

  EXPECT_EQ(find_stack_processes(b.dir / "none.json", b.root), std::vector<ProcessRecord>{});
  // No ChildProcess in this case holds the pids of the descendants, so they are ended by hand.
  for (const ProcessRecord& r : found) ::kill(r.pid, SIGKILL);
}

TEST(StackProcesses, PidTextsAndDeploymentRoots) {
  // Surrounding blanks and a plus sign are accepted, a minus sign is not. The last value,
  // 4294967296, is 2 to the power of 32 and so one too large for an unsigned 32-bit number.
  EXPECT_EQ(parse_pid_text(" 1234\n"), 1234u);
  EXPECT_EQ(parse_pid_text("+17"), 17u);
  EXPECT_EQ(parse_pid_text("-1").error(), "invalid digit found in string");
  EXPECT_EQ(parse_pid_text("").error(), "cannot parse integer from empty string");
  EXPECT_EQ(parse_pid_text("4294967296").error(), "number too large to fit in target type");

  std::string commit(64, 'a');
  // One capital letter among the 64 digits shows that the commit directory is recognised in either
  // case.
  commit[3] = 'F';
  std::string root = "/var/lib/flatpak/app/org.korvo.App/x86_64/stable/" + commit + "/files/lib/korvo";
  // The path is cut before the commit directory, so two deployments of the same app, architecture
  // and branch give the same root.
  EXPECT_EQ(flatpak_normalize_deployment_root(root, "org.korvo.App"), "/var/lib/flatpak/app/org.korvo.App/x86_64/stable");
  // Dropping one character leaves 63 digits, which is no longer taken for a commit.
  std::string short_commit = "/var/lib/flatpak/app/org.korvo.App/x86_64/stable/" + commit.substr(1) + "/files/lib/korvo";
  std::string beta = "/var/lib/flatpak/app/org.korvo.App/x86_64/beta/" + commit + "/files/lib/korvo";
  // Each of these must come back unchanged: another app's id, no id at all, a commit one digit
  // short, the beta branch, and a relative path.
  for (const auto& [path, id] : std::vector<std::pair<std::string, std::optional<std::string_view>>>{
           {root, "org.korvo.Other"}, {root, std::nullopt}, {short_commit, "org.korvo.App"}, {beta, "org.korvo.App"},
           {"lib/korvo", "org.korvo.App"}}) {
    EXPECT_EQ(flatpak_normalize_deployment_root(path, id), path);
  }
}

TEST(StackProcesses, ReplacedReleaseAndInstanceOwner) {
  TempDir dir;
  // Two releases side by side under one parent. The second gets a directory but no program, since
  // it plays the release that asks.
  std::string rel1 = dir / "srv/rel-1", rel2 = dir / "srv/rel-2";
  fs::create_directories(rel2);
  std::string daemon = stage_program(rel1, "/bin/sleep", "korvo-launcher-daemon");
  // The right program name in the wrong directory: libexec instead of bin, so that a match by name
  // alone would be caught.
  std::string libexec = dir / "srv/rel-3/libexec/korvo-launcher-daemon";
  fs::create_directories(fs::path(libexec).parent_path());
  fs::copy_file("/bin/sleep", libexec);
  ChildProcess running = start({daemon, "30"});
  ChildProcess wrong_place = start({libexec, "30"});
  std::string run = dir / "run", run3 = dir / "run3";
  // The blank and the line end around the pid must be accepted when the file is read.
  write_text(run + "/launcher-daemon.pid", fmt::format(" {}\n", running.pid()));
  write_text(run3 + "/launcher-daemon.pid", fmt::format("{}", wrong_place.pid()));

  // The pid file leads to the running process and its executable leads to rel-1, which is not the
  // asking rel-2 but lies beside it, so rel-1 is the replaced release.
  EXPECT_EQ(find_replaced_release_daemon(run, rel2), rel1);
  EXPECT_EQ(find_replaced_release_daemon(run, rel1), std::nullopt);  // its own daemon
  fs::create_directories(dir / "other/rel-2");
  // The name rel-2 is the same but the parent directory differs, so the running daemon does not
  // count as an earlier release of this one.
  EXPECT_EQ(find_replaced_release_daemon(run, dir / "other/rel-2"), std::nullopt);
  EXPECT_EQ(find_replaced_release_daemon(run3, rel2), std::nullopt);
  EXPECT_EQ(find_replaced_release_daemon(dir / "nowhere", rel2), std::nullopt);

  // The socket itself is not created here; its path only serves to find the directory in which the
  // daemon's pid file lies.
  EXPECT_TRUE(flatpak_check_instance_owner(run + "/launcher-bootstrap.sock", rel1, std::nullopt));
  auto foreign = flatpak_check_instance_owner(run + "/launcher-bootstrap.sock", rel2, std::nullopt);
  ASSERT_FALSE(foreign);
  EXPECT_EQ(foreign.error().text, fmt::format("another Flatpak branch owns the running Korvo instance: daemon={} "
                                              "requested_root={}; stop the active branch first",
                                              daemon, rel2));
  // The same damaged pid file has two results: the search for a replaced release treats it as no
  // daemon, while the ownership check reports it as an error.
  write_text(run + "/launcher-daemon.pid", "abc");
  EXPECT_EQ(find_replaced_release_daemon(run, rel2), std::nullopt);
  EXPECT_EQ(flatpak_check_instance_owner(run + "/launcher-bootstrap.sock", rel1, std::nullopt).error().text,
            fmt::format("parse active Flatpak daemon pid {}/launcher-daemon.pid: invalid digit found in string", run));
  // The path "/" has no directory above it, so there is no place to look for a pid file.
  EXPECT_EQ(flatpak_check_instance_owner("/", rel1, std::nullopt).error().text,
            "Flatpak control socket has no runtime directory");
}

}  // namespace
}  // namespace korvo::runner
