#pragma once

// What a client asks of the daemon: every variant of the admin request payload. A variant with
// members is read from an object of them or an array in declaration order; unknown members are
// skipped. Written, each writes its members in declaration order, leaving out only the optional
// members marked omit_when_absent.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/display.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/events.hpp"
#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/interaction.hpp"
#include "korvo/protocol/interaction_request.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/payload_enum.hpp"
#include "korvo/protocol/notifications.hpp"  // the toast and notification records
#include "korvo/protocol/settings.hpp"
#include "korvo/protocol/uuid.hpp"

namespace korvo::protocol {

namespace request {

// ---- Diagnostics, status, accounts ----

struct SetGraphicsDiagnosticsSettings {
  bool enabled = false;
  friend bool operator==(const SetGraphicsDiagnosticsSettings&, const SetGraphicsDiagnosticsSettings&) = default;
};
struct SetAudioDiagnosticsSettings {
  bool enabled = false;
  friend bool operator==(const SetAudioDiagnosticsSettings&, const SetAudioDiagnosticsSettings&) = default;
};
struct ReauthenticateAccount {
  std::uint64_t account_id = 0;
  friend bool operator==(const ReauthenticateAccount&, const ReauthenticateAccount&) = default;
};

// ---- Performance capture ----

struct GetPerformanceLive {
  std::string display_session_id;
  friend bool operator==(const GetPerformanceLive&, const GetPerformanceLive&) = default;
};
// Of one package when package_name is given, from since_unix_ms on when that is given.
struct ListPerformanceSessions {
  std::optional<std::string> package_name;
  std::optional<std::uint64_t> since_unix_ms;
  std::uint32_t limit = 0;
  friend bool operator==(const ListPerformanceSessions&, const ListPerformanceSessions&) = default;
};
struct GetPerformanceSession {
  std::uint64_t performance_session_id = 0;
  friend bool operator==(const GetPerformanceSession&, const GetPerformanceSession&) = default;
};
struct GetPerformanceSamples {
  std::uint64_t performance_session_id = 0;
  std::uint64_t offset = 0;
  std::uint32_t limit = 0;
  friend bool operator==(const GetPerformanceSamples&, const GetPerformanceSamples&) = default;
};
struct SetPerformanceDetailed {
  std::string display_session_id;
  bool enabled = false;
  friend bool operator==(const SetPerformanceDetailed&, const SetPerformanceDetailed&) = default;
};

// ---- Apps, installs, sessions and launch ----

// Without a package the daemon refreshes what it knows of every package.
struct RefreshPackageDiscovery {
  std::optional<std::string> package_name;
  friend bool operator==(const RefreshPackageDiscovery&, const RefreshPackageDiscovery&) = default;
};
struct PrepareAppLaunch {
  std::string package_name;
  friend bool operator==(const PrepareAppLaunch&, const PrepareAppLaunch&) = default;
};
struct LaunchApp {
  std::string package_name;
  std::optional<std::string> activity_name;
  bool headless = false;
  std::optional<std::vector<std::string>> display_sinks;
  std::optional<std::string> display_session_id;
  std::optional<std::string> audio_adapter_socket;
  std::optional<std::string> camera_adapter_socket;
  std::optional<std::string> self_test_target_class;
  std::optional<std::string> self_test_target_substring;
  std::optional<std::string> self_test_type_text;
  std::optional<std::string> activation_token;
  friend bool operator==(const LaunchApp&, const LaunchApp&) = default;
};
struct LaunchPresentation {
  LauncherPresentationRequest presentation;
  friend bool operator==(const LaunchPresentation&, const LaunchPresentation&) = default;
};
struct StopSession {
  std::string display_session_id;
  friend bool operator==(const StopSession&, const StopSession&) = default;
};
struct MoveSessionToFront {
  std::string display_session_id;
  friend bool operator==(const MoveSessionToFront&, const MoveSessionToFront&) = default;
};
struct RegisterSessionWaiter {
  std::string display_session_id;
  friend bool operator==(const RegisterSessionWaiter&, const RegisterSessionWaiter&) = default;
};
struct WaitForFirstFrame {
  std::string display_session_id;
  std::uint64_t timeout_ms = 0;
  friend bool operator==(const WaitForFirstFrame&, const WaitForFirstFrame&) = default;
};
struct SetClipboardText {
  std::string text;
  friend bool operator==(const SetClipboardText&, const SetClipboardText&) = default;
};
struct StopApp {
  std::string package_name;
  friend bool operator==(const StopApp&, const StopApp&) = default;
};
struct UninstallApp {
  std::string package_name;
  friend bool operator==(const UninstallApp&, const UninstallApp&) = default;
};
struct ClearAppData {
  std::string package_name;
  friend bool operator==(const ClearAppData&, const ClearAppData&) = default;
};
struct InstallApp {
  std::string apk_path;
  friend bool operator==(const InstallApp&, const InstallApp&) = default;
};
struct InstallAppStore {
  std::string store_id;
  friend bool operator==(const InstallAppStore&, const InstallAppStore&) = default;
};

// ---- Toasts, notifications, interactions, permissions and app ops ----

struct ShowToast {
  ToastNotification notification;
  friend bool operator==(const ShowToast&, const ShowToast&) = default;
};
struct RequestInteraction {
  InteractionRequest request;
  friend bool operator==(const RequestInteraction&, const RequestInteraction&) = default;
};
struct CancelToast {
  std::uint64_t toast_id = 0;
  friend bool operator==(const CancelToast&, const CancelToast&) = default;
};
struct PostNotification {
  PersistentNotification notification;
  friend bool operator==(const PostNotification&, const PostNotification&) = default;
};
struct CancelNotification {
  std::string package_name;
  std::int32_t notification_id = 0;
  friend bool operator==(const CancelNotification&, const CancelNotification&) = default;
};
struct ResolveInteraction {
  InteractionResponse response;
  friend bool operator==(const ResolveInteraction&, const ResolveInteraction&) = default;
};
struct ReportContentIntentClicked {
  std::string package_name;
  std::uint64_t pending_intent_id = 0;
  friend bool operator==(const ReportContentIntentClicked&, const ReportContentIntentClicked&) = default;
};
struct GetPermissions {
  std::string package_name;
  friend bool operator==(const GetPermissions&, const GetPermissions&) = default;
};
struct SetPermission {
  std::string package_name;
  std::string permission_name;
  PermissionState state = PermissionState::Undecided;
  friend bool operator==(const SetPermission&, const SetPermission&) = default;
};
struct GetAppOps {
  std::string package_name;
  friend bool operator==(const GetAppOps&, const GetAppOps&) = default;
};
struct SetAppOp {
  std::string package_name;
  std::string op_name;
  AppOpMode mode = AppOpMode::Allow;
  friend bool operator==(const SetAppOp&, const SetAppOp&) = default;
};
struct DeliverPermissionResult {
  std::uint64_t pending_request_id = 0;
  friend bool operator==(const DeliverPermissionResult&, const DeliverPermissionResult&) = default;
};
struct DeliverRoleRequestResult {
  std::uint64_t pending_request_id = 0;
  bool approved = false;
  friend bool operator==(const DeliverRoleRequestResult&, const DeliverRoleRequestResult&) = default;
};
// Of one display session when one is given.
struct ListPendingPermissions {
  std::optional<std::string> display_session_id;
  friend bool operator==(const ListPendingPermissions&, const ListPendingPermissions&) = default;
};
struct ResolvePendingPermission {
  std::uint64_t pending_request_id = 0;
  bool approved = false;
  friend bool operator==(const ResolvePendingPermission&, const ResolvePendingPermission&) = default;
};

// ---- Display, ABI, graphics, render resolution, device identity, settings ----

struct GetEffectiveDisplaySettings {
  std::string package_name;
  friend bool operator==(const GetEffectiveDisplaySettings&, const GetEffectiveDisplaySettings&) = default;
};
struct SetDefaultDisplaySettings {
  LauncherDisplayConfig display;
  friend bool operator==(const SetDefaultDisplaySettings&, const SetDefaultDisplaySettings&) = default;
};
struct SetAppDisplaySettings {
  std::string package_name;
  LauncherDisplayConfig display;
  friend bool operator==(const SetAppDisplaySettings&, const SetAppDisplaySettings&) = default;
};
struct ClearAppDisplaySettings {
  std::string package_name;
  friend bool operator==(const ClearAppDisplaySettings&, const ClearAppDisplaySettings&) = default;
};
struct GetAppAbiPreference {
  std::string package_name;
  friend bool operator==(const GetAppAbiPreference&, const GetAppAbiPreference&) = default;
};
struct SetAppAbiPreference {
  std::string package_name;
  AbiPreference preference = AbiPreference::Auto;
  friend bool operator==(const SetAppAbiPreference&, const SetAppAbiPreference&) = default;
};
struct ClearAppAbiPreference {
  std::string package_name;
  friend bool operator==(const ClearAppAbiPreference&, const ClearAppAbiPreference&) = default;
};
struct GetAppGraphicsBackend {
  std::string package_name;
  friend bool operator==(const GetAppGraphicsBackend&, const GetAppGraphicsBackend&) = default;
};
struct SetAppGraphicsBackend {
  std::string package_name;
  GraphicsBackend backend = GraphicsBackend::Auto;
  friend bool operator==(const SetAppGraphicsBackend&, const SetAppGraphicsBackend&) = default;
};
struct ClearAppGraphicsBackend {
  std::string package_name;
  friend bool operator==(const ClearAppGraphicsBackend&, const ClearAppGraphicsBackend&) = default;
};
struct SetGlobalGraphicsPolicy {
  GraphicsPreference preference = GraphicsPreference::Default;
  GraphicsCompatProfile compat_profile;
  friend bool operator==(const SetGlobalGraphicsPolicy&, const SetGlobalGraphicsPolicy&) = default;
};
struct SetAppGraphicsPolicy {
  std::string package_name;
  GraphicsPreference preference = GraphicsPreference::Default;
  GraphicsCompatProfile compat_profile;
  friend bool operator==(const SetAppGraphicsPolicy&, const SetAppGraphicsPolicy&) = default;
};
struct ClearAppGraphicsPolicy {
  std::string package_name;
  friend bool operator==(const ClearAppGraphicsPolicy&, const ClearAppGraphicsPolicy&) = default;
};
struct SetGlobalRenderResolution {
  RenderResolutionPolicy policy = RenderResolutionPolicy::NativeWindow;
  friend bool operator==(const SetGlobalRenderResolution&, const SetGlobalRenderResolution&) = default;
};
struct SetAppRenderResolution {
  std::string package_name;
  RenderResolutionPolicy policy = RenderResolutionPolicy::NativeWindow;
  friend bool operator==(const SetAppRenderResolution&, const SetAppRenderResolution&) = default;
};
struct ClearAppRenderResolution {
  std::string package_name;
  friend bool operator==(const ClearAppRenderResolution&, const ClearAppRenderResolution&) = default;
};
// No profile stands for the platform default; an app's own profile is never absent.
struct SetGlobalDeviceIdentityProfile {
  std::optional<DeviceIdentityProfile> profile;
  bool append_korvo_suffix = false;
  friend bool operator==(const SetGlobalDeviceIdentityProfile&, const SetGlobalDeviceIdentityProfile&) = default;
};
struct GetAppDeviceIdentityProfile {
  std::string package_name;
  friend bool operator==(const GetAppDeviceIdentityProfile&, const GetAppDeviceIdentityProfile&) = default;
};
struct SetAppDeviceIdentityProfile {
  std::string package_name;
  DeviceIdentityProfile profile;
  bool append_korvo_suffix = false;
  friend bool operator==(const SetAppDeviceIdentityProfile&, const SetAppDeviceIdentityProfile&) = default;
};
struct ClearAppDeviceIdentityProfile {
  std::string package_name;
  friend bool operator==(const ClearAppDeviceIdentityProfile&, const ClearAppDeviceIdentityProfile&) = default;
};
struct GetSetting {
  std::string scope;
  std::string name;
  friend bool operator==(const GetSetting&, const GetSetting&) = default;
};

// ---- Input profiles and synthetic gamepads ----

struct GetInputProfile {
  Uuid profile_id;
  friend bool operator==(const GetInputProfile&, const GetInputProfile&) = default;
};
struct SaveInputProfile {
  InputProfile profile;
  friend bool operator==(const SaveInputProfile&, const SaveInputProfile&) = default;
};
struct ImportInputProfile {
  InputProfile profile;
  friend bool operator==(const ImportInputProfile&, const ImportInputProfile&) = default;
};
struct DeleteInputProfile {
  Uuid profile_id;
  friend bool operator==(const DeleteInputProfile&, const DeleteInputProfile&) = default;
};
struct CreateInputProfileFromTemplate {
  InputProfileTemplate template_ = InputProfileTemplate::Blank;  // "template" on the wire
  std::string name;
  friend bool operator==(const CreateInputProfileFromTemplate&, const CreateInputProfileFromTemplate&) = default;
};
struct ValidateInputProfile {
  InputProfile profile;
  friend bool operator==(const ValidateInputProfile&, const ValidateInputProfile&) = default;
};
struct AssignInputProfile {
  std::string package_name;
  Uuid profile_id;
  friend bool operator==(const AssignInputProfile&, const AssignInputProfile&) = default;
};
struct ClearAppInputProfile {
  std::string package_name;
  friend bool operator==(const ClearAppInputProfile&, const ClearAppInputProfile&) = default;
};
struct OpenAppControlsEditor {
  std::string package_name;
  std::optional<std::string> activation_token;
  friend bool operator==(const OpenAppControlsEditor&, const OpenAppControlsEditor&) = default;
};
struct SetSyntheticGamepads {
  std::vector<HostGamepadDevice> devices;
  friend bool operator==(const SetSyntheticGamepads&, const SetSyntheticGamepads&) = default;
};
struct InjectSyntheticGamepadButton {
  GamepadButtonEvent event;
  friend bool operator==(const InjectSyntheticGamepadButton&, const InjectSyntheticGamepadButton&) = default;
};
struct InjectSyntheticGamepadAxes {
  GamepadAxesEvent event;
  friend bool operator==(const InjectSyntheticGamepadAxes&, const InjectSyntheticGamepadAxes&) = default;
};

// ---- Extensions, logs, crashes, test automation ----

// allow_unsigned lets a bundle that is not trusted be installed anyway.
struct InstallExtension {
  std::string bundle_path;
  bool live_enabled = false;
  bool allow_unsigned = false;
  friend bool operator==(const InstallExtension&, const InstallExtension&) = default;
};
struct SetExtensionLiveMode {
  std::string extension_id;
  bool enabled = false;
  friend bool operator==(const SetExtensionLiveMode&, const SetExtensionLiveMode&) = default;
};
struct UninstallExtension {
  std::string extension_id;
  friend bool operator==(const UninstallExtension&, const UninstallExtension&) = default;
};
struct LaunchExtensionAction {
  std::string extension_id;
  std::string action_id;
  friend bool operator==(const LaunchExtensionAction&, const LaunchExtensionAction&) = default;
};
struct GetLogs {
  std::optional<std::string> source_filter;
  std::optional<std::uint32_t> max_count;
  friend bool operator==(const GetLogs&, const GetLogs&) = default;
};
struct GetCrashRecords {
  std::optional<std::uint32_t> max_count;
  friend bool operator==(const GetCrashRecords&, const GetCrashRecords&) = default;
};
// The argument pairs keep their order and repeats.
struct RunInstrumentedTest {
  std::string test_package;
  std::string runner_class;
  std::vector<std::pair<std::string, std::string>> arguments;
  bool wait = false;
  friend bool operator==(const RunInstrumentedTest&, const RunInstrumentedTest&) = default;
};
struct InjectControlMessage {
  std::string display_session_id;
  ControlMessage message;
  friend bool operator==(const InjectControlMessage&, const InjectControlMessage&) = default;
};
struct Screenshot {
  std::string display_session_id;
  friend bool operator==(const Screenshot&, const Screenshot&) = default;
};
struct ScreenshotRaw {
  std::string display_session_id;
  friend bool operator==(const ScreenshotRaw&, const ScreenshotRaw&) = default;
};
struct DumpViewHierarchy {
  std::string display_session_id;
  friend bool operator==(const DumpViewHierarchy&, const DumpViewHierarchy&) = default;
};

}  // namespace request

// Every variant of the request payload, in declaration order.
#define KORVO_ADMIN_REQUEST_PAYLOAD_VARIANTS(UNIT, VALUE, FIELDS) \
  UNIT(Ping)                                                      \
  UNIT(CreateDiagnosticArchive)                                   \
  UNIT(GetGraphicsDiagnosticsSettings)                            \
  FIELDS(SetGraphicsDiagnosticsSettings)                          \
  UNIT(GetAudioDiagnosticsSettings)                               \
  FIELDS(SetAudioDiagnosticsSettings)                             \
  UNIT(GetStatusSummary)                                          \
  UNIT(GetDeploymentHealth)                                       \
  UNIT(GetDeploymentReadiness)                                    \
  UNIT(ListInstalledApps)                                         \
  UNIT(ListRunningApps)                                           \
  UNIT(ListAccounts)                                              \
  FIELDS(ReauthenticateAccount)                                   \
  UNIT(ListSessions)                                              \
  UNIT(GetPerformanceStatus)                                      \
  FIELDS(GetPerformanceLive)                                      \
  FIELDS(ListPerformanceSessions)                                 \
  FIELDS(GetPerformanceSession)                                   \
  FIELDS(GetPerformanceSamples)                                   \
  FIELDS(SetPerformanceDetailed)                                  \
  FIELDS(RefreshPackageDiscovery)                                 \
  FIELDS(PrepareAppLaunch)                                        \
  FIELDS(LaunchApp)                                               \
  FIELDS(LaunchPresentation)                                      \
  FIELDS(StopSession)                                             \
  FIELDS(MoveSessionToFront)                                      \
  FIELDS(RegisterSessionWaiter)                                   \
  FIELDS(WaitForFirstFrame)                                       \
  UNIT(GetDisplaySettings)                                        \
  FIELDS(ShowToast)                                               \
  FIELDS(RequestInteraction)                                      \
  FIELDS(CancelToast)                                             \
  FIELDS(PostNotification)                                        \
  FIELDS(CancelNotification)                                      \
  UNIT(SubscribeShellEvents)                                      \
  UNIT(SubscribeNotificationShellEvents)                          \
  FIELDS(ResolveInteraction)                                      \
  FIELDS(ReportContentIntentClicked)                              \
  UNIT(GetClipboardText)                                          \
  FIELDS(GetEffectiveDisplaySettings)                             \
  FIELDS(SetDefaultDisplaySettings)                               \
  FIELDS(SetAppDisplaySettings)                                   \
  FIELDS(SetClipboardText)                                        \
  FIELDS(ClearAppDisplaySettings)                                 \
  UNIT(GetAppAbiSettings)                                         \
  FIELDS(GetAppAbiPreference)                                     \
  FIELDS(SetAppAbiPreference)                                     \
  FIELDS(ClearAppAbiPreference)                                   \
  UNIT(GetAppGraphicsBackendSettings)                             \
  FIELDS(GetAppGraphicsBackend)                                   \
  FIELDS(SetAppGraphicsBackend)                                   \
  FIELDS(ClearAppGraphicsBackend)                                 \
  UNIT(GetGraphicsPolicySettings)                                 \
  FIELDS(SetGlobalGraphicsPolicy)                                 \
  FIELDS(SetAppGraphicsPolicy)                                    \
  FIELDS(ClearAppGraphicsPolicy)                                  \
  FIELDS(SetGlobalRenderResolution)                               \
  FIELDS(SetAppRenderResolution)                                  \
  FIELDS(ClearAppRenderResolution)                                \
  UNIT(ListGraphicsCompatProfiles)                                \
  UNIT(GetDeviceIdentitySettings)                                 \
  UNIT(ListPredefinedDeviceIdentityProfiles)                      \
  FIELDS(SetGlobalDeviceIdentityProfile)                          \
  FIELDS(GetAppDeviceIdentityProfile)                             \
  FIELDS(SetAppDeviceIdentityProfile)                             \
  FIELDS(ClearAppDeviceIdentityProfile)                           \
  UNIT(ListInputProfiles)                                         \
  FIELDS(GetInputProfile)                                         \
  FIELDS(SaveInputProfile)                                        \
  FIELDS(ImportInputProfile)                                      \
  FIELDS(DeleteInputProfile)                                      \
  FIELDS(CreateInputProfileFromTemplate)                          \
  FIELDS(ValidateInputProfile)                                    \
  UNIT(GetInputProfileAssignments)                                \
  FIELDS(AssignInputProfile)                                      \
  FIELDS(ClearAppInputProfile)                                    \
  FIELDS(OpenAppControlsEditor)                                   \
  UNIT(GetHostGamepads)                                           \
  FIELDS(SetSyntheticGamepads)                                    \
  FIELDS(InjectSyntheticGamepadButton)                            \
  FIELDS(InjectSyntheticGamepadAxes)                              \
  UNIT(GetSyntheticGamepadState)                                  \
  UNIT(ClearSyntheticGamepadRumble)                               \
  UNIT(ClearClipboardText)                                        \
  FIELDS(StopApp)                                                 \
  FIELDS(UninstallApp)                                            \
  FIELDS(ClearAppData)                                            \
  FIELDS(GetPermissions)                                          \
  FIELDS(SetPermission)                                           \
  FIELDS(GetAppOps)                                               \
  FIELDS(GetSetting)                                              \
  FIELDS(SetAppOp)                                                \
  FIELDS(InstallApp)                                              \
  UNIT(ListAppStores)                                             \
  FIELDS(InstallAppStore)                                         \
  UNIT(ListExtensions)                                            \
  FIELDS(InstallExtension)                                        \
  FIELDS(SetExtensionLiveMode)                                    \
  FIELDS(UninstallExtension)                                      \
  FIELDS(LaunchExtensionAction)                                   \
  FIELDS(DeliverPermissionResult)                                 \
  FIELDS(DeliverRoleRequestResult)                                \
  UNIT(GetActivityProcessesProto)                                 \
  FIELDS(GetLogs)                                                 \
  FIELDS(GetCrashRecords)                                         \
  UNIT(SubscribeLogs)                                             \
  FIELDS(RunInstrumentedTest)                                     \
  FIELDS(InjectControlMessage)                                    \
  FIELDS(Screenshot)                                              \
  FIELDS(ScreenshotRaw)                                           \
  FIELDS(DumpViewHierarchy)                                       \
  FIELDS(ListPendingPermissions)                                  \
  FIELDS(ResolvePendingPermission)                                \
  UNIT(Shutdown)

namespace request {
KORVO_PAYLOAD_DECLARE_STRUCTS(KORVO_ADMIN_REQUEST_PAYLOAD_VARIANTS)
KORVO_PAYLOAD_CLASS(Payload, KORVO_ADMIN_REQUEST_PAYLOAD_VARIANTS);
}  // namespace request

using AdminRequestPayload = request::Payload;

#define KORVO_REQUEST_VARIANT(Name, ...) KORVO_DESCRIBE_STRUCT_VARIANT(AdminRequestPayload, request, Name, __VA_ARGS__)

KORVO_REQUEST_VARIANT(SetGraphicsDiagnosticsSettings, required("enabled", &T::enabled));
KORVO_REQUEST_VARIANT(SetAudioDiagnosticsSettings, required("enabled", &T::enabled));
KORVO_REQUEST_VARIANT(ReauthenticateAccount, required("account_id", &T::account_id));

KORVO_REQUEST_VARIANT(GetPerformanceLive, required("display_session_id", &T::display_session_id));
KORVO_REQUEST_VARIANT(ListPerformanceSessions, defaulted("package_name", &T::package_name, omit_when_absent),
                      defaulted("since_unix_ms", &T::since_unix_ms, omit_when_absent), required("limit", &T::limit));
KORVO_REQUEST_VARIANT(GetPerformanceSession, required("performance_session_id", &T::performance_session_id));
KORVO_REQUEST_VARIANT(GetPerformanceSamples, required("performance_session_id", &T::performance_session_id),
                      required("offset", &T::offset), required("limit", &T::limit));
KORVO_REQUEST_VARIANT(SetPerformanceDetailed, required("display_session_id", &T::display_session_id),
                      required("enabled", &T::enabled));

KORVO_REQUEST_VARIANT(RefreshPackageDiscovery, defaulted("package_name", &T::package_name, omit_when_absent));
KORVO_REQUEST_VARIANT(PrepareAppLaunch, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(LaunchApp, required("package_name", &T::package_name),
                      optional("activity_name", &T::activity_name), defaulted("headless", &T::headless),
                      defaulted("display_sinks", &T::display_sinks, omit_when_absent),
                      defaulted("display_session_id", &T::display_session_id, omit_when_absent),
                      defaulted("audio_adapter_socket", &T::audio_adapter_socket, omit_when_absent),
                      defaulted("camera_adapter_socket", &T::camera_adapter_socket, omit_when_absent),
                      defaulted("self_test_target_class", &T::self_test_target_class, omit_when_absent),
                      defaulted("self_test_target_substring", &T::self_test_target_substring, omit_when_absent),
                      defaulted("self_test_type_text", &T::self_test_type_text, omit_when_absent),
                      defaulted("activation_token", &T::activation_token, omit_when_absent));
KORVO_REQUEST_VARIANT(LaunchPresentation, required("presentation", &T::presentation));
KORVO_REQUEST_VARIANT(StopSession, required("display_session_id", &T::display_session_id));
KORVO_REQUEST_VARIANT(MoveSessionToFront, required("display_session_id", &T::display_session_id));
KORVO_REQUEST_VARIANT(RegisterSessionWaiter, required("display_session_id", &T::display_session_id));
KORVO_REQUEST_VARIANT(WaitForFirstFrame, required("display_session_id", &T::display_session_id),
                      required("timeout_ms", &T::timeout_ms));
KORVO_REQUEST_VARIANT(SetClipboardText, required("text", &T::text));
KORVO_REQUEST_VARIANT(StopApp, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(UninstallApp, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(ClearAppData, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(InstallApp, required("apk_path", &T::apk_path));
KORVO_REQUEST_VARIANT(InstallAppStore, required("store_id", &T::store_id));

KORVO_REQUEST_VARIANT(ShowToast, required("notification", &T::notification));
KORVO_REQUEST_VARIANT(RequestInteraction, required("request", &T::request));
KORVO_REQUEST_VARIANT(CancelToast, required("toast_id", &T::toast_id));
KORVO_REQUEST_VARIANT(PostNotification, required("notification", &T::notification));
KORVO_REQUEST_VARIANT(CancelNotification, required("package_name", &T::package_name),
                      required("notification_id", &T::notification_id));
KORVO_REQUEST_VARIANT(ResolveInteraction, required("response", &T::response));
KORVO_REQUEST_VARIANT(ReportContentIntentClicked, required("package_name", &T::package_name),
                      required("pending_intent_id", &T::pending_intent_id));
KORVO_REQUEST_VARIANT(GetPermissions, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(SetPermission, required("package_name", &T::package_name),
                      required("permission_name", &T::permission_name), required("state", &T::state));
KORVO_REQUEST_VARIANT(GetAppOps, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(SetAppOp, required("package_name", &T::package_name), required("op_name", &T::op_name),
                      required("mode", &T::mode));
KORVO_REQUEST_VARIANT(DeliverPermissionResult, required("pending_request_id", &T::pending_request_id));
KORVO_REQUEST_VARIANT(DeliverRoleRequestResult, required("pending_request_id", &T::pending_request_id),
                      required("approved", &T::approved));
KORVO_REQUEST_VARIANT(ListPendingPermissions, defaulted("display_session_id", &T::display_session_id, omit_when_absent));
KORVO_REQUEST_VARIANT(ResolvePendingPermission, required("pending_request_id", &T::pending_request_id),
                      required("approved", &T::approved));

KORVO_REQUEST_VARIANT(GetEffectiveDisplaySettings, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(SetDefaultDisplaySettings, required("display", &T::display));
KORVO_REQUEST_VARIANT(SetAppDisplaySettings, required("package_name", &T::package_name),
                      required("display", &T::display));
KORVO_REQUEST_VARIANT(ClearAppDisplaySettings, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(GetAppAbiPreference, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(SetAppAbiPreference, required("package_name", &T::package_name),
                      required("preference", &T::preference));
KORVO_REQUEST_VARIANT(ClearAppAbiPreference, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(GetAppGraphicsBackend, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(SetAppGraphicsBackend, required("package_name", &T::package_name),
                      required("backend", &T::backend));
KORVO_REQUEST_VARIANT(ClearAppGraphicsBackend, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(SetGlobalGraphicsPolicy, required("preference", &T::preference),
                      required("compat_profile", &T::compat_profile));
KORVO_REQUEST_VARIANT(SetAppGraphicsPolicy, required("package_name", &T::package_name),
                      required("preference", &T::preference), required("compat_profile", &T::compat_profile));
KORVO_REQUEST_VARIANT(ClearAppGraphicsPolicy, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(SetGlobalRenderResolution, required("policy", &T::policy));
KORVO_REQUEST_VARIANT(SetAppRenderResolution, required("package_name", &T::package_name),
                      required("policy", &T::policy));
KORVO_REQUEST_VARIANT(ClearAppRenderResolution, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(SetGlobalDeviceIdentityProfile, optional("profile", &T::profile),
                      required("append_korvo_suffix", &T::append_korvo_suffix));
KORVO_REQUEST_VARIANT(GetAppDeviceIdentityProfile, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(SetAppDeviceIdentityProfile, required("package_name", &T::package_name),
                      required("profile", &T::profile), required("append_korvo_suffix", &T::append_korvo_suffix));
KORVO_REQUEST_VARIANT(ClearAppDeviceIdentityProfile, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(GetSetting, required("scope", &T::scope), required("name", &T::name));

KORVO_REQUEST_VARIANT(GetInputProfile, required("profile_id", &T::profile_id));
KORVO_REQUEST_VARIANT(SaveInputProfile, required("profile", &T::profile));
KORVO_REQUEST_VARIANT(ImportInputProfile, required("profile", &T::profile));
KORVO_REQUEST_VARIANT(DeleteInputProfile, required("profile_id", &T::profile_id));
KORVO_REQUEST_VARIANT(CreateInputProfileFromTemplate, required("template", &T::template_), required("name", &T::name));
KORVO_REQUEST_VARIANT(ValidateInputProfile, required("profile", &T::profile));
KORVO_REQUEST_VARIANT(AssignInputProfile, required("package_name", &T::package_name),
                      required("profile_id", &T::profile_id));
KORVO_REQUEST_VARIANT(ClearAppInputProfile, required("package_name", &T::package_name));
KORVO_REQUEST_VARIANT(OpenAppControlsEditor, required("package_name", &T::package_name),
                      optional("activation_token", &T::activation_token));
KORVO_REQUEST_VARIANT(SetSyntheticGamepads, required("devices", &T::devices));
KORVO_REQUEST_VARIANT(InjectSyntheticGamepadButton, required("event", &T::event));
KORVO_REQUEST_VARIANT(InjectSyntheticGamepadAxes, required("event", &T::event));

KORVO_REQUEST_VARIANT(InstallExtension, required("bundle_path", &T::bundle_path),
                      defaulted("live_enabled", &T::live_enabled), defaulted("allow_unsigned", &T::allow_unsigned));
KORVO_REQUEST_VARIANT(SetExtensionLiveMode, required("extension_id", &T::extension_id),
                      required("enabled", &T::enabled));
KORVO_REQUEST_VARIANT(UninstallExtension, required("extension_id", &T::extension_id));
KORVO_REQUEST_VARIANT(LaunchExtensionAction, required("extension_id", &T::extension_id),
                      required("action_id", &T::action_id));
KORVO_REQUEST_VARIANT(GetLogs, optional("source_filter", &T::source_filter), optional("max_count", &T::max_count));
KORVO_REQUEST_VARIANT(GetCrashRecords, optional("max_count", &T::max_count));
KORVO_REQUEST_VARIANT(RunInstrumentedTest, required("test_package", &T::test_package),
                      required("runner_class", &T::runner_class), defaulted("arguments", &T::arguments),
                      defaulted("wait", &T::wait));
KORVO_REQUEST_VARIANT(InjectControlMessage, required("display_session_id", &T::display_session_id),
                      required("message", &T::message));
KORVO_REQUEST_VARIANT(Screenshot, required("display_session_id", &T::display_session_id));
KORVO_REQUEST_VARIANT(ScreenshotRaw, required("display_session_id", &T::display_session_id));
KORVO_REQUEST_VARIANT(DumpViewHierarchy, required("display_session_id", &T::display_session_id));

#undef KORVO_REQUEST_VARIANT

template <>
struct Describe<AdminRequestPayload> {
  static constexpr std::string_view name = "AdminRequestPayload";
  static constexpr std::array variants = KORVO_PAYLOAD_NAMES(KORVO_ADMIN_REQUEST_PAYLOAD_VARIANTS);
};

}  // namespace korvo::protocol

KORVO_PAYLOAD_STD_TRAITS(korvo::protocol::request::Payload);

// The struct variants, in three groups each compiled in a file of its own
// (request_variants_*.cpp), and the payload itself (requests.cpp).
#define KORVO_PROTOCOL_REQUEST_VARIANTS_A(X)                           \
  X(korvo::protocol::request::SetGraphicsDiagnosticsSettings)          \
  X(korvo::protocol::request::SetAudioDiagnosticsSettings)             \
  X(korvo::protocol::request::ReauthenticateAccount)                   \
  X(korvo::protocol::request::GetPerformanceLive)                      \
  X(korvo::protocol::request::ListPerformanceSessions)                 \
  X(korvo::protocol::request::GetPerformanceSession)                   \
  X(korvo::protocol::request::GetPerformanceSamples)                   \
  X(korvo::protocol::request::SetPerformanceDetailed)                  \
  X(korvo::protocol::request::RefreshPackageDiscovery)                 \
  X(korvo::protocol::request::PrepareAppLaunch)                        \
  X(korvo::protocol::request::LaunchApp)                               \
  X(korvo::protocol::request::LaunchPresentation)                      \
  X(korvo::protocol::request::StopSession)                             \
  X(korvo::protocol::request::MoveSessionToFront)                      \
  X(korvo::protocol::request::RegisterSessionWaiter)                   \
  X(korvo::protocol::request::WaitForFirstFrame)                       \
  X(korvo::protocol::request::SetClipboardText)                        \
  X(korvo::protocol::request::StopApp)                                 \
  X(korvo::protocol::request::UninstallApp)                            \
  X(korvo::protocol::request::ClearAppData)                            \
  X(korvo::protocol::request::InstallApp)                              \
  X(korvo::protocol::request::InstallAppStore)
#define KORVO_PROTOCOL_REQUEST_VARIANTS_B(X)                           \
  X(korvo::protocol::request::ShowToast)                               \
  X(korvo::protocol::request::RequestInteraction)                      \
  X(korvo::protocol::request::CancelToast)                             \
  X(korvo::protocol::request::PostNotification)                        \
  X(korvo::protocol::request::CancelNotification)                      \
  X(korvo::protocol::request::ResolveInteraction)                      \
  X(korvo::protocol::request::ReportContentIntentClicked)              \
  X(korvo::protocol::request::GetPermissions)                          \
  X(korvo::protocol::request::SetPermission)                           \
  X(korvo::protocol::request::GetAppOps)                               \
  X(korvo::protocol::request::SetAppOp)                                \
  X(korvo::protocol::request::DeliverPermissionResult)                 \
  X(korvo::protocol::request::DeliverRoleRequestResult)                \
  X(korvo::protocol::request::ListPendingPermissions)                  \
  X(korvo::protocol::request::ResolvePendingPermission)                \
  X(korvo::protocol::request::GetEffectiveDisplaySettings)             \
  X(korvo::protocol::request::SetDefaultDisplaySettings)               \
  X(korvo::protocol::request::SetAppDisplaySettings)                   \
  X(korvo::protocol::request::ClearAppDisplaySettings)                 \
  X(korvo::protocol::request::GetAppAbiPreference)                     \
  X(korvo::protocol::request::SetAppAbiPreference)                     \
  X(korvo::protocol::request::ClearAppAbiPreference)                   \
  X(korvo::protocol::request::GetAppGraphicsBackend)                   \
  X(korvo::protocol::request::SetAppGraphicsBackend)                   \
  X(korvo::protocol::request::ClearAppGraphicsBackend)                 \
  X(korvo::protocol::request::SetGlobalGraphicsPolicy)                 \
  X(korvo::protocol::request::SetAppGraphicsPolicy)                    \
  X(korvo::protocol::request::ClearAppGraphicsPolicy)
#define KORVO_PROTOCOL_REQUEST_VARIANTS_C(X)                           \
  X(korvo::protocol::request::SetGlobalRenderResolution)               \
  X(korvo::protocol::request::SetAppRenderResolution)                  \
  X(korvo::protocol::request::ClearAppRenderResolution)                \
  X(korvo::protocol::request::SetGlobalDeviceIdentityProfile)          \
  X(korvo::protocol::request::GetAppDeviceIdentityProfile)             \
  X(korvo::protocol::request::SetAppDeviceIdentityProfile)             \
  X(korvo::protocol::request::ClearAppDeviceIdentityProfile)           \
  X(korvo::protocol::request::GetSetting)                              \
  X(korvo::protocol::request::GetInputProfile)                         \
  X(korvo::protocol::request::SaveInputProfile)                        \
  X(korvo::protocol::request::ImportInputProfile)                      \
  X(korvo::protocol::request::DeleteInputProfile)                      \
  X(korvo::protocol::request::CreateInputProfileFromTemplate)          \
  X(korvo::protocol::request::ValidateInputProfile)                    \
  X(korvo::protocol::request::AssignInputProfile)                      \
  X(korvo::protocol::request::ClearAppInputProfile)                    \
  X(korvo::protocol::request::OpenAppControlsEditor)                   \
  X(korvo::protocol::request::SetSyntheticGamepads)                    \
  X(korvo::protocol::request::InjectSyntheticGamepadButton)            \
  X(korvo::protocol::request::InjectSyntheticGamepadAxes)              \
  X(korvo::protocol::request::InstallExtension)                        \
  X(korvo::protocol::request::SetExtensionLiveMode)                    \
  X(korvo::protocol::request::UninstallExtension)                      \
  X(korvo::protocol::request::LaunchExtensionAction)                   \
  X(korvo::protocol::request::GetLogs)                                 \
  X(korvo::protocol::request::GetCrashRecords)                         \
  X(korvo::protocol::request::RunInstrumentedTest)                     \
  X(korvo::protocol::request::InjectControlMessage)                    \
  X(korvo::protocol::request::Screenshot)                              \
  X(korvo::protocol::request::ScreenshotRaw)                           \
  X(korvo::protocol::request::DumpViewHierarchy)
#define KORVO_PROTOCOL_REQUESTS_TYPES(X) X(korvo::protocol::AdminRequestPayload)

KORVO_PROTOCOL_REQUEST_VARIANTS_A(KORVO_JSON_EXTERN_TYPE)
KORVO_PROTOCOL_REQUEST_VARIANTS_B(KORVO_JSON_EXTERN_TYPE)
KORVO_PROTOCOL_REQUEST_VARIANTS_C(KORVO_JSON_EXTERN_TYPE)
KORVO_PROTOCOL_REQUESTS_TYPES(KORVO_JSON_EXTERN_TYPE)
