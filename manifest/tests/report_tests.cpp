// The error report: heading with line and column, gutter, source line and carets.

#include <gtest/gtest.h>

#include <string>

#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/manifest/toml_error.hpp"

namespace korvo::manifest {
namespace {

// Builds the error by hand, so a case can choose any byte range without a text that really fails
// there. `end` is one past the last byte marked.
std::string report(std::string source, std::size_t begin, std::size_t end, std::string message = "m") {
  return TomlReadError{std::move(message), TomlSpan{begin, end}, std::move(source)}.report();
}

TEST(ErrorReport, PlacesLineColumnAndCarets) {
  struct Case {
    const char* what;
    std::string source;
    std::size_t begin, end;
    std::string expected;
  };
  const Case cases[] = {
      {"value on line 7", "a\nb\nc\nd\ne\nf\ncapsule = 5\n", 22, 23,
       "TOML parse error at line 7, column 11\n  |\n7 | capsule = 5\n  |           ^\nm\n"},
      {"one caret per byte of the range", "k = \"ab\"\n", 4, 8,
       "TOML parse error at line 1, column 5\n  |\n1 | k = \"ab\"\n  |     ^^^^\nm\n"},
      {"carets stop at the end of the shown line", "k = [1,\n2]\n", 4, 10,
       "TOML parse error at line 1, column 5\n  |\n1 | k = [1,\n  |     ^^^\nm\n"},
      {"an empty range still gets a caret", "abc\n", 1, 1,
       "TOML parse error at line 1, column 2\n  |\n1 | abc\n  |  ^\nm\n"},
      {"a carriage return stays in the shown line", "a = 1\r\nb = x\r\n", 11, 12,
       "TOML parse error at line 2, column 5\n  |\n2 | b = x\r\n  |     ^\nm\n"},
      {"a one-byte character after a two-byte one", "\xC3\xA9=\n", 2, 3,
       "TOML parse error at line 1, column 2\n  |\n1 | \xC3\xA9=\n  |  ^\nm\n"},
      {"a two-byte character after another counts bytes", "\xC3\xA9\xC3\xA9\n", 2, 4,
       "TOML parse error at line 1, column 3\n  |\n1 | \xC3\xA9\xC3\xA9\n  |   ^\nm\n"},
      {"the end of a text without a final line feed", "a = ", 4, 4,
       "TOML parse error at line 1, column 5\n  |\n1 | a = \n  |     ^\nm\n"},
      {"the end of a text after its final line feed", "x\n", 2, 2,
       "TOML parse error at line 1, column 3\n  |\n1 | x\n  |   ^\nm\n"},
      {"an empty text", "", 0, 0, "TOML parse error at line 1, column 1\n  |\n1 | \n  | ^\nm\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(report(c.source, c.begin, c.end), c.expected) << c.what;
  // A message of several lines is printed below the carets unchanged, with a single line feed
  // added at its end.
  EXPECT_EQ(report("x\n", 0, 1, "invalid key\nexpected `=`"),
            "TOML parse error at line 1, column 1\n  |\n1 | x\n  | ^\ninvalid key\nexpected `=`\n");
}

// A line far longer than a terminal is shown around the column only, each cut side marked.
TEST(ErrorReport, AVeryLongLineIsShownAroundTheColumn) {
  // The filler letters differ so that the expected text shows exactly which bytes are kept: `a`
  // and `b` are the 100 on either side, `tail` is what must be cut.
  const std::string a(100, 'a'), b(100, 'b'), tail(5000, 'z');
  struct Case {
    const char* what;
    std::string source;
    std::size_t begin, end;
    std::string expected;
  };
  // The shown part is 201 bytes wide. In the middle that is the marked byte with 100 on each side;
  // near an end, the room unused on one side goes to the other, giving 200 on one side. The caret
  // line counts the dots as well: one space after the gutter, three dots and 100 letters make 104
  // spaces before the caret, and 200 letters make 204. Columns still count from the start of the
  // full line, so offset 5100 is column 5101.
  const Case cases[] = {
      {"in the middle", tail + a + "X" + b + tail + "\n", 5100, 5101,
       "TOML parse error at line 1, column 5101\n  |\n1 | ..." + a + "X" + b + "...\n  |" + std::string(104, ' ') +
           "^\nm\n"},
      {"near the start", "X" + b + b + tail, 0, 3,
       "TOML parse error at line 1, column 1\n  |\n1 | X" + b + b + "...\n  | ^^^\nm\n"},
      {"at the end", tail + b + b + "X", 5200, 5201,
       "TOML parse error at line 1, column 5201\n  |\n1 | ..." + b + b + "X\n  |" + std::string(204, ' ') + "^\nm\n"},
      {"after the end", tail + b + b, 5200, 5200,
       "TOML parse error at line 1, column 5201\n  |\n1 | ...z" + b + b + "\n  |" + std::string(205, ' ') + "^\nm\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(report(c.source, c.begin, c.end), c.expected) << c.what;
}

TEST(ErrorReport, GutterWidensWithTheLineNumber) {
  std::string nine_lines(9, '\n');
  EXPECT_EQ(report(nine_lines + "bad\n", 9, 10),
            "TOML parse error at line 10, column 1\n   |\n10 | bad\n   | ^\nm\n");
  std::string ninety_nine_lines(99, '\n');
  EXPECT_EQ(report(ninety_nine_lines + "bad", 99, 100),
            "TOML parse error at line 100, column 1\n    |\n100 | bad\n    | ^\nm\n");
}

TEST(ErrorReport, WithoutPositionOrSourceIsTheMessageAlone) {
  // The heading needs both a position and a source. With either one absent, the message and a line
  // feed are all that is printed.
  EXPECT_EQ((TomlReadError{"missing field `x`", std::nullopt, "text"}.report()), "missing field `x`\n");
  EXPECT_EQ((TomlReadError{"two\nlines", TomlSpan{0, 1}, std::nullopt}.report()), "two\nlines\n");
}

TEST(ErrorReport, ManifestFaultsAreReportedAtTheirPlace) {
  struct Case {
    std::string text;
    std::string expected;
  };
  // The place depends on the fault. A key missing at the top points to the start of the text, even
  // if a comment stands there; one missing in `[capsule]` points to the header, with nine carets.
  // An unknown or duplicate key is marked itself, and a wrong list element is marked rather than
  // its list. The NUL case marks the value as written in the source: two quotes, four letters and
  // the six characters of the escape make twelve carets.
  const Case cases[] = {
      {"", "TOML parse error at line 1, column 1\n  |\n1 | \n  | ^\nmissing field `remote_root`\n"},
      {"# bundle\n",
       "TOML parse error at line 1, column 1\n  |\n1 | # bundle\n  | ^\nmissing field `remote_root`\n"},
      // A byte-order mark counts as one character of line 1.
      {"\xEF\xBB\xBFk = 1\n",
       "TOML parse error at line 1, column 1\n  |\n1 | \xEF\xBB\xBFk = 1\n  | ^\nmissing field `remote_root`\n"},
      {"# one\n# two\n# three\n# four\n# five\n# six\ncapsule = 5\n",
       "TOML parse error at line 7, column 11\n  |\n7 | capsule = 5\n  |           ^\n"
       "invalid type: integer `5`, expected struct CapsulePolicy\n"},
      {"x = 1\n[capsule]\nproduct_name = \"P\"\n",
       "TOML parse error at line 2, column 1\n  |\n2 | [capsule]\n  | ^^^^^^^^^\nmissing field `product_id`\n"},
      {"[capsule]\nfoo = 1\n",
       "TOML parse error at line 2, column 1\n  |\n2 | foo = 1\n  | ^^^\nunknown field `foo`, expected one of "
       "`product_id`, `product_name`, `delivery`, `esb_path`, `esb_sha256`, `primary_package`, "
       "`component_packages`, `extension_package_names`, `entry_activity`, `shell_enabled`, `webview`, "
       "`input_profile_path`, `input_profile_sha256`\n"},
      {"daemon_args = [\"a\", \"b\", 3]\n",
       "TOML parse error at line 1, column 26\n  |\n1 | daemon_args = [\"a\", \"b\", 3]\n  |                          ^\n"
       "invalid type: integer `3`, expected a string\n"},
      {"graphics_backend = \"ho\\u0000st\"\n",
       "TOML parse error at line 1, column 20\n  |\n1 | graphics_backend = \"ho\\u0000st\"\n  |                    ^^^^^^^^^^^^\n"
       "invalid value: string \"ho\\0st\", expected a string without NUL characters\n"},
      {"a = 1\na = 2\n",
       "TOML parse error at line 2, column 1\n  |\n2 | a = 2\n  | ^\nduplicate key `a` in document root\n"},
  };
  for (const Case& c : cases) {
    auto read = read_launch_manifest(c.text);
    // Must stop the test here, because `error()` on the next line may only be called when there is
    // no value.
    ASSERT_FALSE(read.has_value()) << c.text;
    EXPECT_EQ(read.error().text, c.expected) << c.text;
  }
}

}  // namespace
}  // namespace korvo::manifest
