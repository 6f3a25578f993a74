// What the TOML reader adds to TOML itself: document order, byte spans, the wording and place
// of its faults, and the nesting limit.

#include <gtest/gtest.h>

#include <string>

#include "korvo/manifest/toml.hpp"

namespace korvo::manifest {
namespace {

std::string spanned(const std::string& text, const std::optional<TomlSpan>& span) {
  if (!span) return "<none>";
  return text.substr(span->begin, span->end - span->begin);
}

TEST(TomlReader, KeepsDocumentOrderAndSpans) {
  const std::string text =
      "z = \"s\"  # c\n"
      "a.b = [1, 2]\n"
      "[t.u]\n"
      "k = {x = 1}\n"
      "[[list]]\n"
      "[t]\n";
  auto doc = toml_parse(text);
  ASSERT_TRUE(doc.has_value()) << doc.error().report();
  // The document root is given an empty span at offset 0 rather than none, so it differs from a
  // table made by a dotted key.
  ASSERT_EQ(doc->span, (TomlSpan{0, 0}));
  const auto& root = doc->entries;
  // Six statements make four entries: `[t.u]` and `[t]` share the entry `t`. It stands before
  // `list` because the place of an entry is set when its key first appears, not when its own
  // header comes.
  ASSERT_EQ(root.size(), 4u);
  EXPECT_EQ(root[0].key, "z");
  EXPECT_EQ(spanned(text, root[0].value.span), "\"s\"");
  EXPECT_EQ(root[1].key, "a");
  EXPECT_EQ(spanned(text, root[1].value.span), "<none>");  // made by the dotted key
  EXPECT_EQ(spanned(text, root[1].value.entries[0].value.span), "[1, 2]");
  EXPECT_EQ(spanned(text, root[1].value.entries[0].value.elements[1].span), "2");
  EXPECT_EQ(root[2].key, "t");
  // Made implicitly by [t.u], then defined by its own header later.
  EXPECT_EQ(spanned(text, root[2].value.span), "[t]");
  EXPECT_EQ(spanned(text, root[2].key_span), "t");
  const TomlEntry& u = root[2].value.entries[0];
  EXPECT_EQ(spanned(text, u.value.span), "[t.u]");
  EXPECT_EQ(spanned(text, u.value.entries[0].value.span), "{x = 1}");
  EXPECT_EQ(u.value.entries[0].value.kind, TomlKind::InlineTable);
  EXPECT_EQ(root[3].value.kind, TomlKind::ArrayOfTables);
  // The span of the header belongs to the element it opens, since each `[[list]]` would start
  // another element of the same array.
  EXPECT_EQ(spanned(text, root[3].value.elements[0].span), "[[list]]");
}

TEST(TomlReader, FaultsAreWordedAndPlacedAtOneCharacter) {
  struct Case {
    std::string text;
    std::string message;
    std::size_t at;
    std::size_t width = 1;  // one character, all its bytes; none at the end of the text
  };
  // Offsets count bytes from the start of the text, and the fault sits on the key part that fails.
  // In `a.b = 1`, newline, `a.b.c = 2` the second line starts at 8, and its `b`, the integer that
  // can't be extended, is at 10. An unclosed basic string is placed where the closing quote was
  // still possible: at the newline, offset 8, or at the end of the text with width 0 for the
  // multiline form.
  const Case cases[] = {
      {"a = 1\na = 2\n", "duplicate key `a` in document root", 6},
      {"[t.u]\nk = 1\nk = 2\n", "duplicate key `k` in table `t.u`", 12},
      {"[t]\n[t]\n", "duplicate key `t` in document root", 5},
      {"[[a]]\nx = 1\nx = 2\n", "duplicate key `x` in table `a`", 12},
      {"a.b = 1\na.b.c = 2\n", "dotted key `a.b.c` attempted to extend non-table type (integer)", 10},
      {"a = {}\n[a.b]\n", "invalid table header\ndotted key `a.b` attempted to extend non-table type (inline table)", 8},
      {"x = 9223372036854775808\n", "invalid integer\nvalue is out of range", 4},
      {"x = 1e400\n", "invalid float\nvalue is out of range", 4},
      {"x = \n", "invalid value\nexpected string, integer, float, boolean, date-time, array, inline table", 4},
      {"x = 1 2\n", "invalid key-value pair\nexpected newline, `#`", 6},
      {"x = \"abc\n", "invalid basic string\nexpected `\"`", 8},
      {"x = \"\"\"abc", "invalid multiline basic string\nexpected `\"\"\"`", 10, 0},
      {"x = \"\\q\"\n", "invalid escape sequence\nexpected `b`, `e`, `f`, `n`, `r`, `t`, `u`, `U`, `\\`, `\"`", 5},
      {"x = 1\n\xEF\xBB\xBF", "invalid key\nexpected letters, digits, `_`, `-`, `\"`, `'`", 6, 3},
      {"# \xC3\x28\n", "invalid comment\ninvalid UTF-8", 2},
      {"x = 1\r\n\ry = 2", "invalid newline\nexpected `\\n`\ncarriage return is only allowed before a line feed", 7},
      {"x = 2001-02-29\n", "invalid date-time\nvalue is out of range", 4},
  };
  for (const Case& c : cases) {
    auto doc = toml_parse(c.text);
    // The error is read below, so an accepted text must end the test here; the EXPECT checks let
    // the later cases still run.
    ASSERT_FALSE(doc.has_value()) << c.text;
    EXPECT_EQ(doc.error().message, c.message) << c.text;
    ASSERT_TRUE(doc.error().position.has_value());
    EXPECT_EQ(doc.error().position->begin, c.at) << c.text;
    EXPECT_EQ(doc.error().position->end - doc.error().position->begin, c.width) << c.text;
    // The error carries the whole input, so its offsets can be resolved without the caller's
    // string.
    EXPECT_EQ(doc.error().source_text, c.text);
  }
}

TEST(TomlReader, NestingIsBoundedWithoutRecursingOnInput) {
  // Builds one value nested `depth` times. Depth 2 gives `v = [[]]` for brackets with nothing
  // inside, and `v = {a = {a = 1}}` for braces around `1`.
  auto nested = [](std::size_t depth, char open, char close, const char* inner) {
    std::string text = "v = ";
    for (std::size_t i = 0; i < depth; ++i) text += open == '{' ? "{a = " : std::string(1, open);
    text += inner;
    for (std::size_t i = 0; i < depth; ++i) text += close;
    return text + "\n";
  };
  EXPECT_TRUE(toml_parse(nested(kTomlMaxDepth, '[', ']', "")).has_value());
  auto arrays = toml_parse(nested(kTomlMaxDepth + 1, '[', ']', ""));
  ASSERT_FALSE(arrays.has_value());
  EXPECT_EQ(arrays.error().message, "recursion limit exceeded");
  // The limit falls one level earlier than for the arrays because the innermost `1` is a value
  // too: n tables around it are n + 1 values deep, while n arrays around nothing are n deep.
  EXPECT_TRUE(toml_parse(nested(kTomlMaxDepth - 1, '{', '}', "1")).has_value());
  EXPECT_FALSE(toml_parse(nested(kTomlMaxDepth, '{', '}', "1")).has_value());

  // The loop adds kTomlMaxDepth parts to the first `a`, so the header path has one part more than
  // the limit. Paths count against it just as brackets do.
  std::string header = "[a";
  for (std::size_t i = 0; i < kTomlMaxDepth; ++i) header += ".a";
  EXPECT_EQ(toml_parse(header + "]\n").error().message, "recursion limit exceeded");
  std::string dotted = "a";
  for (std::size_t i = 0; i < kTomlMaxDepth; ++i) dotted += ".a";
  EXPECT_EQ(toml_parse(dotted + " = 1\n").error().message, "recursion limit exceeded");

  // Far deeper than any stack would take: refused at the limit, not read further.
  EXPECT_EQ(toml_parse("v = " + std::string(1000000, '[')).error().message, "recursion limit exceeded");
}

}  // namespace
}  // namespace korvo::manifest
