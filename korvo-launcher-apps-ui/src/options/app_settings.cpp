#include "app_settings.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "korvo/protocol/enum_names.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;

constexpr std::string_view permission_prefix = "android.permission.";
constexpr std::string_view app_op_prefix = "android:";

// The well-known permissions by the name after "android.permission.", sorted for the look-up.
constexpr std::array<std::pair<std::string_view, std::string_view>, 49> permission_labels{{
    {"ACCESS_BACKGROUND_LOCATION", "Background Location"},
    {"ACCESS_COARSE_LOCATION", "Approximate Location"},
    {"ACCESS_FINE_LOCATION", "Precise Location"},
    {"ACCESS_MEDIA_LOCATION", "Media Location"},
    {"ACTIVITY_RECOGNITION", "Physical activity"},
    {"ADD_VOICEMAIL", "Voicemail"},
    {"ANSWER_PHONE_CALLS", "Answer calls"},
    {"BLUETOOTH_ADVERTISE", "Bluetooth advertise"},
    {"BLUETOOTH_CONNECT", "Bluetooth connect"},
    {"BLUETOOTH_SCAN", "Bluetooth scan"},
    {"BODY_SENSORS", "Body sensors"},
    {"BODY_SENSORS_BACKGROUND", "Body sensors (background)"},
    {"CALL_PHONE", "Make calls"},
    {"CAMERA", "Camera"},
    {"GET_ACCOUNTS", "Accounts"},
    {"MANAGE_EXTERNAL_STORAGE", "All files access"},
    {"NEARBY_WIFI_DEVICES", "Nearby Wi-Fi devices"},
    {"POST_NOTIFICATIONS", "Notifications"},
    {"PROCESS_OUTGOING_CALLS", "Outgoing calls"},
    {"READ_CALENDAR", "Calendar"},
    {"READ_CALL_LOG", "Call log"},
    {"READ_CLIPBOARD", "Clipboard"},
    {"READ_CONTACTS", "Contacts"},
    {"READ_EXTERNAL_STORAGE", "Storage (read)"},
    {"READ_MEDIA_AUDIO", "Music & audio"},
    {"READ_MEDIA_IMAGES", "Photos"},
    {"READ_MEDIA_VIDEO", "Videos"},
    {"READ_MEDIA_VISUAL_USER_SELECTED", "Selected photos & videos"},
    {"READ_PHONE_NUMBERS", "Phone numbers"},
    {"READ_PHONE_STATE", "Phone state"},
    {"READ_SMS", "Read SMS"},
    {"RECEIVE_MMS", "Receive MMS"},
    {"RECEIVE_SMS", "Receive SMS"},
    {"RECEIVE_WAP_PUSH", "Receive WAP Push"},
    {"RECORD_AUDIO", "Microphone"},
    {"REQUEST_IGNORE_BATTERY_OPTIMIZATIONS", "Run in background"},
    {"REQUEST_INSTALL_PACKAGES", "Install unknown apps"},
    {"SCHEDULE_EXACT_ALARM", "Exact alarms"},
    {"SEND_SMS", "Send SMS"},
    {"SYSTEM_ALERT_WINDOW", "Display over other apps"},
    {"USE_BIOMETRIC", "Biometrics"},
    {"USE_FINGERPRINT", "Fingerprint"},
    {"USE_SIP", "SIP calls"},
    {"UWB_RANGING", "UWB ranging"},
    {"WRITE_CALENDAR", "Calendar (write)"},
    {"WRITE_CALL_LOG", "Call log (write)"},
    {"WRITE_CONTACTS", "Contacts (write)"},
    {"WRITE_EXTERNAL_STORAGE", "Storage (write)"},
    {"WRITE_SETTINGS", "Modify system settings"},
}};
static_assert(std::ranges::is_sorted(permission_labels, {}, &std::pair<std::string_view, std::string_view>::first));

// Granted first, undecided last.
int permission_rank(p::PermissionState state) {
  switch (state) {
    case p::PermissionState::Granted: return 0;
    case p::PermissionState::Denied: return 1;
    case p::PermissionState::Undecided: return 2;
  }
  return 2;
}

}  // namespace

