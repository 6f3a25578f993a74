#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "korvo/support/error.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo {
namespace {

TEST(UniqueFd, ClosesOnceWhenMovedAndReset) {
  int raw = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(raw, 0);
  {
    UniqueFd a(raw);
    UniqueFd b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
  }
  EXPECT_EQ(::fcntl(raw, F_GETFD), -1);
  EXPECT_EQ(errno, EBADF);
}

TEST(Error, ErrnoGivesKindAndSystemText) {
  Error e = Error::from_errno(ENOENT, "open /x");
  EXPECT_EQ(e.kind, ErrorKind::NotFound);
  EXPECT_EQ(e.text, "open /x: No such file or directory (os error 2)");
  EXPECT_EQ(Error::from_errno(ECONNREFUSED).kind, ErrorKind::ConnectionRefused);
}

TEST(Utf8, LossyReplacesEachMaximalInvalidSequence) {
  struct Case {
    std::string in, out;
  };
  const std::string r = "\xEF\xBF\xBD";
  for (const Case& c : {Case{"plain", "plain"}, Case{"\xE2\x82\xAC", "\xE2\x82\xAC"},
                        // A truncated three-byte sequence is one replacement, the byte after it stays.
                        Case{"\xE2\x82x", r + "x"}, Case{"\xC0\xAF", r + r}, Case{"\xED\xA0\x80", r + r + r},
                        Case{"\xF4\x90\x80\x80", r + r + r + r}, Case{"\xF0\x9F\x98", r}}) {
    EXPECT_EQ(utf8_lossy(c.in), c.out);
    EXPECT_EQ(utf8_valid(c.in), c.in == c.out);
  }
}

// The check by sixteen-byte blocks against the walk one sequence at a time (utf8_error), with
// every two bytes and three-byte forms standing across a block's end, after ASCII and after
// sequences of each length.
TEST(Utf8, ValidAgreesWithTheWalkWhereverASequenceFalls) {
  const std::string befores[] = {"", "a", "\xC3\xA9", "\xE6\x97\xA5", "\xF0\x9F\x8E\xAE"};
  const unsigned char thirds[] = {0x41, 0x80, 0x9F, 0xA0, 0xBF, 0xC3};
  std::size_t mismatches = 0;
  auto check = [&](const std::string& text) {
    if (utf8_valid(text) != !utf8_error(text).has_value() && ++mismatches <= 10)
      ADD_FAILURE() << ::testing::PrintToString(text);
  };
  for (const std::string& before : befores) {
    for (std::size_t at : {14u, 15u, 16u, 31u}) {
      const std::string head = std::string(at - std::min(at, before.size()), 'x') + before;
      for (unsigned a = 0x80; a < 0x100; ++a) {
        for (unsigned b = 0x3F; b < 0x100; b = b == 0x3F ? 0x80 : b + 1) {
          const std::string pair = {char(a), char(b)};
          check(head + pair);
          check(head + pair + std::string(20, 'y'));
          if (a >= 0xE0 && b >= 0x80 && b < 0xC0)
            for (unsigned char c : thirds) check(head + pair + char(c) + "\x80\x80tail of the block");
        }
      }
    }
  }
  EXPECT_EQ(mismatches, 0u);
}

TEST(Utf8, LowerCaseByUnicodesMappings) {
  struct Case {
    std::string in, out;
  };
  for (const Case& c : {Case{"Racer GT", "racer gt"}, Case{"\xC3\x89" "COLE", "\xC3\xA9" "cole"},  // É
                        // Runs every other code point (Ā ā), Cyrillic, Greek, Deseret past the BMP.
                        Case{"\xC4\x80\xC4\x81", "\xC4\x81\xC4\x81"}, Case{"\xD0\x96", "\xD0\xB6"},
                        Case{"\xCE\xA3", "\xCF\x83"}, Case{"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},
                        // İ lowers to two code points; ß and ill-formed bytes stay.
                        Case{"\xC4\xB0", "i\xCC\x87"}, Case{"\xC3\x9F", "\xC3\x9F"}, Case{"A\xFF" "B", "a\xFF" "b"}}) {
    EXPECT_EQ(unicode_lower(c.in), c.out) << c.in;
  }
}

// The decoder's words for the first fault: a broken sequence inside the text has a length, one cut
// off by the end has none.
TEST(Utf8, ErrorTellsWhereAndHowTheTextBreaks) {
  struct Case {
    std::string in, text;
  };
  for (const Case& c : {Case{"ok\xFF", "invalid utf-8 sequence of 1 bytes from index 2"},
                        Case{"a\xE2\x82x", "invalid utf-8 sequence of 2 bytes from index 1"},
                        Case{"ab\xE2\x82", "incomplete utf-8 byte sequence from index 2"},
                        Case{"\xF0", "incomplete utf-8 byte sequence from index 0"},
                        Case{"\xED\xA0\x80", "invalid utf-8 sequence of 1 bytes from index 0"}}) {
    const auto error = utf8_error(c.in);
    ASSERT_TRUE(error) << c.text;
    EXPECT_EQ(utf8_error_text(*error), c.text);
  }
  EXPECT_FALSE(utf8_error("\xE2\x82\xAC plain"));
}

TEST(Utf8, ControlCharactersAreEscapedAndNothingElse) {
  struct Case {
    std::string in, escaped, kept;  // kept: with LineBreaks::Keep
  };
  for (const Case& c : {
           Case{"plain \\ \" \xC3\xA9 \xC2\xA0", "plain \\ \" \xC3\xA9 \xC2\xA0", "plain \\ \" \xC3\xA9 \xC2\xA0"},
           Case{std::string("a\0b", 3), "a\\0b", "a\\0b"},
           Case{"l1\nl2\r\tx", "l1\\nl2\\r\\tx", "l1\nl2\r\tx"},
           Case{"\x1b[2J\x07\x7f", "\\u{1b}[2J\\u{7}\\u{7f}", "\\u{1b}[2J\\u{7}\\u{7f}"},
           // C1 as characters, and as bytes outside any character (a cut sequence's included);
           // other stray bytes stay.
           Case{"\xC2\x80\xC2\x9F\xC2\xA0", "\\u{80}\\u{9f}\xC2\xA0", "\\u{80}\\u{9f}\xC2\xA0"},
           Case{"\x9B" "1m \xFF \xE2\x82", "\\x{9b}1m \xFF \xE2\\x{82}", "\\x{9b}1m \xFF \xE2\\x{82}"},
       }) {
    EXPECT_EQ(escape_control_characters(c.in), c.escaped);
    EXPECT_EQ(escape_control_characters(c.in, LineBreaks::Keep), c.kept);
  }
}

}  // namespace
}  // namespace korvo

namespace korvo {
namespace {

// Once counting is on, a line that repeats the one before is counted instead of written: the
// count comes before the next other line, at a flush, and never for a single line.
TEST(Log, RepeatedLinesAreCountedNotRepeated) {
  log::set_program_name("prog");
  log::count_repeated_lines(true);
  ::testing::internal::CaptureStderr();
  for (int i = 0; i < 4; ++i) log::line("stream ended");
  log::warning("other");
  log::warning("other");
  log::unprefixed_line("raw: x");
  log::unprefixed_line("raw: x");
  log::line("last");
  log::flush_repeated_lines();
  log::line("last");
  log::flush_repeated_lines();
  log::count_repeated_lines(false);
  log::line("after");
  log::line("after");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "prog: stream ended\n"
            "prog: stream ended (repeated 3 times)\n"
            "prog: WARNING: other\n"
            "prog: WARNING: other (repeated 1 time)\n"
            "raw: x\n"
            "raw: x (repeated 1 time)\n"
            "prog: last\n"
            "prog: last (repeated 1 time)\n"
            "prog: after\n"
            "prog: after\n");
}

}  // namespace
}  // namespace korvo
