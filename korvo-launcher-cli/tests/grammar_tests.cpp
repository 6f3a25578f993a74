#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "grammar.hpp"
#include "identity_args.hpp"
#include "setting_args.hpp"

namespace korvo::cli {
namespace {

using namespace command;
namespace p = protocol;
using Args = std::vector<std::string>;

Parsed<CliCommand> parse(Args args) {
  ArgCursor cursor(std::move(args));
  return parse_command_line(cursor);
}

std::string joined(const Args& args) {
  std::string out;
  for (const auto& a : args) out += "[" + a + "]";
  return out;
}

constexpr const char* uuid = "6f9619ff-8b86-d011-b42d-00c04fc964ff";

TEST(Grammar, ErrorTexts) {
  struct Case {
    Args args;
    std::string error;
  } cases[] = {
      {{"status", "extra"}, "unexpected extra argument: extra"},
      {{"Status"}, "unknown command: Status"},
      {{"stat"}, "unknown command: stat"},
      {{"--help"}, "unknown command: --help"},
      {{"uninstall"}, "missing value for package_name"},
      {{"install"}, "missing value for apk_path"},
      {{"launch", "p", "--display-sinks", "a,,b"}, "display sink name must not be empty"},
      {{"launch", "p", "--display-sinks", "a,"}, "display sink name must not be empty"},
      {{"launch", "p", "--display-sinks", ""}, "display sink name must not be empty"},
      {{"launch", "p", "--display-sink", "  "}, "display sink name must not be empty"},
      {{"launch", "p", "--display-sinks"}, "missing value for display_sinks"},
      {{"launch", "p", "Main", "--headless", "Other"}, "unexpected argument: Other"},
      {{"reauthenticate-account", "0"}, "account_id must be greater than zero"},
      {{"reauthenticate-account", "-7"}, "invalid account_id `-7`: invalid digit found in string"},
      {{"reauthenticate-account", "7 "}, "invalid account_id `7 `: invalid digit found in string"},
      {{"reauthenticate-account", "+"}, "invalid account_id `+`: invalid digit found in string"},
      {{"reauthenticate-account", ""}, "invalid account_id ``: cannot parse integer from empty string"},
      {{"reauthenticate-account", "18446744073709551616"},
       "invalid account_id `18446744073709551616`: number too large to fit in target type"},
      {{"reauthenticate-account", "x", "extra"}, "invalid account_id `x`: invalid digit found in string"},
      {{"set-permission", "p", "android.permission.CAMERA", "bogus", "extra"},
       "invalid permission state `bogus`: unknown permission state"},
      {{"set-app-op", "p", "OP", "Allow"}, "invalid app op mode `Allow`: unknown app op mode"},
      {{"abi-set-app", "p", "ARM64-V8A"}, "invalid ABI preference `ARM64-V8A`: unknown ABI preference"},
      {{"package-cache"}, "usage: korvo package-cache refresh [package_name]"},
      {{"package-cache", "clean"}, "usage: korvo package-cache refresh [package_name]"},
      {{"package-cache", "refresh", "p", "q"}, "unexpected extra argument: q"},
      {{"app"}, "missing app subcommand (entry | launch | launcher-ui)"},
      {{"app", "run"}, "unknown app subcommand: run"},
      {{"app", "entry", "--gui"}, "app entry: unexpected argument: --gui"},
      {{"stores"}, "missing stores subcommand (list | install)"},
      {{"stores", "remove"}, "unknown stores subcommand: remove"},
      {{"extensions"}, "missing extensions subcommand (list | install | set-live | uninstall)"},
      {{"extensions", "install", "b.zip", "--force"}, "extensions install: unexpected argument: --force"},
      {{"extensions", "set-live", "e1", "yes"},
       "invalid live_mode `yes` (use on/off, true/false, or enabled/disabled)"},
      {{"extensions", "set-live", "e1"}, "missing value for live_mode"},
      {{"logs", "a", "b"}, "unexpected extra argument: b"},
      {{"graphics"},
       "missing graphics subcommand (list-profiles | show | set-app | clear-app | set-global | "
       "set-global-resolution | set-app-resolution)"},
      {{"graphics", "Show"}, "unknown graphics subcommand: Show"},
      {{"graphics", "set-global", "Default"},
       "unknown graphics preference `Default` (expected one of: default, prefer-gles, prefer-vulkan)"},
      {{"graphics", "set-global", "default", "--profile", "x"},
       "unknown graphics profile `x` (expected one of: host, adreno830, adreno740, mali-g720, xclipse950)"},
      {{"graphics", "set-global", "default", "--profile"}, "missing value for profile"},
      {{"graphics", "set-app", "p", "default", "--profil", "x"}, "unexpected argument: --profil"},
      {{"graphics", "set-global-resolution", "inherit"},
       "unknown render resolution `inherit` (expected one of: native, app)"},
      {{"graphics", "set-app-resolution", "p", "native", "x"}, "unexpected extra argument: x"},
      {{"display-set-default", "1920", "1080", "0"}, "display density_dpi must be greater than zero"},
      {{"display-set-default", "0", "0", "0"}, "display width must be greater than zero"},
      {{"display-set-default", "0", "1080", "240", "x"}, "unexpected extra argument: x"},
      {{"display-set-default", "1920", "1080"}, "missing value for density_dpi"},
      {{"display-set-default", "1920px", "1080", "240"}, "invalid width `1920px`: invalid digit found in string"},
      {{"display-set-app", "p", "4294967296", "1", "1"},
       "invalid width `4294967296`: number too large to fit in target type"},
      {{"identity-set", "Pixel9"},
       "unknown identity profile `Pixel9` (expected default, host, platform-default, custom, or one of: pixel9, "
       "pixel6, galaxy-s24, redmi-note-13, oneplus12)"},
      {{"identity-set"}, "missing value for profile"},
      {{"identity-set-app", "com.example.app", "reset"},
       "per-app identity requires an explicit profile (use identity-clear-app to remove                  the "
       "override)"},
      {{"identity-set", "host", "--model"}, "--model is only valid with the `custom` profile"},
      {{"identity-set", "custom"}, "custom profile requires at least one field (e.g. --model)"},
      {{"identity-set", "custom", "--model", "  "}, "custom profile requires at least one field (e.g. --model)"},
      {{"identity-set", "custom", "--model"}, "missing value for model"},
      {{"identity-set", "custom", "--build-id"}, "missing value for build-id"},
      {{"identity-set", "custom", "-model", "X"}, "unexpected argument: -model"},
      {{"controls"},
       "missing controls subcommand (list | show | create | save | import | export | validate | delete | "
       "assignments | assign | clear | edit)"},
      {{"controls", "List"}, "unknown controls subcommand: List"},
      {{"controls", "show"}, "missing value for profile_id"},
      {{"controls", "create", "touch_dual_stick", "My"},
       "unknown input template `touch_dual_stick` (expected blank, native-gamepad, keyboard-mouse, "
       "touch-dual-stick, or touch-single-stick)"},
      {{"controls", "create", "blank"}, "missing value for name"},
      {{"controls", "assignments", "extra"}, "unexpected extra argument: extra"},
      {{"controls", "assign", "p"}, "missing value for profile_id"},
      {{"synthetic-gamepads"}, "missing synthetic-gamepads subcommand (set | button | axes | state | clear-rumble)"},
      {{"synthetic-gamepads", "reset"}, "unknown synthetic-gamepads subcommand: reset"},
      {{"synthetic-gamepads", "state", "now"}, "unexpected extra argument: now"},
      {{"synthetic-gamepads", "set"}, "missing value for json_path"},
  };
  for (const Case& c : cases) {
    auto r = parse(c.args);
    ASSERT_FALSE(r) << joined(c.args);
    EXPECT_EQ(r.error(), c.error) << joined(c.args);
  }
}

TEST(Grammar, ProfileIdIsReadBeforeTheNextValue) {
  for (Args args : {Args{"controls", "show", "not-a-uuid"}, Args{"controls", "export", "not-a-uuid"}}) {
    auto r = parse(args);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("invalid input profile id `not-a-uuid`: ")) << r.error();
    EXPECT_GT(r.error().size(), std::string("invalid input profile id `not-a-uuid`: ").size());
  }
}

TEST(Grammar, ParsedCommands) {
  p::Uuid id = *p::Uuid::parse(uuid);
  p::DeviceIdentityOverride custom_fields;
  custom_fields.model = "B";
  custom_fields.build_id = " 7 ";  // stored as typed; only the emptiness test trims
  struct Case {
    Args args;
    CliCommand expected;
  } cases[] = {
      {{}, Status{}},
      {{"uninstall", "--all"}, Uninstall{"--all"}},
      {{"launch", "com.example.app", "--display-sinks", " a , b", "--display-sink", "x,y"},
       Launch{.package_name = "com.example.app", .display_sinks = {"a", "b", "x,y"}}},
      {{"launch", "p", "--anything", "--headless", "--headless", "--self-test-type", "a", "--self-test-type", "b"},
       Launch{.package_name = "p", .activity_name = "--anything", .headless = true, .self_test_type = "b"}},
      {{"reauthenticate-account", "+7"}, ReauthenticateAccount{7}},
      {{"extensions", "install", "b.zip", "--no-live", "--live", "--no-wait", "--allow-unsigned", "--allow-unsigned"},
       ExtensionsInstall{.bundle_path = "b.zip", .live_enabled = true, .wait = false, .allow_unsigned = true}},
      {{"extensions", "set-live", "e1", "disabled"}, ExtensionsSetLive{"e1", false}},
      {{"app", "entry", "--headless", "--headless"}, AppEntry{true}},
      {{"app", "entry"}, AppEntry{false}},
      {{"logs"}, Logs{}},
      {{"logs", "-x"}, Logs{"-x"}},
      {{"package-cache", "refresh"}, PackageCacheRefresh{}},
      {{"package-cache", "refresh", "p"}, PackageCacheRefresh{"p"}},
      {{"display-set-app", "p", "+1920", "1080", "240"}, DisplaySetApp{"p", {1920, 1080, 240}}},
      {{"abi-set-app", "p", "x86_64"}, AbiSetApp{"p", p::AbiPreference::ForceX86_64}},
      {{"abi-set-app", "p", "force-x86-64"}, AbiSetApp{"p", p::AbiPreference::ForceX86_64}},
      {{"set-permission", "p", "CAM", "granted"}, SetPermission{"p", "CAM", p::PermissionState::Granted}},
      {{"graphics", "set-global", "prefer-vulkan", "--profile", "adreno740", "--profile", "host"},
       GraphicsSetGlobal{p::GraphicsPreference::PreferVulkan, p::graphics_compat::Host{}}},
      {{"graphics", "set-app", "p", "prefer-gles", "--profile", "xclipse950"},
       GraphicsSetApp{"p", p::GraphicsPreference::PreferGles,
                      p::graphics_compat::Predefined{{p::PredefinedGraphicsProfile::SamsungXclipse950}}}},
      {{"graphics", "set-app-resolution", "p", "inherit"}, GraphicsSetAppResolution{"p", std::nullopt}},
      {{"graphics", "set-app-resolution", "p", "app"},
       GraphicsSetAppResolution{"p", p::RenderResolutionPolicy::AppControlled}},
      {{"identity-set", "pixel9"},
       IdentitySet{p::device_identity::Predefined{{p::PredefinedDeviceIdentity::GooglePixel9}}, false}},
      {{"identity-set", "reset", "--suffix"}, IdentitySet{std::nullopt, true}},
      {{"identity-set", "platform-default"}, IdentitySet{std::nullopt, false}},
      {{"identity-set-app", "p", "custom", "--model", "A", "--build-id", " 7 ", "--model", "B", "--suffix"},
       IdentitySetApp{"p", p::device_identity::Custom{{custom_fields}}, true}},
      {{"controls", "create", "blank", ""}, ControlsCreate{p::InputProfileTemplate::Blank, ""}},
      {{"controls", "create", "touch-single-stick", "Mine"},
       ControlsCreate{p::InputProfileTemplate::TouchSingleStick, "Mine"}},
      {{"controls", "export", uuid, "out.json"}, ControlsExport{id, "out.json"}},
      {{"controls", "assign", "p", uuid}, ControlsAssign{"p", id}},
      {{"synthetic-gamepads", "clear-rumble"}, SyntheticGamepadsClearRumble{}},
      {{"performance", "status", "--json"}, Performance{performance::Status{true}}},
  };
  for (const Case& c : cases) {
    auto r = parse(c.args);
    ASSERT_TRUE(r) << joined(c.args) << ": " << r.error();
    EXPECT_TRUE(*r == c.expected) << joined(c.args) << " gave variant " << r->index();
  }
}

TEST(Grammar, CursorOperations) {
  ArgCursor args({"a", "b", "c", "d"});
  EXPECT_EQ(args.nth(2), "c");
  EXPECT_EQ(args.expect_end().error(), "unexpected extra argument: d");
  EXPECT_EQ(args.nth(5), std::nullopt);
  EXPECT_EQ(args.require_value("x").error(), "missing value for x");
}

TEST(Descriptions, DisplaySettings) {
  p::LauncherDisplaySettings settings{{1920, 1080, 240}, {{"com.example.game", {1280, 720, 160}}}};
  EXPECT_EQ(describe_display_settings(settings),
            "default 1920x1080@240dpi\noverride com.example.game 1280x720@160dpi");
  settings.app_overrides.clear();
  EXPECT_EQ(describe_display_settings(settings), "default 1920x1080@240dpi");
  EXPECT_EQ(abi_preference_wire_name(p::AbiPreference::ForceArm64V8a), "force-arm64-v8a");
}

TEST(Descriptions, IdentitySettings) {
  p::DeviceIdentityOverride fields;
  fields.model = " Phone ";
  fields.brand = "ignored";
  EXPECT_EQ(describe_identity_profile(p::device_identity::Custom{{fields}}),
            "custom (model=Phone manufacturer=<inherit>)");
  EXPECT_EQ(describe_identity_profile(p::device_identity::Predefined{{p::PredefinedDeviceIdentity::XiaomiRedmiNote13}}),
            "redmi-note-13 (Xiaomi Redmi Note 13)");
  EXPECT_EQ(describe_identity_profile(p::device_identity::Default{}), "default (Ostrane Korvo)");

  p::LauncherDeviceIdentitySettings settings;
  settings.global_append_korvo_suffix = true;
  settings.app_overrides.push_back({"com.example.app", p::device_identity::HostAndroid{}, false});
  EXPECT_EQ(print_identity_settings(settings),
            "global: <platform default> suffix=true\napp com.example.app: host (real host device) suffix=false");
  settings.global_profile = p::device_identity::Default{};
  settings.app_overrides.clear();
  EXPECT_EQ(print_identity_settings(settings), "global: default (Ostrane Korvo) suffix=true");
}

}  // namespace
}  // namespace korvo::cli
