// The device identity pages' rules, and the host probe against fake property programs.
#include <gtest/gtest.h>
#include <signal.h>

#include <fmt/format.h>

#include <cerrno>
#include <map>
#include <string>

#include "device_identity.hpp"
#include "host_identity_probe.hpp"
#include "korvo/support/file.hpp"
#include "korvo/testing/scratch.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
namespace identity = p::device_identity;
using korvo::testing::TempDir;
using korvo::testing::write_script;
using korvo::testing::write_text;

// A property program: for each key it knows, what it prints and its exit code; any other key
// exits 1. Every key it is asked for is logged.
struct FakeProgram {
  std::map<std::string, std::pair<std::string, int>> answers;
  bool hangs_on_vendor_model = false;
};

std::string script_of(const FakeProgram& program, const std::string& log, const std::string& pid_file) {
  std::string out = fmt::format("#!/bin/sh\necho \"$1\" >> '{}'\ncase \"$1\" in\n", log);
  if (program.hangs_on_vendor_model)
    out += fmt::format("  ro.product.vendor.model) echo $$ > '{}'; exec /bin/sleep 30 ;;\n", pid_file);
  for (const auto& [key, answer] : program.answers)
    out += fmt::format("  {}) printf '%s' '{}'; exit {} ;;\n", key, answer.first, answer.second);
  return out + "esac\nexit 1\n";
}

struct Probe {
  TempDir dir;
  HostIdentitySources sources;
  std::string pid_file = dir / "hung.pid";

  // The first program is found on the search path as "getprop"; the other two by their paths.
  explicit Probe(const std::vector<std::optional<FakeProgram>>& programs) {
    sources.devicetree_model = dir / "model";
    sources.environment = std::vector<std::string>{"PATH=" + (dir / "bin")};
    sources.property_programs = {"getprop", dir / "usr-getprop", dir / "system-getprop"};
    for (std::size_t i = 0; i < programs.size(); ++i) {
      if (!programs[i]) continue;
      const std::string path = i == 0 ? dir / "bin/getprop" : sources.property_programs[i];
      write_script(path, script_of(*programs[i], log(i), pid_file));
    }
  }
  std::string log(std::size_t program) const { return dir / fmt::format("asked-{}", program); }
  std::string asked(std::size_t program) const { return read_file(log(program)).value_or(""); }
};

p::DeviceIdentityOverride only_model(std::string model) {
  p::DeviceIdentityOverride out;
  out.model = std::move(model);
  return out;
}

