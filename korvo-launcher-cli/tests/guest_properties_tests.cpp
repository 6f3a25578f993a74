/*
 * Checks how zone names are cleaned or refused, how one is chosen from two strings and then a
 * symbolic link, and how ABI property names are answered for a host. The name table sets the
 * refusals that the choice test then relies on, since a refused string sends the search on to the
 * next source. Only the choice test touches the file system, inside its own temporary directory.
 */
#include <filesystem>

#include <gtest/gtest.h>

#include "guest_properties.hpp"
#include "korvo/testing/scratch.hpp"

namespace korvo::cli {
namespace {

namespace fs = testing::fs;
using O = std::optional<std::string_view>;

TEST(Timezone, NamesAccepted) {
  struct Case {
    std::string_view text;
    std::optional<std::string> name;
  } cases[] = {
      {":Asia/Tokyo ", "Asia/Tokyo"},
      {"Etc/GMT+3", "Etc/GMT+3"},
      {"America/Port_of_Spain", "America/Port_of_Spain"},
      {"../etc/passwd", std::nullopt},
      {"posix/Europe/Paris", std::nullopt},
      {"right/UTC", std::nullopt},
      {"localtime", std::nullopt},
      {"posixrules", std::nullopt},
      {"/usr/share/zoneinfo/Europe/Paris", std::nullopt},
      {"Europe/Pa ris", std::nullopt},
      {"Europe/Zürich", std::nullopt},
      {"  ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(normalize_timezone_name(c.text), c.name) << c.text;
  EXPECT_EQ(timezone_from_link_target("/usr/share/zoneinfo/America/New_York"), "America/New_York");
  EXPECT_EQ(timezone_from_link_target("../usr/share/zoneinfo/Europe/Berlin"), "Europe/Berlin");
  // The posix/ refusal holds for link targets too, once the zoneinfo directory is taken off.
  EXPECT_EQ(timezone_from_link_target("/usr/share/zoneinfo/posix/Europe/Berlin"), std::nullopt);
  EXPECT_EQ(timezone_from_link_target("/etc/zones/Berlin"), std::nullopt);
}

TEST(Timezone, ChosenFromVariablesThenTheLink) {
  testing::TempDir dir;
  std::string link = dir / "etc/localtime";
  fs::create_directories(dir / "etc");
  EXPECT_EQ(detect_timezone_from(O(":Asia/Tokyo "), O("Europe/Paris"), link), "Asia/Tokyo");
  EXPECT_EQ(detect_timezone_from(O("../etc/passwd"), O("Europe/Paris"), link), "Europe/Paris");
  EXPECT_EQ(detect_timezone_from(O(), O("localtime"), link), "UTC");  // no link there

  // Nothing is created at the target: the zone comes from the link's text, so a dangling link will
  // do.
  fs::create_symlink("../usr/share/zoneinfo/Europe/Berlin", link);
  EXPECT_EQ(detect_timezone_from(O(), O("right/UTC"), link), "Europe/Berlin");
  fs::remove(link);

  // A link to a link: the second one names the zone.
  fs::create_symlink("zone", link);
  // The first link's target is relative, so it has to be looked up beside that link, in etc, not
  // in the working directory.
  fs::create_symlink("/usr/share/zoneinfo/America/New_York", dir / "etc/zone");
  EXPECT_EQ(detect_timezone_from(O(), O(), link), "America/New_York");
  fs::remove(link);

  fs::create_symlink("localtime", link);  // a loop ends the search
  EXPECT_EQ(detect_timezone_from(O(), O(), link), "UTC");
  fs::remove(link);
  fs::create_symlink("/usr/share/zoneinfo/posix/Europe/Berlin", link);
  EXPECT_EQ(detect_timezone_from(O(), O(), link), "UTC");
}

TEST(AbiProperties, HostAndSelection) {
  EXPECT_EQ(selected_native_abi("ro.product.cpu.abi", "x86_64", O()), "x86_64");
  EXPECT_EQ(selected_native_abi("ro.product.cpu.abilist", "x86_64", O()), "x86_64,arm64-v8a");
  EXPECT_EQ(selected_native_abi("ro.product.cpu.abi", "x86_64", O("arm64-v8a")), "arm64-v8a");
  // A selection shrinks even a list property to that one ABI.
  EXPECT_EQ(selected_native_abi("ro.system.product.cpu.abilist64", "x86_64", O("arm64-v8a")), "arm64-v8a");
  EXPECT_EQ(selected_native_abi("ro.arch", "x86_64", O("x86_64")), "x86_64");
  // The empty string is an answer, a known property without a value; nullopt below marks a name
  // that is no ABI property.
  EXPECT_EQ(selected_native_abi("ro.product.cpu.abilist32", "arm64", O()), "");
  EXPECT_EQ(selected_native_abi("ro.arch", "arm64", O()), "arm64-v8a");
  EXPECT_EQ(selected_native_abi("ro.product.model", "x86_64", O()), std::nullopt);
}

}  // namespace
}  // namespace korvo::cli
