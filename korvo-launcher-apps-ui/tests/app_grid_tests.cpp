/*
 * Checks how installed apps, running apps and the stopping and launching lists become the
 * launcher's tiles, then how tiles are filtered by name, given an initial and stamped for their
 * icon file. The two builders at the top make app records, and the grid tests pass them to
 * build_app_grid_rows and compare the tiles it returns. Filtering is tested on hand-made entries.
 * The tests share no state, and the stamp test alone touches the disk, inside a temporary
 * directory.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

#include "app_grid.hpp"
#include "korvo/testing/scratch.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;

p::AppSummary app(std::string package, std::optional<std::string> label = std::nullopt) {
  return {.details = {{.package_name = std::move(package), .label = std::move(label)}}};
}
p::AppSummary member(std::string package, std::string bundle, std::optional<std::string> primary = std::nullopt) {
  p::AppSummary a = app(std::move(package));
  a.details.edit([&](auto& d) {
    d.bundle_id = std::move(bundle);
    d.bundle_primary_component = std::move(primary);
  });
  return a;
}

// "package:flags" for each tile, the flags r(unning) s(topping) l(aunching) n(o ABI).
std::vector<std::string> summary(const std::vector<AppGridEntry>& entries) {
  // Flags are appended in a fixed order, so a running and stopping tile reads "rs". A tile with no
  // flag still ends in its colon.
  std::vector<std::string> out;
  for (const auto& e : entries) {
    std::string flags;
    if (e.running) flags += 'r';
    if (e.stopping) flags += 's';
    if (e.launching) flags += 'l';
    if (e.no_abi) flags += 'n';
    out.push_back(e.package_name + ":" + flags);
  }
  return out;
}

// Eleven installed apps give six tiles: the hidden app and app.grapheneos.gmscompat get none,
// though both are running, and the six bundle members fold into three tiles.
TEST(AppGrid, TilesTheirOrderAndRunStatus) {
  p::AppSummary hidden = app("org.example.hidden");
  hidden.desktop_entry_visible = false;
  p::AppSummary no_abi = app("org.example.native");
  no_abi.native_abis = {"arm64-v8a"};
  no_abi.native_abi_compatible = false;
  p::AppSummary pure_java = app("org.example.java");
  pure_java.native_abi_compatible = false;  // ships no native code at all
  const std::vector<p::AppSummary> installed = {
      member("com.b.main", "suite.b"),
      app("org.example.notes", "Notes"),
      member("com.a.helper", "suite.a", " com.a.main "),  // names no member exactly: the first leads
      hidden,
      app("app.grapheneos.gmscompat"),
      member("com.ab.one", "suite.ab", "com.ab.two"),
      member("com.a.main", "suite.a"),
      no_abi,
      member("com.ab.two", "suite.ab"),
      pure_java,
      member("com.b.extra", "suite.b"),
  };
  const std::vector<p::RunningAppSummary> running = {
      {.package_name = "org.example.java"},
      // Runs under another package's name: that tile runs, not its own.
      {.package_name = "com.host", .launcher_package_name = "com.b.extra"},
      {.package_name = "org.example.hidden"},
      {.package_name = "app.grapheneos.gmscompat"},
  };
  // The third argument marks stopping apps, the fourth launching ones. A member's mark goes to its
  // bundle's tile, so stopping com.ab.one shows on com.ab.two. Running suppresses the launching
  // mark, as on org.example.java and com.b.main, but stopping does not, hence "sl".
  const auto entries =
      build_app_grid_rows(installed, running, {"org.example.java", "com.ab.one"},
                          {"org.example.java", "org.example.notes", "com.host", "com.ab.two", "com.b.main"});
  // Apps of no bundle in the daemon's order, then the bundles by id, "suite.a" before "suite.ab".
  EXPECT_EQ(summary(entries), (std::vector<std::string>{"org.example.notes:l", "org.example.native:n",
                                                         "org.example.java:rs", "com.a.helper:", "com.ab.two:sl",
                                                         "com.b.main:r"}));
}

TEST(AppGrid, DisplayNamesAndVersionsComeFromThePrimary) {
  p::AppSummary primary = member("com.a.main", "suite.a");
  primary.details.edit([](auto& d) {
    d.label = " Suite ";
    d.version_name = "2.1";
    d.icon_path = "/icons/suite.png";
  });
  const auto entries = build_app_grid_rows({member("com.a.helper", "suite.a", "com.a.main"), primary,
                                            app("org.example.blank", " \u00a0\t"), app("org.example.x", "X")},
                                           {}, {}, {});
  ASSERT_EQ(entries.size(), 3u);
  // A label of blanks, the no-break space included, counts as none, so the package name is shown.
  // A label with visible text keeps its outer spaces, as " Suite " does below.
  EXPECT_EQ(entries[0].display_name, "org.example.blank");
  EXPECT_EQ(entries[0].version_name, "");
  EXPECT_EQ(entries[2].display_name, " Suite ");
  EXPECT_EQ(entries[2].package_name, "com.a.main");
  EXPECT_EQ(entries[2].version_name, "2.1");
  EXPECT_EQ(entries[2].icon_path, "/icons/suite.png");
}

TEST(AppGrid, TheFilterMatchesDisplayNamesInAnyCase) {
  std::vector<AppGridEntry> entries;
  // The literals are split after the escapes because a hex escape takes in every hex digit that
  // follows, and the next letter is a "c" or an "e".
  for (const char* name : {"Racer GT", "Notes", "\xC3\x89" "cole", "org.example.racer", "Stra\xC3\x9F" "e"})
    entries.push_back({.package_name = std::string("pkg.") + name, .display_name = name});
  const auto names = [&](std::string_view filter) {
    std::vector<std::string> out;
    for (const auto& e : filter_app_grid_rows(entries, filter)) out.push_back(e.display_name);
    return out;
  };
  using Names = std::vector<std::string>;
  // The filter is trimmed first, of the ideographic space too, which leaves "rac" after case
  // folding.
  EXPECT_EQ(names("  rAC \u3000"), (Names{"Racer GT", "org.example.racer"}));
  EXPECT_EQ(names("\xC3\x89" "CO"), (Names{"\xC3\x89" "cole"}));  // É in the filter finds é
  EXPECT_EQ(names("pkg."), Names{});                                   // the package is not searched
  EXPECT_EQ(names("zzz"), Names{});
  EXPECT_EQ(names(" \t "), (Names{"Racer GT", "Notes", "\xC3\x89" "cole", "org.example.racer", "Stra\xC3\x9F" "e"}));
}

TEST(AppGrid, Initials) {
  // ASCII letters are raised to capitals, while é stays as it is. An invalid byte counts as a
  // character that shows and becomes U+FFFD; a name with nothing to show gives "?".
  for (const auto& [name, initial] : std::vector<std::pair<std::string, std::string>>{
           {"racer", "R"}, {"Notes", "N"}, {"\xC3\xA9" "cole", "\xC3\xA9"}, {"\xE6\x97\xA5\xE8\xA8\x98", "\xE6\x97\xA5"},
           {"9lives", "9"}, {"", "?"}, {"\xFFx", "\uFFFD"}, {"\xF0\x9F\x8E\xAE pad", "\xF0\x9F\x8E\xAE"},
           // What draws nothing of its own is passed over to the first character that shows.
           {"\u202Ekpa.live", "K"}, {"\u2067\u200F\u05E9", "\u05E9"}, {"\uFEFF\u200B\u2060notes", "N"},
           {" \t\u00A0x", "X"}, {"\u0301\u0301e", "E"}, {"\U000E0041\uFE0Fq", "Q"}, {"\u202E\u202C", "?"},
           {"\u202E\xFF", "\uFFFD"}})
    EXPECT_EQ(grid_initial(name), initial) << name;
}

TEST(AppGrid, IconStampsFollowTheFilesContent) {
  korvo::testing::TempDir dir;
  const std::string icon = dir.str() + "/icon.png";
  const std::string link = dir.str() + "/link.png";
  EXPECT_EQ(icon_file_stamp(std::nullopt), std::nullopt);
  EXPECT_EQ(icon_file_stamp(icon), std::nullopt);
  // The unnamed stream closes at the end of this statement, so the four bytes are in the file
  // before it is stamped.
  std::ofstream(icon) << "1234";
  ASSERT_EQ(::symlink(icon.c_str(), link.c_str()), 0);
  const auto stamp = icon_file_stamp(icon);
  ASSERT_TRUE(stamp);
  EXPECT_EQ(stamp->size, 4u);
  EXPECT_EQ(icon_file_stamp(link), stamp);  // followed to the file
  // Moves the modification time ten seconds on and leaves the access time alone. The size stays 4,
  // so the time by itself must change the stamp.
  const struct timespec times[2] = {{0, UTIME_OMIT}, {stamp->seconds + 10, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, icon.c_str(), times, 0), 0);
  EXPECT_NE(icon_file_stamp(icon), stamp);
}

}  // namespace
}  // namespace korvo::launcher