TEST(HostIdentityProbe, PropertiesAndTheBoardModelGiveTheIdentity) {
  struct Case {
    const char* name;
    std::vector<std::optional<FakeProgram>> programs;
    std::optional<std::string> board;
    std::optional<p::DeviceIdentityOverride> found;
  };
  p::DeviceIdentityOverride pixel = only_model("Pixel 7");
  pixel.manufacturer = "Google";
  const Case cases[] = {
      {"a placeholder vendor value falls back to the plain key",
       {FakeProgram{{{"ro.product.vendor.model", {"generic", 0}},
                     {"ro.product.model", {"Pixel 7\n", 0}},
                     {"ro.product.manufacturer", {"  Google ", 0}}}}},
       "Board\n",
       pixel},
      {"no program: the board model alone, its NUL taken away",
       {},
       std::string("Example Board Rev 1.4\0", 22),
       only_model("Example Board Rev 1.4")},
      {"a manufacturer without a model is nothing",
       {FakeProgram{{{"ro.product.vendor.manufacturer", {"Acme", 0}}}}},
       std::nullopt,
       std::nullopt},
      {"a board model of NULs or blanks is nothing", {}, std::string("\0\0 ", 3), std::nullopt},
      {"an empty answer with exit 0 ends the program list",
       {FakeProgram{{{"ro.product.vendor.model", {"", 0}}, {"ro.product.model", {"Plain", 0}}}},
        FakeProgram{{{"ro.product.vendor.model", {"Second", 0}}}}},
       std::nullopt,
       only_model("Plain")},
      {"exit 1 moves on to the next program",
       {FakeProgram{{{"ro.product.vendor.model", {"First", 1}}}},
        FakeProgram{{{"ro.product.vendor.model", {"Second", 0}}}}},
       std::nullopt,
       only_model("Second")},
      {"a program that exits 0 wins with what it printed, even after a failure",
       {FakeProgram{{{"ro.product.vendor.model", {"generic device", 0}}}},
        FakeProgram{{{"ro.product.model", {"Unknown phone", 0}}}}},
       std::nullopt,
       only_model("Unknown phone")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Probe probe(c.programs);
    if (c.board) write_text(probe.sources.devicetree_model, *c.board);
    EXPECT_EQ(probe_host_device_identity(probe.sources), c.found);
  }
}

TEST(HostIdentityProbe, TheSecondProgramIsNotAskedOnceTheFirstAnswers) {
  Probe probe({FakeProgram{{{"ro.product.vendor.model", {"", 0}}, {"ro.product.model", {"Plain", 0}}}},
               FakeProgram{{{"ro.product.vendor.model", {"Second", 0}}}}});
  ASSERT_TRUE(probe_host_device_identity(probe.sources));
  const std::string first = probe.asked(0);
  EXPECT_NE(first.find("ro.product.vendor.model\nro.product.model\n"), std::string::npos) << first;
  // The first program exits 1 for the keys it does not know, so only those reach the second.
  EXPECT_EQ(probe.asked(1).find("ro.product.model\n"), std::string::npos) << probe.asked(1);
  EXPECT_EQ(probe.asked(1).find("ro.product.vendor.model\n"), std::string::npos) << probe.asked(1);
}

TEST(HostIdentityProbe, AProgramThatHangsIsKilledAndReapedAndTheNextAnswers) {
  Probe probe({FakeProgram{{}, true}, FakeProgram{{{"ro.product.vendor.model", {"Second", 0}}}}});
  EXPECT_EQ(probe_host_device_identity(probe.sources), only_model("Second"));
  auto pid = read_file(probe.pid_file);
  ASSERT_TRUE(pid);
  // Gone, not left as a zombie: a zombie still answers signal 0.
  EXPECT_EQ(::kill(std::stoi(*pid), 0), -1);
  EXPECT_EQ(errno, ESRCH);
}

TEST(HostIdentityProbe, CleaningTrimsBlanksThenNulsAndDropsPlaceholders) {
  const std::pair<std::optional<std::string>, std::optional<std::string>> cases[] = {
      {std::string(" Foo \0", 6), "Foo "},  // the blank before the NUL stays
      {"\n\t Pixel\n", "Pixel"},
      {"UNKNOWN", std::nullopt},
      {"Generic", std::nullopt},
      {"generic device", std::nullopt},
      {"generic-device", "generic-device"},
      {"Unknown phone", "Unknown phone"},
      {"   ", std::nullopt},
      {std::nullopt, std::nullopt},
  };
  for (const auto& [raw, cleaned] : cases) EXPECT_EQ(clean_identity_value(raw), cleaned) << raw.value_or("<absent>");
}

p::LauncherDeviceIdentitySettings stored() {
  p::DeviceIdentityOverride blanks;
  blanks.model = "  ";
  p::DeviceIdentityOverride typed;
  typed.model = "  Pixel  ";
  typed.product = "kept out of the page";
  return {identity::Predefined{{p::PredefinedDeviceIdentity::GooglePixel6}},
          true,
          {{"com.example.typed", identity::Custom{{typed}}, true},
           {"com.example.blank", identity::Custom{{blanks}}, false},
           {"com.example.host", identity::HostAndroid{}, false}}};
}

TEST(DeviceIdentityRules, EachScopeShowsItsProfileIdSuffixAndResolvedFields) {
  struct Case {
    std::optional<std::string> package;
    DeviceIdentityView view;
  };
  p::DeviceIdentityOverride pixel;
  pixel.model = "Pixel";
  pixel.product = "kept out of the page";
  const Case cases[] = {
      {std::nullopt, {"pixel6", true, {}}},
      {"com.example.typed", {"custom", true, pixel}},
      {"com.example.blank", {"custom", false, {}}},
      {"com.example.host", {"host", false, {}}},
      {"com.example.none", {"platform-default", false, {}}},
  };
  for (const Case& c : cases) EXPECT_EQ(device_identity_view(stored(), c.package), c.view) << c.package.value_or("global");
  EXPECT_EQ(device_identity_view({}, std::nullopt), DeviceIdentityView{});
}

TEST(DeviceIdentityRules, AChoiceKeepsTheStoredSuffixAndCustomOrAStrangeIdSendsNothing) {
  struct Case {
    std::optional<std::string> package;
    const char* id;
    std::optional<DeviceIdentityChoice> choice;
  };
  const Case cases[] = {
      {std::nullopt, "platform-default", DeviceIdentityChoice{std::nullopt, true}},
      {std::nullopt, "default", DeviceIdentityChoice{identity::Default{}, true}},
      {"com.example.typed", "pixel9", DeviceIdentityChoice{identity::Predefined{{p::PredefinedDeviceIdentity::GooglePixel9}}, true}},
      {"com.example.none", "galaxy-s24",
       DeviceIdentityChoice{identity::Predefined{{p::PredefinedDeviceIdentity::SamsungGalaxyS24}}, false}},
      {"com.example.none", "host", DeviceIdentityChoice{identity::HostAndroid{}, false}},
      {"com.example.typed", "custom", std::nullopt},  // over a stored custom identity too
      {std::nullopt, "custom", std::nullopt},
      {std::nullopt, "Pixel9", std::nullopt},
      {std::nullopt, "", std::nullopt},
  };
  for (const Case& c : cases)
    EXPECT_EQ(prepare_device_identity_request(stored(), c.package, c.id), c.choice) << c.package.value_or("global") << " " << c.id;
}

}  // namespace
}  // namespace korvo::launcher
