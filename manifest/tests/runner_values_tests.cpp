// The runner's value helpers: live stack processes (against real children in a temporary
// root), extension version numbers and the daemon's graphics-backend argument.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "korvo/manifest/runner_values.hpp"
#include "korvo/testing/scratch.hpp"

// POSIX leaves the declaration of this variable to the program. It is passed on below so that the
// children get the same environment as the test.
extern char** environ;

namespace korvo::manifest {
namespace {

namespace fs = std::filesystem;
using korvo::testing::TempDir;

// A child running `program` until the test ends.
class Child {
 public:
  // The argument "60" lets `sleep` run for a minute at most, even if it were never ended. The list
  // must finish with a null pointer, and the casts are there because `posix_spawn` takes pointers
  // to non-const characters.
  explicit Child(const std::string& program) {
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("60"), nullptr};
    if (::posix_spawn(&pid_, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  // A copy would hold the same pid, and both objects would then kill and wait for it.
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() { end(); }
  void end() {
    // The guard matters because `kill` gives special meaning to such values: 0 signals the
    // caller's whole process group, and -1 every process it may signal.
    if (pid_ <= 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    // Makes a second call harmless: a test may end a child early, and the destructor calls `end()`
    // again. Once waited for, the pid may belong to another process. Waiting also removes the
    // ended child from `/proc`.
    pid_ = -1;
  }
  std::uint32_t pid() const { return static_cast<std::uint32_t>(pid_); }

 private:
  pid_t pid_ = -1;
};

// Reads the value afresh from `/proc` to compare with what a record holds. The process must still
// exist, since `value()` throws if the text cannot be parsed.
std::uint64_t start_time_of(std::uint32_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::stringstream text;
  text << in.rdbuf();
  return parse_proc_stat(text.str()).value().start_time;
}

// A bundle root holding its own copy of a program that just sleeps.
struct Bundle {
  // Must stay the first member, as the paths below are built from it. In the tests the bundle is
  // declared before its children, so they are ended before the bundle is destroyed.
  TempDir tmp;
  std::string root = tmp.str() + "/b";
  std::string program = root + "/bin/x";
  // "/b2" begins with the same letters as the root "/b" but is another directory, which a plain
  // comparison of text prefixes would get wrong.
  std::string sibling = tmp.str() + "/b2/bin/x";
  Bundle() {
    for (const std::string& p : {program, sibling}) {
      fs::create_directories(fs::path(p).parent_path());
      fs::copy_file("/bin/sleep", p);
    }
  }
};

std::vector<std::uint32_t> pids_of(const std::vector<ProcessRecord>& records) {
  std::vector<std::uint32_t> out;
  for (const ProcessRecord& r : records) out.push_back(static_cast<std::uint32_t>(r.pid));
  return out;
}

TEST(LiveProcesses, KeepsTheLiveOnesRunningInsideTheRoot) {
  Bundle b;
  // Two children run inside the root; the others run the system's `sleep`, run in the neighbouring
  // directory, or have ended by the time of the call.
  Child a(b.program), c(b.program), outside("/bin/sleep"), beside(b.sibling), ended(b.program);
  ASSERT_GT(a.pid(), 0u);
  // The pid has to be taken now, because `end()` resets it to -1.
  std::uint32_t ended_pid = ended.pid();
  ended.end();

  // The pids are given out of order, and the last is far above any that Linux hands out, so it
  // names no process. Pids without a live process are left out and do not make the call fail.
  auto records = collect_live_processes_within(
      {c.pid(), outside.pid(), a.pid(), beside.pid(), ended_pid, 0x7FFFFFF0u}, b.root);
  std::vector<std::uint32_t> expected = {a.pid(), c.pid()};
  // The result is expected in ascending order of pid, not in the order asked for.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(pids_of(records), expected);
  for (const ProcessRecord& r : records) {
    EXPECT_EQ(r.executable, b.program);
    EXPECT_EQ(r.start_time, start_time_of(static_cast<std::uint32_t>(r.pid)));
  }

  // A root written with separators to spare, or reached through a link, is the same root.
  const std::string link = b.tmp.str() + "/link";
  fs::create_directory_symlink(b.root, link);
  // The three spellings add separators at the end, go through the link, and go through the link
  // with a "." component.
  for (const std::string& root : {b.root + "//", link, link + "/./"}) {
    EXPECT_EQ(pids_of(collect_live_processes_within({a.pid(), beside.pid()}, root)),
              std::vector<std::uint32_t>{a.pid()})
        << root;
  }
  EXPECT_TRUE(collect_live_processes_within({}, b.root).empty());
}

TEST(LiveProcesses, AProgramRemovedWhileRunningStillCounts) {
  Bundle b;
  Child a(b.program);
  ASSERT_GT(a.pid(), 0u);
  // Linux lets a running program's file be removed; the process lives on, and its link in `/proc`
  // then ends in " (deleted)". The next check makes sure the raw record really carries that mark
  // before the collected one is expected without it.
  fs::remove(b.program);
  ASSERT_TRUE(read_live_process_record(a.pid()).value().executable.ends_with(" (deleted)"));
  auto records = collect_live_processes_within({a.pid()}, b.root);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].executable, b.program);
}

TEST(LiveProcesses, ContainmentComparesComponents) {
  EXPECT_TRUE(process_executable_within("/opt/absent-b/bin/x", "/opt/absent-b"));
  EXPECT_TRUE(process_executable_within("/opt/absent-b", "/opt/absent-b/"));
  EXPECT_TRUE(process_executable_within("/opt//absent-b/./bin", "/opt/absent-b"));
  // The component "absent-b2" is not "absent-b", although the text of the root is a prefix of the
  // path. The root itself counts as inside, while an empty path does not.
  EXPECT_FALSE(process_executable_within("/opt/absent-b2/x", "/opt/absent-b"));
  EXPECT_FALSE(process_executable_within("", "/opt/absent-b"));
  // Only one mark is removed per call, since the file's own name may end in the same text.
  EXPECT_EQ(strip_deleted_suffix("/a (deleted) (deleted)"), "/a (deleted)");
  EXPECT_EQ(strip_deleted_suffix(" (deleted)"), "");
  EXPECT_EQ(strip_deleted_suffix("/a (Deleted)"), "/a (Deleted)");
}

TEST(LiveProcesses, StatTextIsReadAfterTheLastParenthesis) {
  // The start time is the 20th field after the closing parenthesis, so adding one number to these
  // 19 completes the text.
  std::string tail19 = " S 7 1 1 0 -1 0 0 0 0 0 0 0 0 0 20 0 1 0";  // 19 fields: no start time yet
  struct Case {
    std::string text;
    std::string outcome;
  };
  // A command name may itself hold spaces and parentheses, so the fields are counted from the last
  // ")": "(a) b) c)" still gives parent 7 and start 4242. `substr(4)` cuts off " S 7" to put in a
  // parent pid one above the 32-bit limit. The start time has 64 bits, and 18446744073709551616 is
  // one too many for it.
  const Case cases[] = {
      {"12 (a) b) c)" + tail19 + " 4242 99", "7 4242"},
      {"12 (x)" + tail19 + " +4242", "7 4242"},
      {"12 (x)" + tail19, "process stat has no start time"},
      {"12 (x) S", "process stat has no parent pid"},
      {"12 x S 7", "process stat has no command terminator"},
      {"12 (x) S p", "invalid parent pid: invalid digit found in string"},
      {"12 (x) S 4294967296" + tail19.substr(4) + " 1", "invalid parent pid: number too large to fit in target type"},
      {"12 (x)" + tail19 + " 18446744073709551616", "invalid start time: number too large to fit in target type"},
  };
  for (const Case& c : cases) {
    auto stat = parse_proc_stat(c.text);
    EXPECT_EQ(stat ? std::to_string(stat->parent_pid) + " " + std::to_string(stat->start_time) : stat.error().text,
              c.outcome)
        << c.text;
  }
}

TEST(RunnerValues, VersionTextsGiveNumbersOrNothing) {
  using V = std::vector<std::uint64_t>;
  EXPECT_EQ(extension_version_numbers("1.2.3"), (V{1, 2, 3}));
  // Leading zeros and a plus sign do not change a number, so "01.002" and "+1.+2" both give 1 and
  // 2.
  EXPECT_EQ(extension_version_numbers("01.002"), (V{1, 2}));
  EXPECT_EQ(extension_version_numbers("+1.+2"), (V{1, 2}));
  EXPECT_EQ(extension_version_numbers("18446744073709551615"), (V{18446744073709551615u}));
  // A single bad part refuses the whole text: an empty part, a sign without digits, a minus, a
  // space, a letter or a number one above the 64-bit limit. The last text ends in a superscript
  // two, which is not an ASCII digit.
  for (const char* bad : {"", "1..2", ".1", "1.", "1.2-beta", "v1.2", " 1.2", "1.2 ", "-1", "1.+", "+",
                          "18446744073709551616", "1.\xC2\xB2"}) {
    EXPECT_FALSE(extension_version_numbers(bad).has_value()) << bad;
  }
}

TEST(RunnerValues, ReplacingEqualTextsAndTheGraphicsBackend) {
  using L = std::vector<std::string>;
  // Elements are compared whole and by case, so "Host" and "--x=host" stay, and each equal element
  // is replaced, not just the first.
  EXPECT_EQ(text_list_replace_equal({"a", "host", "Host", "host", "--x=host"}, "host", "sw"),
            (L{"a", "sw", "Host", "sw", "--x=host"}));
  EXPECT_EQ(text_list_replace_equal({}, "a", "b"), L{});
  EXPECT_EQ(text_list_replace_equal({"a", "", "a"}, "a", ""), (L{"", "", ""}));
  // An empty search text matches only an empty element, not a place inside the others.
  EXPECT_EQ(text_list_replace_equal({"a", "", "b"}, "", "x"), (L{"a", "x", "b"}));

  // Only the value given to --graphics-backend changes, not other arguments with its text.
  const L args = {"--renderer", "host", "--graphics-backend", "host", "--label", "host", "--graphics-backend"};
  // The flag at the end has no value after it and is kept as it is; nothing is added or read past
  // the list.
  EXPECT_EQ(daemon_args_with_graphics_backend(args, "host", "swiftshader"),
            (L{"--renderer", "host", "--graphics-backend", "swiftshader", "--label", "host", "--graphics-backend"}));
  EXPECT_EQ(daemon_args_with_graphics_backend(args, "host", "host"), args);
  // The value is replaced only if it equals the old backend, so "other" stays. The form joined by
  // "=" in the next check is a single argument and is not changed either.
  EXPECT_EQ(daemon_args_with_graphics_backend({"--graphics-backend", "other"}, "host", "sw"),
            (L{"--graphics-backend", "other"}));
  EXPECT_EQ(daemon_args_with_graphics_backend({"--graphics-backend=host"}, "host", "sw"),
            (L{"--graphics-backend=host"}));
}

}  // namespace
}  // namespace korvo::manifest
