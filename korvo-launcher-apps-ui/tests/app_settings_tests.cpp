// The per-app settings page's rules: labels, the clipboard row, the list order and the choices.
#include <gtest/gtest.h>

#include "app_settings.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;

// Each row pairs a raw name with the label wanted for it. Fixed labels are matched on the exact
// spelling, case included; a name with no fixed label falls back to what follows its last
// separator. So android.permission.FOO_BAR gives FOO_BAR, a name ending in its separator gives an
// empty label, and a name with no separator comes back as it is.
TEST(PermissionLabel, FollowsTheFirstRuleThatApplies) {
  const std::pair<const char*, const char*> cases[] = {
      {"android:read_clipboard", "Clipboard"},
      {"android:READ_CLIPBOARD", "READ_CLIPBOARD"},  // not the clipboard op: the word after the colon
      {"android:", ""},
      {"android:camera", "camera"},
      {"android.permission.READ_CLIPBOARD", "Clipboard"},
      {"android.permission.BODY_SENSORS", "Body sensors"},
      {"android.permission.BODY_SENSORS_BACKGROUND", "Body sensors (background)"},
      {"android.permission.WRITE_SETTINGS", "Modify system settings"},
      {"android.permission.ACCESS_BACKGROUND_LOCATION", "Background Location"},
      {"android.permission.camera", "camera"},  // a key in another case is no key
      {"android.permission.FOO_BAR", "FOO_BAR"},
      {"com.example.permission.", ""},
      {"short", "short"},
  };
  for (const auto& [name, label] : cases) EXPECT_EQ(permission_label(name), label) << name;
}

TEST(ClipboardRow, IsAppendedWithAskUnlessSomeRecordNamesIt) {
  const auto added = ensure_clipboard_permission_row("com.a", {});
  EXPECT_EQ(added, (std::vector<p::AppOpRecord>{{"com.a", "android:read_clipboard", p::AppOpMode::Ask}}));
  // The only clipboard record here belongs to com.other, yet the list for com.a must come back
  // unchanged. The check therefore goes by the op name alone, whatever the package or the mode of
  // the record.
  const std::vector<p::AppOpRecord> listed{{"com.other", "android:read_clipboard", p::AppOpMode::Deny},
                                           {"com.a", "android:camera", p::AppOpMode::Allow}};
  EXPECT_EQ(ensure_clipboard_permission_row("com.a", listed), listed);
  const auto after = ensure_clipboard_permission_row("com.a", {{"com.a", "android:camera", p::AppOpMode::Allow}});
  ASSERT_EQ(after.size(), 2u);
  EXPECT_EQ(after.back().op_name, "android:read_clipboard");
}

// The result holds indices into the records, not the records themselves. Granted gives 3, 5, 6, 2,
// 4 (ACCESS_FINE_LOCATION, CAMERA, CAMERA_X, WRITE_CALENDAR, camera), then comes the denied 1 and
// the undecided 0. Names compare by byte, so lower-case camera sorts after WRITE_CALENDAR, and
// CAMERA comes before the longer CAMERA_X.
TEST(PermissionList, GrantedThenDeniedThenUndecidedEachByNameBytes) {
  const std::vector<p::PermissionRecord> records{
      {"a", "android.permission.WRITE_CONTACTS", p::PermissionState::Undecided},
      {"a", "android.permission.READ_PHONE_STATE", p::PermissionState::Denied},
      {"a", "android.permission.WRITE_CALENDAR", p::PermissionState::Granted},
      {"a", "android.permission.ACCESS_FINE_LOCATION", p::PermissionState::Granted},
      {"a", "android.permission.camera", p::PermissionState::Granted},
      {"a", "android.permission.CAMERA", p::PermissionState::Granted},
      {"a", "android.permission.CAMERA_X", p::PermissionState::Granted},
  };
  EXPECT_EQ(permission_list_order(records), (std::vector<std::size_t>{3, 5, 6, 2, 4, 1, 0}));
  // Only the android.permission. prefix is cut off. A name that is nothing but the prefix becomes
  // empty, and a name under another prefix is shown whole.
  EXPECT_EQ(permission_display_name("android.permission."), "");
  EXPECT_EQ(permission_display_name("android.permission.CAMERA"), "CAMERA");
  EXPECT_EQ(permission_display_name("com.android.vending.BILLING"), "com.android.vending.BILLING");
}

TEST(GraphicsValues, FollowTheSelectedAppOrFallBack) {
  p::AppSummary app;
  app.abi_preference = p::AbiPreference::ForceArm64V8a;
  app.details = {{.package_name = "com.a", .selected_native_abi = "arm64-v8a"}};
  app.native_code_mode = p::NativeCodeMode::Translated;
  app.abi_setting_available = true;
  app.force_arm64_v8a_available = true;
  const std::vector<p::AppSummary> installed{app};
  // Two availability flags are set above and the one between them keeps its default, so the
  // pattern true, false, true would expose neighbouring fields that were swapped.
  EXPECT_EQ(app_abi_info(installed, "com.a"),
            (AppAbiInfo{"force-arm64-v8a", "arm64-v8a", "translated", true, false, true}));
  EXPECT_EQ(app_abi_info(installed, std::nullopt), AppAbiInfo{});
  EXPECT_EQ(app_abi_info(installed, "com.missing"), AppAbiInfo{});

  p::LauncherGraphicsPolicySettings policy;
  policy.global_render_resolution = p::RenderResolutionPolicy::NativeWindow;
  policy.app_render_resolution_overrides = {{"com.a", p::RenderResolutionPolicy::AppControlled}};
  // The first text is the app's own choice and the second the global one. An app without an
  // override reads inherit, while the global value is still reported beside it.
  EXPECT_EQ(render_resolution_texts(policy, "com.a"), (RenderResolutionTexts{"app", "native"}));
  EXPECT_EQ(render_resolution_texts(policy, "com.b"), (RenderResolutionTexts{"inherit", "native"}));
  EXPECT_EQ(render_resolution_texts(policy, std::nullopt), (RenderResolutionTexts{"inherit", "native"}));
  EXPECT_EQ(render_resolution_texts({}, std::nullopt), (RenderResolutionTexts{"inherit", "app"}));
  EXPECT_EQ(graphics_backend_text(std::nullopt), "auto");
  EXPECT_EQ(graphics_backend_text(p::GraphicsBackend::SwiftshaderVulkan), "swiftshader-vulkan");
}

}  // namespace
}  // namespace korvo::launcher
