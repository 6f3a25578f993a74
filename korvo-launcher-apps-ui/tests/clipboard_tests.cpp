#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "clipboard.hpp"
#include "korvo/support/file.hpp"
#include "korvo/testing/scratch.hpp"

namespace korvo::launcher {
namespace {

using testing::ScopedEnv;
using testing::TempDir;

struct FakeWlCopy {
  TempDir dir;
  ScopedEnv env;
  // The two variables that alter the fake's behaviour are removed, so a value inherited from
  // outside cannot change a test.
  FakeWlCopy() {
    env.set("PATH", std::string(KORVO_SOURCE_DIR) + "/tests/fakes:/usr/bin:/bin")
        .set("KORVO_FAKE_CALLS", dir / "calls")
        .set("KORVO_FAKE_CLIPBOARD", dir / "clipboard")
        .set("KORVO_FAKE_WL_COPY_PID", dir / "pid")
        .unset("KORVO_FAKE_WL_COPY_STATUS")
        .unset("KORVO_FAKE_WL_COPY_READ");
  }
};

// Each window system's program, as it is called and as its failures read.
struct Program {
  ClipboardProgram program;
  std::string name;
  std::string call;  // as the fake records it
};
const Program programs[] = {{ClipboardProgram::wl_copy, "wl-copy", "wl-copy\n"},
                            {ClipboardProgram::xclip, "xclip", "xclip\t-selection\tclipboard\n"}};

TEST(Clipboard, TheTextReachesTheProgramsInputWhole) {
  // The text holds quotes, line breaks and a non-ASCII letter, and with 300000 dots it exceeds the
  // usual 64 KiB pipe buffer, so it cannot be handed over in a single buffered write.
  const std::string text = "{\n  \"name\": \"Ra\u00e7ing\"\n}" + std::string(300000, '.');
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    FakeWlCopy fake;
    ASSERT_TRUE(copy_text_to_clipboard(text, p.program));
    EXPECT_EQ(read_file(fake.dir / "clipboard").value_or("?"), text);
    EXPECT_EQ(read_file(fake.dir / "calls").value_or("?"), p.call);
    // An empty text is still a copy: it must replace the earlier content.
    ASSERT_TRUE(copy_text_to_clipboard("", p.program));
    EXPECT_EQ(read_file(fake.dir / "clipboard").value_or("?"), "");
  }
}

TEST(Clipboard, FailuresAreWordedForTheUser) {
  for (const Program& p : programs) {
    SCOPED_TRACE(p.name);
    FakeWlCopy fake;
    fake.env.set("KORVO_FAKE_WL_COPY_STATUS", "3");
    EXPECT_EQ(copy_text_to_clipboard("x", p.program).error(), p.name + " exited with exit status: 3");

    // PATH now names only the scratch folder, which holds no such program, so the start itself
    // fails.
    fake.env.set("PATH", fake.dir.str());
    EXPECT_EQ(copy_text_to_clipboard("x", p.program).error(),
              "failed to start " + p.name + ": No such file or directory (os error 2)");
  }
}

// A program that leaves without reading: the write fails, the process survives it, and the
// child is reaped all the same.
TEST(Clipboard, AChildThatStopsReadingIsStillReaped) {
  FakeWlCopy fake;
  fake.env.set("KORVO_FAKE_WL_COPY_READ", "0");
  // One MiB is more than the pipe holds, so the write is still under way when the reader goes.
  auto copied = copy_text_to_clipboard(std::string(1 << 20, 'x'), ClipboardProgram::wl_copy);
  ASSERT_FALSE(copied);
  EXPECT_EQ(copied.error(), "failed to write to wl-copy: Broken pipe (os error 32)");
  auto pid_text = read_file(fake.dir / "pid");
  ASSERT_TRUE(pid_text);
  const pid_t pid = std::stoi(*pid_text);
  // Signal 0 only asks whether the process exists. An unreaped child would still be found, so
  // ESRCH proves that it was waited for.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

}  // namespace
}  // namespace korvo::launcher
