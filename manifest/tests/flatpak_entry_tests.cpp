// `flatpak-entry.toml`: three keys, nothing else allowed.

#include <gtest/gtest.h>

#include <string>

#include "korvo/manifest/flatpak_entry.hpp"

namespace korvo::manifest {
namespace {

// Runs the two steps by hand, text to tree and tree to record, and gives the bare message of the
// step that failed. The report heading with line and column is left out, so a case needs only the
// message.
std::string outcome(const std::string& text) {
  auto root = toml_parse(text);
  if (!root) return root.error().message;
  auto entry = flatpak_entry_from_toml(std::move(*root));
  return entry ? "accepted" : entry.error().message;
}

TEST(FlatpakEntry, ReadsTheThreeKeys) {
  auto entry = read_flatpak_entry("schema_version = 1\napp_id = \"org.example.App\"\nmode = \"capsule\"\n");
  ASSERT_TRUE(entry.has_value()) << entry.error().text;
  EXPECT_EQ(*entry, (FlatpakEntry{1, "org.example.App", FlatpakMode::Capsule}));

  // Reading takes any 32-bit version; which ones are supported is the caller's check.
  auto table_mode = read_flatpak_entry("schema_version = 4294967295\napp_id = \"a\"\n[mode.desktop]\n");
  // 4294967295 is the largest 32-bit unsigned value. The mode here is an empty table named after
  // the variant, `[mode.desktop]`, and reads the same as the string "desktop".
  ASSERT_TRUE(table_mode.has_value()) << table_mode.error().text;
  EXPECT_EQ(*table_mode, (FlatpakEntry{4294967295u, "a", FlatpakMode::Desktop}));
}

TEST(FlatpakEntry, RefusesWhatTheFileMayNotHold) {
  const std::string keys = "one of `schema_version`, `app_id`, `mode`";
  struct Case {
    std::string text;
    std::string message;
  };
  // A bad value is reported before a missing key: `schema_version = -1` alone gives the range
  // message although `app_id` and `mode` are absent too. Variant names are matched by case, so
  // "Desktop" is refused.
  const Case cases[] = {
      {"", "missing field `schema_version`"},
      {"schema_version = 2\napp_id = \"a\"\n", "missing field `mode`"},
      {"schema_version = 1\napp_id = \"a\"\nmode = \"desktop\"\ncomment = \"x\"\n",
       "unknown field `comment`, expected " + keys},
      {"schema_version = 4294967296\n", "invalid value: integer `4294967296`, expected u32"},
      {"schema_version = -1\n", "invalid value: integer `-1`, expected u32"},
      {"mode = \"Desktop\"\n", "unknown variant `Desktop`, expected `desktop` or `capsule`"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(c.text), c.message) << c.text;

  // A date-time handed over as the whole record acts like a table with one private key. This
  // record refuses unknown keys, so that key is what the message names.
  auto root = toml_parse("d = 1979-05-27T00:00:00Z\n");
  auto from_datetime = flatpak_entry_from_toml(std::move(root->entries[0].value));
  EXPECT_EQ(from_datetime.error().message, "unknown field `$__toml_private_datetime`, expected " + keys);

  auto report = read_flatpak_entry("schema_version = 1\nextra = 1\n");
  ASSERT_FALSE(report.has_value());
  EXPECT_EQ(report.error().text, "TOML parse error at line 2, column 1\n  |\n2 | extra = 1\n  | ^^^^^\n"
                                 "unknown field `extra`, expected " + keys + "\n");
}

}  // namespace
}  // namespace korvo::manifest
