#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "getprop.hpp"
#include "property_listing.hpp"

namespace korvo::cli {
namespace {

std::map<std::string, std::string> as_map(const PropertyEntries& table) { return {table.begin(), table.end()}; }

const PropertyEntries& defaults() {
  static const PropertyEntries table = build_property_table(std::nullopt, std::nullopt, "UTC");
  return table;
}

TEST(PropertyEntries, DefaultsAbiAndTimezone) {
  const auto& table = defaults();
  ASSERT_EQ(table.size(), 57u);
  std::set<std::string> names;
  for (const auto& entry : table) names.insert(entry.first);
  EXPECT_EQ(names.size(), 57u);
  EXPECT_EQ(table.front(), (std::pair<std::string, std::string>{"ro.input.resampling", "0"}));
  EXPECT_EQ(table[47], (std::pair<std::string, std::string>{"ro.boot.qemu", "0"}));
  EXPECT_EQ(table.back(), (std::pair<std::string, std::string>{"persist.sys.timezone", "UTC"}));
  auto map = as_map(table);
  EXPECT_EQ(map["ro.product.model"], "Korvo");
  EXPECT_EQ(map["ro.product.cpu.abi"], "x86_64");
  EXPECT_EQ(map["ro.product.cpu.abilist"], "x86_64,arm64-v8a");
  EXPECT_EQ(map["ro.product.cpu.abilist32"], "");
  EXPECT_EQ(map.begin()->first, "build.version.extensions.b");
  EXPECT_EQ(as_map(build_property_table(std::nullopt, std::nullopt, "Europe/Paris"))["persist.sys.timezone"],
            "Europe/Paris");
}

TEST(PropertyEntries, SelectedAbi) {
  auto arm = as_map(build_property_table(std::nullopt, "arm64-v8a", "UTC"));
  for (const char* name : {"ro.system.product.cpu.abilist", "ro.system.product.cpu.abilist64", "ro.product.cpu.abilist",
                           "ro.product.cpu.abilist64", "ro.product.cpu.abi", "ro.arch"}) {
    EXPECT_EQ(arm[name], "arm64-v8a") << name;
  }
  EXPECT_EQ(arm["ro.system.product.cpu.abilist32"], "");
  EXPECT_EQ(arm["ro.product.cpu.abilist32"], "");
  for (const char* other : {"x86_64", "ARM64-V8A", "", "arm64-v8a "}) {
    EXPECT_EQ(build_property_table(std::nullopt, other, "UTC"), defaults()) << other;
  }
}

TEST(PropertyEntries, IdentityOverrides) {
  auto table = build_property_table(
      R"( [ ["ro.product.model" , "Pixel 9"], ["ro.product.brand","google"], ["ro.product.model","Pixel 9 Pro"],
           ["ro.arch","arm"], ["persist.sys.timezone","Mars"], ["ro.product.cpu.abi","mips"], ["not.a.default","x"] ] )",
      std::nullopt, "UTC");
  auto expected = defaults();
  for (auto& entry : expected) {
    if (entry.first == "ro.product.model") entry.second = "Pixel 9 Pro";
    if (entry.first == "ro.product.brand") entry.second = "google";
  }
  EXPECT_EQ(table, expected);
  EXPECT_EQ(build_property_table("[]", std::nullopt, "UTC"), defaults());
}

TEST(PropertyEntries, MalformedIdentityKeepsEveryDefault) {
  for (const char* document : {"", "   ", R"({"ro.product.model":"X"})", R"([["ro.product.model","X"],["a","b","c"]])",
                               R"([["ro.product.model"]])", R"([["ro.product.model",1]])", R"([["ro.product.model",null]])",
                               R"([["ro.product.model","X"],])", R"([["ro.product.model","X"]] x)", "[", "true"}) {
    testing::internal::CaptureStderr();
    auto table = build_property_table(document, std::nullopt, "UTC");
    std::string warning = testing::internal::GetCapturedStderr();
    EXPECT_EQ(table, defaults()) << document;
    EXPECT_TRUE(warning.starts_with("korvo-runtime[properties]: ignoring malformed KORVO_DEVICE_IDENTITY_JSON: "))
        << warning;
    EXPECT_NE(warning.find(" line "), std::string::npos) << warning;
    EXPECT_TRUE(warning.ends_with("\n") && warning.find('\n') == warning.size() - 1) << warning;
  }
}

TEST(PropertyListing, Text) {
  EXPECT_EQ(property_map_format_getprop({}), "");
  EXPECT_EQ(property_map_format_getprop({{"ro.product.model", "a]: [b\nc"}, {"ro.build.version.sdk", "36"}}),
            "[ro.build.version.sdk]: [36]\n[ro.product.model]: [a]: [b\nc]\n");
}

}  // namespace
}  // namespace korvo::cli
