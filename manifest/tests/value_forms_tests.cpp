// Which TOML values each field reader takes, and the text of every refusal.

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "korvo/manifest/flatpak_entry.hpp"
#include "korvo/manifest/launch_manifest.hpp"
#include "korvo/manifest/toml_values.hpp"

namespace korvo::manifest {
namespace {

using Reader = std::function<TomlStatus(TomlValue&&)>;

// The reader function is a template argument, so functions with different result types all become
// the one Reader type that a table row can hold. The value read is dropped and only success or the
// error is passed on.
template <auto Read>
Reader reader() {
  return [](TomlValue&& v) -> TomlStatus {
    // `v` has a name and is therefore an lvalue here; without the move it would not bind to a
    // reader's rvalue parameter.
    auto r = Read(std::move(v));
    if (!r) return std::unexpected(r.error());
    return {};
  };
}

// One row of the table: the reader to call, the TOML value to give it, and the outcome. When a
// refusal has no `at`, only its wording is checked.
struct Case {
  const char* reader_name;
  Reader read;
  std::string snippet;
  std::string message;           // empty: accepted
  std::optional<std::size_t> at;  // byte offset in the snippet where the error is placed
};

TEST(ValueForms, RefusalsAreWordedAndPlaced) {
  const Reader text = reader<toml_read_text>();
  const Reader boolean = reader<toml_read_bool>();
  const Reader u16 = reader<toml_read_u16>();
  const Reader u32 = reader<toml_read_u32>();
  // The largest accepted row for this reader is 9223372036854775807, not the u64 maximum, because
  // TOML integers are read as signed 64-bit. A larger number is already refused by toml_parse and
  // never reaches the reader.
  const Reader u64 = reader<toml_read_u64>();
  const Reader list = reader<toml_read_text_list>();
  const Reader env = reader<toml_read_env_list>();
  // Takes either a bare name or a table with exactly one key, whose value must be an empty table
  // or an empty array. `"direct"`, `{direct = {}}` and `{direct = []}` are thus all forms of the
  // same choice.
  const Reader delivery = reader<toml_read_capsule_delivery>();
  const Reader webview = reader<toml_read_capsule_webview>();
  const Reader mode = reader<toml_read_flatpak_mode>();
  // The shared ending of each unknown-variant message for this reader. The order of the names is
  // part of the expected text.
  const std::string deliveries = "one of `archive`, `flatpak`, `direct`, `steam-depot`";

  // An "invalid type" row has the wrong kind of value, an "invalid value" row the right kind with
  // unusable content: for u16, `8080.0` is the former and `65536` the latter. Errors inside a list
  // point at the element, not the list: in `["a", "b", 3]` the `3` is at offset 11. An environment
  // pair needs at least two elements and ignores further ones, so `[["A", "B", 7]]` is accepted
  // while `[["A"]]` is refused with length 1.
  const Case cases[] = {
      {"text", text, "\"\"", "", {}},
      {"text", text, "5", "invalid type: integer `5`, expected a string", 0},
      {"text", text, "true", "invalid type: boolean `true`, expected a string", 0},
      {"text", text, "1979-05-27T07:32:00Z", "invalid type: map, expected a string", 0},
      {"text", text, "[\"a\"]", "invalid type: sequence, expected a string", 0},
      {"text", text, "{}", "invalid type: map, expected a string", 0},
      {"text", text, "8080.0", "invalid type: floating point `8080.0`, expected a string", 0},
      {"text", text, "1e20", "invalid type: floating point `100000000000000000000.0`, expected a string", {}},
      {"text", text, "-0.5", "invalid type: floating point `-0.5`, expected a string", {}},
      {"text", text, "nan", "invalid type: floating point `NaN`, expected a string", {}},
      {"text", text, "-inf", "invalid type: floating point `-inf`, expected a string", {}},
      // A NUL would cut the path, argument or environment value the text becomes.
      {"text", text, "\"ho\\u0000st\"", "invalid value: string \"ho\\0st\", expected a string without NUL characters", 0},
      {"text", text, "'ho\\u0000st'", "", {}},  // a literal string: a backslash and five characters
      {"list", list, "[\"a\", \"\\u0000\"]", "invalid value: string \"\\0\", expected a string without NUL characters", 6},
      {"env", env, "[[\"A\\u0000B\", \"v\"]]", "invalid value: string \"A\\0B\", expected a string without NUL characters", 2},
      {"env", env, "[[\"A\", \"v\\u0000\"]]", "invalid value: string \"v\\0\", expected a string without NUL characters", 7},
      {"bool", boolean, "\"a\\\"b\\\\c\\td\\r\\n\\u0000\\u0001\xC3\xA9\\u200b\"",
       "invalid type: string \"a\\\"b\\\\c\\td\\r\\n\\0\\u{1}\xC3\xA9\\u{200b}\", expected a boolean", 0},
      // No-break and ideographic spaces, a combining accent and an unassigned code point: as the
      // protocol's text forms write them.
      {"bool", boolean, "\"\xC2\xA0\xE3\x80\x80" "e\xCC\x81\xCD\xB8\"",
       "invalid type: string \"\\u{a0}\\u{3000}e\\u{301}\\u{378}\", expected a boolean", 0},
      {"u16", u16, "0", "", {}},
      {"u16", u16, "65535", "", {}},
      {"u16", u16, "65536", "invalid value: integer `65536`, expected u16", 0},
      {"u16", u16, "-1", "invalid value: integer `-1`, expected u16", 0},
      {"u16", u16, "8080.0", "invalid type: floating point `8080.0`, expected u16", 0},
      {"u16", u16, "\"8080\"", "invalid type: string \"8080\", expected u16", 0},
      {"u32", u32, "4294967295", "", {}},
      {"u32", u32, "4294967296", "invalid value: integer `4294967296`, expected u32", 0},
      {"u64", u64, "9223372036854775807", "", {}},
      {"u64", u64, "-5", "invalid value: integer `-5`, expected u64", 0},
      {"list", list, "[]", "", {}},
      {"list", list, "[\"a\", \"a\"]", "", {}},
      {"list", list, "\"a\"", "invalid type: string \"a\", expected a sequence", 0},
      {"list", list, "{a = 1}", "invalid type: map, expected a sequence", 0},
      {"list", list, "[\"a\", \"b\", 3]", "invalid type: integer `3`, expected a string", 11},
      {"env", env, "[[\"A\", \"B\", 7]]", "", {}},
      {"env", env, "[[\"A\"]]", "invalid length 1, expected a tuple of size 2", 1},
      {"env", env, "[[]]", "invalid length 0, expected a tuple of size 2", 1},
      {"env", env, "{A = \"B\"}", "invalid type: map, expected a sequence", 0},
      {"env", env, "[{A = \"B\"}]", "invalid type: map, expected a tuple of size 2", 1},
      {"env", env, "[[\"A\", 1]]", "invalid type: integer `1`, expected a string", 7},
      {"delivery", delivery, "\"steam-depot\"", "", {}},
      {"delivery", delivery, "\"Archive\"", "unknown variant `Archive`, expected " + deliveries, 0},
      {"delivery", delivery, "\"steam_depot\"", "unknown variant `steam_depot`, expected " + deliveries, 0},
      {"delivery", delivery, "{direct = {}}", "", {}},
      {"delivery", delivery, "{direct = []}", "", {}},
      {"delivery", delivery, "{nope = {}}", "unknown variant `nope`, expected " + deliveries, 1},
      {"delivery", delivery, "{}", "wanted exactly 1 element, found 0 elements", 0},
      {"delivery", delivery, "{archive = {}, direct = {}}", "wanted exactly 1 element, more than 1 element", 0},
      {"delivery", delivery, "5", "wanted string or table", 0},
      {"delivery", delivery, "[]", "wanted string or table", 0},
      {"delivery", delivery, "{direct = \"x\"}", "expected table, found string", 10},
      {"delivery", delivery, "{direct = 1979-05-27}", "expected table, found datetime", 10},
      {"delivery", delivery, "{direct = {a = 1}}", "expected empty table", 10},
      {"delivery", delivery, "{direct = [1]}", "expected empty array", 10},
      {"webview", webview, "\"CEF\"", "unknown variant `CEF`, expected `none` or `cef`", 0},
      {"mode", mode, "\"desktop \"", "unknown variant `desktop `, expected `desktop` or `capsule`", 0},
  };
  for (const Case& c : cases) {
    // The prefix `v = ` makes the snippet a whole document and is four bytes long, which is the 4
    // added to the expected offset below.
    std::string doc = "v = " + c.snippet + "\n";
    auto parsed = toml_parse(doc);
    // Every snippet must be valid TOML, so that a refusal comes from the field reader and not from
    // the parser.
    ASSERT_TRUE(parsed.has_value()) << doc << parsed.error().report();
    // The readers consume their argument, so the value is moved out of a document parsed afresh
    // for each row.
    auto status = c.read(std::move(parsed->entries.at(0).value));
    // Adds the reader and snippet to any failure reported in the rest of this pass, since the rows
    // share the same checks.
    SCOPED_TRACE(std::string(c.reader_name) + " " + c.snippet);
    if (c.message.empty()) {
      // The streamed message is evaluated only when the check fails, so error() is not called on a
      // status that succeeded.
      EXPECT_TRUE(status.has_value()) << status.error().message;
      continue;
    }
    // Ends the test when a value is wrongly accepted, because the lines below read the error.
    ASSERT_FALSE(status.has_value());
    EXPECT_EQ(status.error().message, c.message);
    if (c.at) {
      ASSERT_TRUE(status.error().position.has_value());
      EXPECT_EQ(status.error().position->begin, 4 + *c.at);
    }
  }
}

TEST(ValueForms, TextIsTakenUnchangedAndListsKeepTheirOrder) {
  auto parsed = toml_parse("a = \"  x \\u00e9 \"\nb = [\"2\", \"1\", \"2\"]\nc = [[\"N\", \"\"], [\"N\", \"v\"]]\n");
  ASSERT_TRUE(parsed.has_value());
  // A reference, so the moves below take the values out of `parsed` itself; each entry can be read
  // only once.
  auto& e = parsed->entries;
  EXPECT_EQ(toml_read_text(std::move(e[0].value)).value(), "  x \xC3\xA9 ");
  // The repeated "2" must survive in its place: the list is neither sorted nor stripped of
  // duplicates.
  EXPECT_EQ(toml_read_text_list(std::move(e[1].value)).value(), (std::vector<std::string>{"2", "1", "2"}));
  // Both pairs named `N` are kept, in order, and the empty value is kept as well. Reading them
  // into a map would lose one of the two.
  EXPECT_EQ(toml_read_env_list(std::move(e[2].value)).value(), (EnvList{{"N", ""}, {"N", "v"}}));
}

}  // namespace
}  // namespace korvo::manifest