std::string permission_label(std::string_view name) {
  if (name == clipboard_app_op) return "Clipboard";
  if (name.starts_with(app_op_prefix)) return std::string(name.substr(app_op_prefix.size()));
  if (name.starts_with(permission_prefix)) {
    const std::string_view key = name.substr(permission_prefix.size());
    const auto found = std::ranges::lower_bound(permission_labels, key, {}, &std::pair<std::string_view, std::string_view>::first);
    if (found != permission_labels.end() && found->first == key) return std::string(found->second);
  }
  const std::size_t dot = name.rfind('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(dot + 1));
}

std::vector<p::AppOpRecord> ensure_clipboard_permission_row(std::string_view package, std::vector<p::AppOpRecord> ops) {
  if (std::ranges::none_of(ops, [](const p::AppOpRecord& op) { return op.op_name == clipboard_app_op; }))
    ops.push_back({std::string(package), std::string(clipboard_app_op), p::AppOpMode::Ask});
  return ops;
}

std::string_view permission_display_name(std::string_view permission_name) {
  return permission_name.starts_with(permission_prefix) ? permission_name.substr(permission_prefix.size())
                                                        : permission_name;
}

std::vector<std::size_t> permission_list_order(std::span<const p::PermissionRecord> records) {
  std::vector<std::size_t> order(records.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  // Names compare as bytes: std::string's comparison is unsigned, a prefix first.
  std::ranges::stable_sort(order, [&](std::size_t a, std::size_t b) {
    const int ra = permission_rank(records[a].state), rb = permission_rank(records[b].state);
    if (ra != rb) return ra < rb;
    return records[a].permission_name < records[b].permission_name;
  });
  return order;
}

std::string_view graphics_backend_text(std::optional<p::GraphicsBackend> backend) {
  return p::enum_wire_name(backend.value_or(p::GraphicsBackend::Auto));
}

AppAbiInfo app_abi_info(std::span<const p::AppSummary> installed, const std::optional<std::string>& selected) {
  if (!selected) return {};
  const auto app = std::ranges::find(installed, *selected, &p::AppSummary::package_name);
  if (app == installed.end()) return {};
  return {.abi_preference = std::string(p::enum_wire_name(app->abi_preference)),
          .selected_native_abi = std::string(app->selected_native_abi().value_or("")),
          .native_code_mode = std::string(p::enum_wire_name(app->native_code_mode)),
          .abi_setting_available = app->abi_setting_available,
          .force_x86_64_available = app->force_x86_64_available,
          .force_arm64_v8a_available = app->force_arm64_v8a_available};
}

RenderResolutionTexts render_resolution_texts(const p::LauncherGraphicsPolicySettings& policy,
                                              const std::optional<std::string>& selected) {
  auto text = [](p::RenderResolutionPolicy value) {
    return value == p::RenderResolutionPolicy::NativeWindow ? std::string_view("native") : std::string_view("app");
  };
  RenderResolutionTexts texts{.app = "inherit", .global = text(policy.global_render_resolution)};
  if (!selected) return texts;
  const auto& overrides = policy.app_render_resolution_overrides;
  const auto own = std::ranges::find(overrides, *selected, &p::AppRenderResolutionOverride::package_name);
  if (own != overrides.end()) texts.app = text(own->policy);
  return texts;
}

std::optional<p::AbiPreference> abi_preference_choice(std::string_view choice) {
  if (choice == "auto" || choice == "pure-java" || choice.empty()) return p::AbiPreference::Auto;
  if (choice == "x86_64" || choice == "force-x86_64" || choice == "force-x86-64") return p::AbiPreference::ForceX86_64;
  if (choice == "arm64-v8a" || choice == "force-arm64-v8a") return p::AbiPreference::ForceArm64V8a;
  return std::nullopt;
}

std::optional<p::GraphicsBackend> graphics_backend_choice(std::string_view choice) {
  if (choice == "software-canvas") return p::GraphicsBackend::SoftwareCanvas;
  if (choice == "swiftshader-vulkan") return p::GraphicsBackend::SwiftshaderVulkan;
  if (choice == "host" || choice == "host-angle" || choice == "host-vulkan") return p::GraphicsBackend::Host;
  if (choice == "auto" || choice == "inherit" || choice.empty()) return p::GraphicsBackend::Auto;
  return std::nullopt;
}

std::optional<RenderResolutionChoice> render_resolution_choice(std::string_view choice) {
  if (choice == "inherit") return RenderResolutionChoice{};
  if (choice == "native") return RenderResolutionChoice{p::RenderResolutionPolicy::NativeWindow};
  if (choice == "app") return RenderResolutionChoice{p::RenderResolutionPolicy::AppControlled};
  return std::nullopt;
}

}  // namespace korvo::launcher
