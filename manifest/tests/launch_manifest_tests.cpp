// Reading `launch.manifest` into its records: keys, presence, defaults, unknown keys and the
// positional and date-time forms of records.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "korvo/manifest/launch_manifest.hpp"

namespace korvo::manifest {
namespace {

// The twelve required keys, one per line, so that cases can leave some out.
const std::vector<std::string> kRequired = {
    "remote_root = \"/opt/b\"",
    "graphics_backend = \"host\"",
    "adb_port = 5037",
    "control_socket_path = \"/opt/b/run/launcher-bootstrap.sock\"",
    "env = [[\"A\", \"1\"]]",
    "daemon_binary = \"/opt/b/bin/korvo-launcher-daemon\"",
    "daemon_args = [\"--graphics-backend\", \"host\"]",
    "launcher_cli_binary = \"/opt/b/bin/korvo\"",
    "shell_binary = \"/opt/b/bin/shell\"",
    "apps_ui_binary = \"/opt/b/bin/korvo-launcher-apps-ui\"",
    "headless = false",
    "session_dir = \"/opt/b/session\"",
};

// The required keys except those whose line starts with one of `without`, then `tail`.
std::string manifest(const std::string& tail = "", const std::vector<std::string>& without = {}) {
  std::string out;
  for (const std::string& line : kRequired) {
    bool dropped = false;
    // The key is matched together with the space after it, so `env` drops the line `env = ...` and
    // would not drop a longer key that merely begins with those letters.
    for (const std::string& key : without) dropped = dropped || line.starts_with(key + " ");
    if (!dropped) out += line + "\n";
  }
  // The tail goes last because it may open a table such as `[capsule]`, and TOML gives the keys
  // after a header to that table. Top-level keys in a tail must therefore stand before its first
  // header.
  return out + tail;
}

// Holds the required capsule keys only. It leaves the `[capsule]` table open at its end, so text
// added directly after it, such as `foo = 1`, becomes a capsule key.
const char* kCapsule =
    "[capsule]\nproduct_id = \"com.example.game\"\nproduct_name = \"Game\"\ndelivery = \"steam-depot\"\n"
    "esb_path = \"/e.esb\"\nesb_sha256 = \"ab\"\nprimary_package = \"com.example.game\"\n"
    "component_packages = []\nshell_enabled = true\nwebview = \"cef\"\n";

// Keeps the whole error, while `refusal` below reduces it to the message. The tree is moved into
// the record reader and is not used afterwards.
TomlResult<LaunchManifest> read(const std::string& text) {
  auto root = toml_parse(text);
  if (!root) return std::unexpected(root.error());
  return launch_manifest_from_toml(std::move(*root));
}

std::string refusal(const std::string& text) {
  auto m = read(text);
  return m ? "accepted" : m.error().message;
}

TEST(LaunchManifest, ReadsEveryField) {
  // The optional top-level keys come first, then the tables, with the capsule last so that its own
  // optional keys can follow it. The two version codes are the ends of what a TOML integer can
  // give this unsigned field: 0 and 9223372036854775807, the largest signed 64-bit value.
  std::string text = manifest(
      "launcher_ui_binary = \"/l\"\nmobile_ui_binary = \"/m\"\ninstall_apk_paths = [\"/a.apk\"]\n"
      "apk_path = \"/t.apk\"\nactivity = \".Main\"\nhost_package_id = \"org.example.host\"\n"
      "[extension_install]\nid = \"ext\"\nbundle_path = \"/x.kext\"\nclear_data = true\n"
      "live_enabled = false\nsha256 = \"cd\"\nversion = \"1.2\"\n"
      "[[provisioned_apks]]\npackage_name = \"p1\"\nversion_code = 0\napk_path = \"/p1.apk\"\n"
      "[[provisioned_apks]]\npackage_name = \"p2\"\nversion_code = 9223372036854775807\napk_path = \"/p2.apk\"\n" +
      std::string(kCapsule) +
      "extension_package_names = [\"e1\"]\nentry_activity = \".E\"\ninput_profile_path = \"/i.json\"\n"
      "input_profile_sha256 = \"ef\"\n");
  auto m = read(text);
  ASSERT_TRUE(m.has_value()) << m.error().message;

  // The expected record is filled by field name and compared as a whole at the end, so a field
  // that is read into the wrong place shows up as a difference.
  LaunchManifest expected;
  expected.remote_root = "/opt/b";
  expected.graphics_backend = "host";
  expected.adb_port = 5037;
  expected.control_socket_path = "/opt/b/run/launcher-bootstrap.sock";
  expected.env = {{"A", "1"}};
  expected.daemon_binary = "/opt/b/bin/korvo-launcher-daemon";
  expected.daemon_args = {"--graphics-backend", "host"};
  expected.launcher_cli_binary = "/opt/b/bin/korvo";
  expected.shell_binary = "/opt/b/bin/shell";
  expected.apps_ui_binary = "/opt/b/bin/korvo-launcher-apps-ui";
  expected.launcher_ui_binary = "/l";
  expected.mobile_ui_binary = "/m";
  expected.extension_install = ExtensionInstall{"ext", "/x.kext", true, false, "cd", "1.2"};
  expected.install_apk_paths = {"/a.apk"};
  expected.provisioned_apks = {{"p1", 0, "/p1.apk"}, {"p2", 9223372036854775807u, "/p2.apk"}};
  expected.apk_path = "/t.apk";
  expected.activity = ".Main";
  expected.headless = false;
  expected.session_dir = "/opt/b/session";
  // These values go by the order of the fields in the struct: the empty list is
  // `component_packages`, and {"e1"} is `extension_package_names`. Reordering the struct changes
  // what this line means.
  expected.capsule = CapsulePolicy{"com.example.game", "Game", CapsuleDelivery::SteamDepot, "/e.esb", "ab",
                                   "com.example.game", {}, {"e1"}, ".E", true, CapsuleWebView::Cef,
                                   "/i.json", "ef"};
  expected.host_package_id = "org.example.host";
  EXPECT_EQ(*m, expected);
}

TEST(LaunchManifest, RequiredKeysAloneGiveDefaults) {
  auto m = read(manifest());
  ASSERT_TRUE(m.has_value()) << m.error().message;
  // One true operand is enough to fail, so this holds only if all seven optional fields are unset.
  EXPECT_FALSE(m->capsule || m->extension_install || m->launcher_ui_binary || m->mobile_ui_binary ||
               m->apk_path || m->activity || m->host_package_id);
  EXPECT_TRUE(m->install_apk_paths.empty());
  EXPECT_TRUE(m->provisioned_apks.empty());

  // Unknown keys are skipped whatever they hold, at the top and in the records that ignore them.
  auto lenient = read(manifest(
      "extra = { a = [1, [2, {b = 1979-05-27}]], c = 1.5 }\nwhen = 1979-05-27T07:32:00Z\n"
      "[extra_table.deep]\nlist = [[1], [\"x\"]]\n"
      "[extension_install]\nid = \"e\"\nbundle_path = \"/b\"\nclear_data = false\nlive_enabled = true\nfuture = [1]\n"
      "[[provisioned_apks]]\npackage_name = \"p\"\nversion_code = 3\napk_path = \"/p\"\nnote = {x = 1}\n"));
  ASSERT_TRUE(lenient.has_value()) << lenient.error().message;
  // `future` was skipped, and the two absent texts, `sha256` and `version`, stay unset without
  // making the record invalid.
  EXPECT_EQ(lenient->extension_install, (ExtensionInstall{"e", "/b", false, true, {}, {}}));
  EXPECT_EQ(lenient->provisioned_apks, (std::vector<ProvisionedApk>{{"p", 3, "/p"}}));

  // A required list must be present but may be empty. The original lines are dropped first, since
  // a second `env` would be refused as a duplicate key.
  auto empty_lists = read(manifest("", {"env", "daemon_args"}) + "env = []\ndaemon_args = []\n");
  ASSERT_TRUE(empty_lists.has_value()) << empty_lists.error().message;
  EXPECT_TRUE(empty_lists->env.empty() && empty_lists->daemon_args.empty());

  // Within a capsule, an absent `extension_package_names` gives an empty list, while the absent
  // optional texts stay unset. `component_packages` has no such default and must be written out,
  // even as [].
  auto capsule = read(manifest(kCapsule));
  ASSERT_TRUE(capsule.has_value()) << capsule.error().message;
  EXPECT_TRUE(capsule->capsule->extension_package_names.empty());
  EXPECT_FALSE(capsule->capsule->entry_activity || capsule->capsule->input_profile_path ||
               capsule->capsule->input_profile_sha256);
}

TEST(LaunchManifest, RefusalsNameTheFirstFault) {
  const std::string capsule_keys =
      "one of `product_id`, `product_name`, `delivery`, `esb_path`, `esb_sha256`, `primary_package`, "
      "`component_packages`, `extension_package_names`, `entry_activity`, `shell_enabled`, `webview`, "
      "`input_profile_path`, `input_profile_sha256`";
  const std::string capsule_without_components = [] {
    std::string c = kCapsule;
    // 24 is the length of the erased line with its line feed: 18 for the key, 3 for " = ", 2 for
    // "[]" and 1 for the line feed. Changing that line in `kCapsule` means changing both the
    // searched text and this count.
    c.erase(c.find("component_packages = []\n"), 24);
    return c;
  }();
  // One value short of the 13 fields: `input_profile_sha256` is missing. That field is optional
  // when written by key but must be present in the positional form, hence the refusal with length
  // 12.
  const std::string twelve_capsule_values =
      "[\"com.a.b\", \"N\", \"direct\", \"/e\", \"s\", \"p\", [], [], \"a\", true, \"none\", \"/i\"]";
  struct Case {
    std::string text;
    std::string message;
  };
  // Of several missing keys, the first in field order is named: without `headless` and
  // `graphics_backend` it is `graphics_backend`. The reported length of an array is the position
  // where reading stopped, not the number of values given: seven capsule values give length 8,
  // because `extension_package_names` takes its default in eighth place and `entry_activity` then
  // fails. A date-time acts as a table with one private key, which the capsule refuses as unknown
  // and the more lenient records skip, so those report their first missing field.
  const Case cases[] = {
      {"", "missing field `remote_root`"},
      {manifest("", {"env"}), "missing field `env`"},
      {manifest("", {"daemon_args"}), "missing field `daemon_args`"},
      {manifest("", {"headless", "graphics_backend"}), "missing field `graphics_backend`"},
      // A fault inside an entry comes before any missing key.
      {"adb_port = 65536\n", "invalid value: integer `65536`, expected u16"},
      {manifest("", {"adb_port"}) + "adb_port = -1\n", "invalid value: integer `-1`, expected u16"},
      {manifest("", {"daemon_args"}) + "daemon_args = \"--x\"\n",
       "invalid type: string \"--x\", expected a sequence"},
      {manifest(std::string(kCapsule) + "foo = 1\n"), "unknown field `foo`, expected " + capsule_keys},
      {manifest(capsule_without_components), "missing field `component_packages`"},
      {manifest("[capsule]\n"), "missing field `product_id`"},
      {manifest("capsule = 5\n"), "invalid type: integer `5`, expected struct CapsulePolicy"},
      {manifest("capsule = true\n"), "invalid type: boolean `true`, expected struct CapsulePolicy"},
      {manifest("capsule = \"x\"\n"), "invalid type: string \"x\", expected struct CapsulePolicy"},
      // Where one record is expected, an array of tables is read by position.
      {manifest("[[capsule]]\nproduct_id = \"a.b\"\n"), "invalid type: map, expected a string"},
      {manifest("capsule = " + twelve_capsule_values + "\n"),
       "invalid length 12, expected struct CapsulePolicy with 13 elements"},
      {manifest("capsule = [\"com.a.b\", \"N\", \"direct\", \"/e\", \"s\", \"p\", []]\n"),
       "invalid length 8, expected struct CapsulePolicy with 13 elements"},
      {manifest("capsule = 1979-05-27T07:32:00Z\n"),
       "unknown field `$__toml_private_datetime`, expected " + capsule_keys},
      {manifest("extension_install = 1979-05-27\n"), "missing field `id`"},
      {manifest("provisioned_apks = [1979-05-27]\n"), "missing field `package_name`"},
      {manifest("extension_install = [\"id\", \"/b\", true]\n"),
       "invalid length 3, expected struct ExtensionInstall with 6 elements"},
      {manifest("[extension_install]\nid = \"e\"\nbundle_path = \"/b\"\nlive_enabled = true\n"),
       "missing field `clear_data`"},
      {manifest("provisioned_apks = [[\"p\", 1]]\n"),
       "invalid length 2, expected struct ProvisionedApk with 3 elements"},
      {manifest("[[provisioned_apks]]\npackage_name = \"p\"\nversion_code = -5\napk_path = \"/p\"\n"),
       "invalid value: integer `-5`, expected u64"},
      {manifest("provisioned_apks = {}\n"), "invalid type: map, expected a sequence"},
  };
  for (const Case& c : cases) EXPECT_EQ(refusal(c.text), c.message) << c.text;

  // The spellings are near misses of "steam-depot": a shortened one, one with a capital and one
  // with an underscore. Names are compared exactly, and the message repeats the text as it was
  // written.
  for (const char* spelling : {"steam", "Archive", "steam_depot"}) {
    std::string text = kCapsule;
    // 11 is the length of "steam-depot", so only the word between the quotes is replaced.
    text.replace(text.find("steam-depot"), 11, spelling);
    EXPECT_EQ(refusal(manifest(text)), std::string("unknown variant `") + spelling +
                                           "`, expected one of `archive`, `flatpak`, `direct`, `steam-depot`");
  }
}

TEST(LaunchManifest, PositionalFormsFillDefaultsOnlyAtTheirEnd) {
  // Wraps the values in a one-key document, because a TOML text always has a table at its top. The
  // array under `m` is then handed over as if it were the whole manifest. A text that does not
  // parse gives the full report, which makes a slip in the values easy to find.
  auto from_array = [](const std::string& elements) -> std::string {
    auto root = toml_parse("m = [" + elements + "]\n");
    if (!root) return root.error().report();
    auto m = launch_manifest_from_toml(std::move(root->entries.at(0).value));
    return m ? "accepted" : m.error().message;
  };
  // The 21 fields in order: capsule and host_package_id may be missing at the end, and the
  // optional fields before apk_path are passed over when the array stops among them.
  const std::vector<std::string> fields = {
      "\"/r\"", "\"host\"", "1", "\"/s\"", "[]", "\"/d\"", "[]", "\"/c\"", "\"/sh\"", "\"/ui\"",
      "\"/l\"", "\"/m\"", "[\"e\", \"/b\", true, false]", "[]", "[[\"p\", 1, \"/p\"]]", "\"/t\"",
      "\".A\"", "false", "\"/session\"",
      "[\"com.a.b\", \"N\", \"direct\", \"/e\", \"s\", \"p\", [], [], \"a\", true, \"none\", \"/i\", \"h\"]",
      "\"org.x\""};
  // Joins the first `n` values with commas. `n` may not exceed the 21 entries of `fields`, since
  // the index is not checked.
  auto first = [&](std::size_t n) {
    std::string out;
    for (std::size_t i = 0; i < n; ++i) out += (i ? ", " : "") + fields[i];
    return out;
  };
  // Nineteen values reach up to `session_dir`. Only `capsule` and `host_package_id` are left, and
  // both may be missing at the end.
  EXPECT_EQ(from_array(first(19)), "accepted");
  // Five values end before `daemon_binary`, which has no default, so reading stops right there and
  // the length equals the number of values.
  EXPECT_EQ(from_array(first(5)), "invalid length 5, expected struct LaunchManifest with 21 elements");
  // Positions 11 to 15 are `launcher_ui_binary` to `provisioned_apks`, which are passed over when
  // the array has ended. Reading fails at `apk_path` in position 16, so 10, 12 and 14 values all
  // report length 15.
  for (std::size_t n : {10u, 12u, 14u}) {
    EXPECT_EQ(from_array(first(n)), "invalid length 15, expected struct LaunchManifest with 21 elements") << n;
  }
  // The missing value is `session_dir`, in position 19 and required, so 18 is reported.
  EXPECT_EQ(from_array(first(18)), "invalid length 18, expected struct LaunchManifest with 21 elements");
  // An element beyond the last field is left unread, whatever it holds.
  EXPECT_EQ(from_array(first(21) + ", {unread = 1}"), "accepted");
  // An empty table in position 20 counts as a capsule that is present, so its own required keys
  // apply. Leaving the value out altogether is accepted, as the case with nineteen values shows.
  EXPECT_EQ(from_array(first(19) + ", {}"), "missing field `product_id`");

  // One document supplies both a positional record with a spare fourth element and a date. Each
  // value is moved out of its own entry, so the first read does not disturb the second.
  auto root = toml_parse("m = [\"p\", 3, \"/p\", {unread = true}]\nd = 1979-05-27\n");
  ASSERT_TRUE(root.has_value());
  EXPECT_EQ(provisioned_apk_from_toml(std::move(root->entries[0].value)).value(), (ProvisionedApk{"p", 3, "/p"}));
  auto from_datetime = launch_manifest_from_toml(std::move(root->entries[1].value));
  ASSERT_FALSE(from_datetime.has_value());
  // The manifest skips unknown keys, so the date's private key is passed over and the first
  // required field is found missing.
  EXPECT_EQ(from_datetime.error().message, "missing field `remote_root`");
}

TEST(LaunchManifest, ReadingTheTextGivesTheReportOrTheRecord) {
  auto plain = read_launch_manifest(manifest());
  // The three bytes are the UTF-8 byte-order mark, which may stand before the first key without
  // changing the record.
  auto marked = read_launch_manifest("\xEF\xBB\xBF" + manifest());
  ASSERT_TRUE(plain.has_value() && marked.has_value());
  EXPECT_EQ(*plain, *marked);

  auto bad = read_launch_manifest(manifest("adb_port = 1\n"));
  ASSERT_FALSE(bad.has_value());
  EXPECT_EQ(bad.error().text,
            "TOML parse error at line 13, column 1\n   |\n13 | adb_port = 1\n   | ^\n"
            "duplicate key `adb_port` in document root\n");
}

}  // namespace
}  // namespace korvo::manifest
