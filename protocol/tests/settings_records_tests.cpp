// Permission and app-op records, display, graphics and device identity settings.
#include <gtest/gtest.h>

#include "korvo/protocol/display.hpp"
#include "korvo/protocol/enum_names.hpp"
#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/permissions.hpp"
#include "korvo/protocol/settings.hpp"
#include "records_test_support.hpp"

namespace korvo::protocol {
namespace {

using namespace testing;

TEST(Permissions, RecordsAndWaitingRequests) {
  EXPECT_EQ(read_ok<PermissionRecord>(R"({"state":"Granted","permission_name":"p","package_name":"a"})"),
            (PermissionRecord{.package_name = "a", .permission_name = "p", .state = PermissionState::Granted}));
  const PendingPermissionEntry entry{.pending_request_id = 1, .kind = PendingPermissionKind::Role,
                                     .package_name = "a", .detail = "d"};
  EXPECT_EQ(read_ok<PendingPermissionEntry>(R"({"pending_request_id":1,"kind":"role","package_name":"a","detail":"d"})"),
            entry);
  EXPECT_EQ(read_ok<PendingPermissionEntry>(R"([1,"role","a","d",null])"), entry);
  expect_errors<PermissionRecord>({
      {R"({"package_name":"a","permission_name":"p"})", "missing field `state` at line 1 column 42"},
      {R"(["a","p","granted"])",
       "unknown variant `granted`, expected one of `Undecided`, `Granted`, `Denied` at line 1 column 18"},
  });
  expect_errors<AppOpRecord>({
      {R"(["a","op","Cancel"])", "unknown variant `Cancel`, expected one of `Allow`, `Deny`, `Ask` at line 1 column 18"},
      {R"(["a",5,"Ask"])", "invalid type: integer `5`, expected a string at line 1 column 6"},
  });
  expect_errors<PendingPermissionEntry>({
      {R"([1,"role","a","d"])",
       "invalid length 4, expected struct PendingPermissionEntry with 5 elements at line 1 column 18"},
      {R"({"pending_request_id":1,"kind":"role","package_name":"a"})", "missing field `detail` at line 1 column 57"},
      {R"({"kind":"Permission"})",
       "unknown variant `Permission`, expected one of `permission`, `role`, `intent_chooser` at line 1 column 20"},
      {R"({"display_session_id":null,"display_session_id":"s"})",
       "duplicate field `display_session_id` at line 1 column 47"},
      {R"({"pending_request_id":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 24"},
      {R"({"pending_request_id":"1"})", "invalid type: string \"1\", expected u64 at line 1 column 25"},
  });
}

TEST(Display, SettingsDefaultsAndConfigErrors) {
  const LauncherDisplaySettings builtin{};
  EXPECT_EQ(builtin.default_display, (LauncherDisplayConfig{720, 1280, 320}));
  EXPECT_EQ(read_ok<LauncherDisplaySettings>("{}"), builtin);
  EXPECT_EQ(read_ok<LauncherDisplaySettings>("[]"), builtin);
  auto one = read_ok<LauncherDisplaySettings>("[[1080,2400,420]]");
  EXPECT_EQ(one.default_display, (LauncherDisplayConfig{1080, 2400, 420}));
  EXPECT_TRUE(one.app_overrides.empty());
  auto twice = read_ok<LauncherDisplaySettings>(
      R"({"app_overrides":[{"package_name":"a","display":[1,1,1]},{"package_name":"a","display":[0,0,0]}]})");
  ASSERT_EQ(twice.app_overrides.size(), 2u);
  EXPECT_EQ(twice.app_overrides[1].display.width, 0u);
  expect_errors<LauncherDisplaySettings>({
      {"[[1,1,1],[],3]", "trailing characters at line 1 column 13"},
      {R"({"default_display":null})",
       "invalid type: null, expected struct LauncherDisplayConfig at line 1 column 23"},
      {R"({"app_overrides":null})", "invalid type: null, expected a sequence at line 1 column 21"},
  });
  expect_errors<LauncherDisplayConfig>({
      {"[1080,2400]", "invalid length 2, expected struct LauncherDisplayConfig with 3 elements at line 1 column 11"},
      {R"({"width":1,"height":1})", "missing field `density_dpi` at line 1 column 22"},
      {R"({"density_dpi":1})", "missing field `width` at line 1 column 17"},
      {R"({"width":-1})", "invalid value: integer `-1`, expected u32 at line 1 column 11"},
      {R"({"width":1080.0})", "invalid type: floating point `1080.0`, expected u32 at line 1 column 15"},
  });
  EXPECT_EQ(error_of<AppDisplaySettings>(R"({"package_name":"a"})"), "missing field `display` at line 1 column 20");
}

TEST(Display, CheckedConstructorRefusesTheFirstZero) {
  struct Case {
    std::uint32_t w, h, d;
    const char* error;
  };
  const Case cases[] = {
      {0, 0, 0, "display width must be greater than zero"},
      {1920, 0, 0, "display height must be greater than zero"},
      {1920, 1080, 0, "display density_dpi must be greater than zero"},
      {1, 1, 1, nullptr},
      {4294967295u, 4294967295u, 4294967295u, nullptr},
  };
  for (const auto& c : cases) {
    auto config = launcher_display_config_new(c.w, c.h, c.d);
    if (c.error == nullptr) {
      ASSERT_TRUE(config.has_value()) << config.error().text;
      EXPECT_EQ(*config, (LauncherDisplayConfig{c.w, c.h, c.d}));
    } else {
      ASSERT_FALSE(config.has_value());
      EXPECT_EQ(config.error().text, c.error);
      EXPECT_EQ(config.error().kind, ErrorKind::InvalidInput);
    }
  }
}

TEST(GraphicsSettings, PolicyDefaultsEverywhere) {
  const LauncherGraphicsPolicySettings defaults{};
  EXPECT_EQ(defaults.global_compat_profile.index(), 0u);  // Host
  EXPECT_EQ(defaults.global_render_resolution, RenderResolutionPolicy::AppControlled);
  EXPECT_EQ(read_ok<LauncherGraphicsPolicySettings>("{}"), defaults);
  EXPECT_EQ(read_ok<LauncherGraphicsPolicySettings>("[]"), defaults);
  auto one = read_ok<LauncherGraphicsPolicySettings>(R"(["PreferVulkan"])");
  EXPECT_EQ(one.global_preference, GraphicsPreference::PreferVulkan);
  EXPECT_EQ(one.global_compat_profile, defaults.global_compat_profile);
  auto three = read_ok<LauncherGraphicsPolicySettings>(R"(["PreferGles",{"Predefined":{"MaliG720":null}},"NativeWindow"])");
  EXPECT_EQ(three.global_compat_profile,
            GraphicsCompatProfile(graphics_compat::Predefined{{.value = PredefinedGraphicsProfile::MaliG720}}));
  EXPECT_EQ(three.global_render_resolution, RenderResolutionPolicy::NativeWindow);
  EXPECT_TRUE(three.app_overrides.empty() && three.app_render_resolution_overrides.empty());
  auto predefined = read_ok<LauncherGraphicsPolicySettings>(R"({"global_compat_profile":{"Predefined":"Adreno830"}})");
  EXPECT_EQ(predefined.global_compat_profile,
            GraphicsCompatProfile(graphics_compat::Predefined{{.value = PredefinedGraphicsProfile::Adreno830}}));
  expect_errors<LauncherGraphicsPolicySettings>({
      {R"({"global_render_resolution":null})", "expected value at line 1 column 29"},
      {R"({"global_preference":"Default","global_preference":"Default"})",
       "duplicate field `global_preference` at line 1 column 50"},
      {R"(["Default","Host","AppControlled",[],[],1])", "trailing characters at line 1 column 41"},
      {R"({"global_compat_profile":"Predefined"})",
       "invalid type: unit variant, expected newtype variant at line 1 column 38"},
      {R"({"global_compat_profile":{"Predefined":"Adreno999"}})",
       "unknown variant `Adreno999`, expected one of `Adreno830`, `Adreno740`, `MaliG720`, `SamsungXclipse950` at "
       "line 1 column 50"},
      {R"({"global_compat_profile":"Guest"})",
       "unknown variant `Guest`, expected `Host` or `Predefined` at line 1 column 32"},
      {"5", "invalid type: integer `5`, expected struct LauncherGraphicsPolicySettings at line 1 column 1"},
  });
  EXPECT_EQ(to_json(GraphicsCompatProfile{graphics_compat::Predefined{{.value = PredefinedGraphicsProfile::Adreno830}}}),
            R"({"Predefined":"Adreno830"})");
  EXPECT_EQ(to_json(GraphicsCompatProfile{}), R"("Host")");
}

TEST(GraphicsSettings, OverridesAreAllRequired) {
  EXPECT_EQ(error_of<LauncherAbiSettings>("{}"), "missing field `app_overrides` at line 1 column 2");
  EXPECT_EQ(error_of<LauncherGraphicsBackendSettings>("{}"), "missing field `app_overrides` at line 1 column 2");
  EXPECT_TRUE(read_ok<LauncherAbiSettings>(R"({"app_overrides":[]})").app_overrides.empty());
  expect_errors<AppGraphicsPolicyOverride>({
      {R"({"package_name":"a","preference":"Default"})", "missing field `compat_profile` at line 1 column 43"},
  });
  expect_errors<PredefinedGraphicsProfileInfo>({
      {R"(["Adreno830","a","b","c"])",
       "invalid length 4, expected struct PredefinedGraphicsProfileInfo with 5 elements at line 1 column 25"},
  });
  expect_errors<AppAbiOverride>({
      {R"(["a","x86_64"])",
       "unknown variant `x86_64`, expected one of `auto`, `force-x86_64`, `force-arm64-v8a` at line 1 column 13"},
  });
  expect_errors<AppGraphicsBackendOverride>({
      {R"(["a","vulkan"])",
       "unknown variant `vulkan`, expected one of `software-canvas`, `swiftshader-vulkan`, `host`, `auto` at line 1 "
       "column 13"},
  });
  // The same names serve the command line.
  EXPECT_EQ(*enum_from_wire_name<AbiPreference>("force-x86_64"), AbiPreference::ForceX86_64);
  EXPECT_EQ(enum_from_wire_name<GraphicsBackend>("Host").error().text(),
            "unknown variant `Host`, expected one of `software-canvas`, `swiftshader-vulkan`, `host`, `auto`");
  EXPECT_EQ(enum_wire_name(AbiPreference::ForceArm64V8a), "force-arm64-v8a");
}

TEST(DeviceIdentity, ProfilesAndCustomIdentities) {
  const LauncherDeviceIdentitySettings no_profile{.global_append_korvo_suffix = false};
  EXPECT_EQ(read_ok<LauncherDeviceIdentitySettings>(R"({"global_append_korvo_suffix":false,"app_overrides":[]})"),
            no_profile);
  EXPECT_EQ(read_ok<LauncherDeviceIdentitySettings>(
                R"({"global_profile":null,"global_append_korvo_suffix":false,"app_overrides":[]})"),
            no_profile);
  // The platform default (absent) and the built-in identity are two different choices.
  auto builtin = read_ok<LauncherDeviceIdentitySettings>(R"([{"Default":null},false,[]])");
  ASSERT_TRUE(builtin.global_profile.has_value());
  EXPECT_EQ(builtin.global_profile->index(), 0u);

  auto custom = read_ok<AppDeviceIdentityOverride>(
      R"({"package_name":"a","profile":{"Custom":{"model":"Pixel","Model":"skipped"}},"append_korvo_suffix":true})");
  EXPECT_EQ(custom.profile, DeviceIdentityProfile(device_identity::Custom{{.value = {.model = "Pixel"}}}));

  EXPECT_EQ(read_ok<DeviceIdentityOverride>("{}"), DeviceIdentityOverride{});
  EXPECT_EQ(read_ok<DeviceIdentityOverride>("[null,null,null,null,null,null,null,null,null,null,null,null]"),
            DeviceIdentityOverride{});
  EXPECT_EQ(to_json(DeviceIdentityProfile{device_identity::Custom{}}),
            R"({"Custom":{"manufacturer":null,"brand":null,"model":null,"device":null,"product":null,"board":null,"build_fingerprint":null,"build_id":null,"build_incremental":null,"soc_manufacturer":null,"soc_model":null,"board_platform":null}})");
  EXPECT_EQ(to_json(DeviceIdentityProfile{device_identity::HostAndroid{}}), R"("HostAndroid")");
  EXPECT_EQ(to_json(DeviceIdentityProfile{device_identity::Predefined{{.value = PredefinedDeviceIdentity::GooglePixel9}}}),
            R"({"Predefined":"GooglePixel9"})");

  expect_errors<LauncherDeviceIdentitySettings>({
      {R"({"app_overrides":[]})", "missing field `global_append_korvo_suffix` at line 1 column 20"},
      {R"({"global_profile":"Custom"})", "invalid type: unit variant, expected newtype variant at line 1 column 27"},
      {R"({"global_profile":{"Predefined":"Pixel9"}})",
       "unknown variant `Pixel9`, expected one of `GooglePixel9`, `GooglePixel6`, `SamsungGalaxyS24`, "
       "`XiaomiRedmiNote13`, `OnePlus12` at line 1 column 40"},
  });
  expect_errors<AppDeviceIdentityOverride>({
      {R"({"package_name":"a","profile":null})", "expected value at line 1 column 31"},
      {R"({"profile":{"Custom":{"model":1}}})", "invalid type: integer `1`, expected a string at line 1 column 31"},
      {R"({"profile":"Other"})",
       "unknown variant `Other`, expected one of `Default`, `Predefined`, `Custom`, `HostAndroid` at line 1 column 18"},
  });
  expect_errors<DeviceIdentityOverride>({
      {"[null,null,null,null,null,null,null,null,null,null,null]",
       "invalid length 11, expected struct DeviceIdentityOverride with 12 elements at line 1 column 56"},
      {R"({"model":null,"model":"x"})", "duplicate field `model` at line 1 column 21"},
  });
  expect_errors<PredefinedProfileInfo>({
      {R"({"profile":"OnePlus12","id":"i","display_name":"d","model":"m"})",
       "missing field `device` at line 1 column 63"},
  });
}

}  // namespace
}  // namespace korvo::protocol
