#pragma once

// The daemon's answers: the records declared with them (screenshots, synthetic gamepads,
// extensions, app stores) and every variant of the response payload. Error can answer any
// request; it reads like any other payload and the clients turn it into the request's failure.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/display.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/interaction.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/payload_enum.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/performance.hpp"
#include "korvo/protocol/permissions.hpp"
#include "korvo/protocol/settings.hpp"
#include "korvo/protocol/status.hpp"

namespace korvo::protocol {

// The pixels in RGBA byte order; their count is not checked against the size.
struct ScreenshotRawResponse {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::vector<std::uint8_t> rgba_bytes;
  friend bool operator==(const ScreenshotRawResponse&, const ScreenshotRawResponse&) = default;
};

struct SyntheticGamepadRumbleRecord {
  std::uint64_t sequence = 0;
  std::uint8_t controller_id = 0;
  bool cancelled = false;
  std::vector<GamepadRumbleStep> steps;
  friend bool operator==(const SyntheticGamepadRumbleRecord&, const SyntheticGamepadRumbleRecord&) = default;
};

struct SyntheticGamepadState {
  std::vector<HostGamepadDevice> devices;
  std::vector<SyntheticGamepadRumbleRecord> rumble_records;
  friend bool operator==(const SyntheticGamepadState&, const SyntheticGamepadState&) = default;
};

// LaunchExtensionAction names an action by its id, beside the extension's.
struct ExtensionAction {
  std::string id;
  std::string label;
  std::string package_name;
  std::optional<std::string> activity_name;
  std::optional<std::string> status_uri;
  friend bool operator==(const ExtensionAction&, const ExtensionAction&) = default;
};

// The runner treats an extension whose bundle_sha256 differs from its own bundle's as not
// installed from its payload.
struct ExtensionEntry {
  std::string id;
  std::string display_name;
  std::string version;
  ExtensionKind kind = ExtensionKind::HostExtension;
  bool installed = false;
  bool live_enabled = false;
  bool running = false;
  std::optional<std::string> status_detail;
  std::vector<ExtensionAction> actions;
  std::optional<std::string> bundle_sha256;
  friend bool operator==(const ExtensionEntry&, const ExtensionEntry&) = default;
};

struct AppStoreEntry {
  std::string id;
  std::string package_name;
  std::string display_name;
  std::string short_description;
  std::string official_url;
  bool installed = false;
  std::optional<std::string> icon_path;
  friend bool operator==(const AppStoreEntry&, const AppStoreEntry&) = default;
};

namespace response {
inline constexpr std::string_view variant_enum_name = "AdminResponsePayload";

// enabled is the saved setting, active whether it is in effect now (a change waits for a restart).
struct GraphicsDiagnosticsSettings {
  bool enabled = false;
  bool active = false;
  KORVO_VARIANT_MEMBERS(GraphicsDiagnosticsSettings, required("enabled", &T::enabled),
                        required("active", &T::active));
};
struct AudioDiagnosticsSettings {
  bool enabled = false;
  bool active = false;
  KORVO_VARIANT_MEMBERS(AudioDiagnosticsSettings, required("enabled", &T::enabled), required("active", &T::active));
};
struct DiagnosticArchiveCreated {
  std::string path;
  std::uint32_t warning_count = 0;
  KORVO_VARIANT_MEMBERS(DiagnosticArchiveCreated, required("path", &T::path),
                        required("warning_count", &T::warning_count));
};
struct InputProfileValidation {
  bool valid = false;
  std::optional<std::string> error;
  KORVO_VARIANT_MEMBERS(InputProfileValidation, required("valid", &T::valid), optional("error", &T::error));
};
struct Screenshot {
  std::vector<std::uint8_t> png_bytes;
  KORVO_VARIANT_MEMBERS(Screenshot, required("png_bytes", &T::png_bytes));
};
// The bytes of a JSON text, not examined.
struct ViewHierarchy {
  std::vector<std::uint8_t> json;
  KORVO_VARIANT_MEMBERS(ViewHierarchy, required("json", &T::json));
};
struct Error {
  std::string message;
  KORVO_VARIANT_MEMBERS(Error, required("message", &T::message));
};
}  // namespace response

// Every variant of the response payload, in declaration order. An optional value reads null as
// absent and is written as null.
#define KORVO_ADMIN_RESPONSE_PAYLOAD_VARIANTS(UNIT, VALUE, FIELDS)                                          \
  UNIT(Pong)                                                                                                \
  FIELDS(GraphicsDiagnosticsSettings, responses)                                                            \
  FIELDS(AudioDiagnosticsSettings, responses)                                                               \
  FIELDS(DiagnosticArchiveCreated, responses)                                                               \
  VALUE(StatusSummary, ::korvo::protocol::DaemonStatusSummary)                                              \
  VALUE(DeploymentHealth, ::korvo::protocol::DeploymentHealthSummary)                                       \
  VALUE(DeploymentReadiness, ::korvo::protocol::DeploymentReadinessProbe)                                   \
  VALUE(InstalledApps, std::vector<::korvo::protocol::AppSummary>)                                          \
  VALUE(Accounts, std::vector<::korvo::protocol::AccountSummary>)                                           \
  VALUE(RunningApps, std::vector<::korvo::protocol::RunningAppSummary>)                                     \
  VALUE(Sessions, std::vector<::korvo::protocol::LaunchedRuntimeSummary>)                                   \
  VALUE(PerformanceStatus, ::korvo::protocol::PerformanceStatus)                                            \
  VALUE(PerformanceLive, ::korvo::protocol::PerformanceLiveSnapshot)                                        \
  VALUE(PerformanceSessions, std::vector<::korvo::protocol::PerformanceSessionRecord>)                      \
  VALUE(PerformanceSession, std::optional<::korvo::protocol::PerformanceSessionRecord>)                     \
  VALUE(PerformanceSamples, ::korvo::protocol::PerformanceSamplePage)                                       \
  VALUE(PreparedLaunch, ::korvo::protocol::PreparedRuntimeLaunchSummary)                                    \
  VALUE(LaunchResult, ::korvo::protocol::LaunchedAppSummary)                                                \
  VALUE(LaunchedRuntime, ::korvo::protocol::LaunchedRuntimeSummary)                                         \
  VALUE(ActivityProcessesProto, std::vector<std::uint8_t>)                                                  \
  VALUE(SettingValue, std::optional<std::string>)                                                           \
  VALUE(DisplaySettings, ::korvo::protocol::LauncherDisplaySettings)                                        \
  VALUE(EffectiveDisplaySettings, ::korvo::protocol::LauncherDisplayConfig)                                 \
  VALUE(AbiSettings, ::korvo::protocol::LauncherAbiSettings)                                                \
  VALUE(AppAbiPreference, std::optional<::korvo::protocol::AbiPreference>)                                  \
  VALUE(GraphicsBackendSettings, ::korvo::protocol::LauncherGraphicsBackendSettings)                        \
  VALUE(AppGraphicsBackend, std::optional<::korvo::protocol::GraphicsBackend>)                              \
  VALUE(GraphicsPolicySettings, ::korvo::protocol::LauncherGraphicsPolicySettings)                          \
  VALUE(GraphicsCompatProfiles, std::vector<::korvo::protocol::PredefinedGraphicsProfileInfo>)              \
  VALUE(DeviceIdentitySettings, ::korvo::protocol::LauncherDeviceIdentitySettings)                          \
  VALUE(AppDeviceIdentityProfile, std::optional<::korvo::protocol::AppDeviceIdentityOverride>)              \
  VALUE(PredefinedDeviceIdentityProfiles, std::vector<::korvo::protocol::PredefinedProfileInfo>)            \
  VALUE(InputProfiles, std::vector<::korvo::protocol::InputProfile>)                                        \
  VALUE(InputProfile, std::optional<::korvo::protocol::InputProfile>)                                       \
  VALUE(InputProfileAssignments, ::korvo::protocol::ProfileAssignments)                                     \
  FIELDS(InputProfileValidation, responses)                                                                 \
  VALUE(HostGamepads, std::vector<::korvo::protocol::HostGamepadDevice>)                                    \
  VALUE(SyntheticGamepadState, ::korvo::protocol::SyntheticGamepadState)                                    \
  VALUE(InteractionResponse, ::korvo::protocol::InteractionResponse)                                        \
  VALUE(ClipboardText, std::optional<std::string>)                                                          \
  VALUE(InstalledApp, ::korvo::protocol::AppSummary)                                                        \
  VALUE(AppStores, std::vector<::korvo::protocol::AppStoreEntry>)                                           \
  VALUE(Extensions, std::vector<::korvo::protocol::ExtensionEntry>)                                         \
  VALUE(Permissions, std::vector<::korvo::protocol::PermissionRecord>)                                      \
  VALUE(AppOps, std::vector<::korvo::protocol::AppOpRecord>)                                                \
  VALUE(Logs, std::vector<::korvo::protocol::LogRecord>)                                                    \
  VALUE(CrashRecords, std::vector<::korvo::protocol::CrashRecord>)                                          \
  FIELDS(Screenshot, responses)                                                                             \
  VALUE(ScreenshotRaw, ::korvo::protocol::ScreenshotRawResponse)                                            \
  FIELDS(ViewHierarchy, responses)                                                                          \
  VALUE(PendingPermissions, std::vector<::korvo::protocol::PendingPermissionEntry>)                         \
  UNIT(Ack)                                                                                                 \
  FIELDS(Error, responses)

namespace response {
KORVO_PAYLOAD_DECLARE_STRUCTS(KORVO_ADMIN_RESPONSE_PAYLOAD_VARIANTS)
KORVO_PAYLOAD_CLASS(Payload, KORVO_ADMIN_RESPONSE_PAYLOAD_VARIANTS);
}  // namespace response

using AdminResponsePayload = response::Payload;

template <>
struct Describe<ScreenshotRawResponse> {
  using T = ScreenshotRawResponse;
  static constexpr std::string_view name = "ScreenshotRawResponse";
  static constexpr auto members = std::tuple{required("width", &T::width), required("height", &T::height),
                                             required("rgba_bytes", &T::rgba_bytes)};
};

template <>
struct Describe<SyntheticGamepadRumbleRecord> {
  using T = SyntheticGamepadRumbleRecord;
  static constexpr std::string_view name = "SyntheticGamepadRumbleRecord";
  static constexpr auto members =
      std::tuple{required("sequence", &T::sequence), required("controller_id", &T::controller_id),
                 required("cancelled", &T::cancelled), required("steps", &T::steps)};
};

template <>
struct Describe<SyntheticGamepadState> {
  using T = SyntheticGamepadState;
  static constexpr std::string_view name = "SyntheticGamepadState";
  static constexpr auto members =
      std::tuple{required("devices", &T::devices), required("rumble_records", &T::rumble_records)};
};

// The optional texts of these three records may also be left off the end of the array form, so
// they are defaulted rather than optional; null still reads as absent.
template <>
struct Describe<ExtensionAction> {
  using T = ExtensionAction;
  static constexpr std::string_view name = "ExtensionAction";
  static constexpr auto members =
      std::tuple{required("id", &T::id), required("label", &T::label), required("package_name", &T::package_name),
                 defaulted("activity_name", &T::activity_name, omit_when_absent),
                 defaulted("status_uri", &T::status_uri, omit_when_absent)};
};

template <>
struct Describe<ExtensionEntry> {
  using T = ExtensionEntry;
  static constexpr std::string_view name = "ExtensionEntry";
  static constexpr auto members = std::tuple{
      required("id", &T::id),
      required("display_name", &T::display_name),
      required("version", &T::version),
      defaulted("kind", &T::kind),
      required("installed", &T::installed),
      required("live_enabled", &T::live_enabled),
      required("running", &T::running),
      defaulted("status_detail", &T::status_detail, omit_when_absent),
      defaulted("actions", &T::actions, omit_when_empty),
      defaulted("bundle_sha256", &T::bundle_sha256, omit_when_absent)};
};

template <>
struct Describe<AppStoreEntry> {
  using T = AppStoreEntry;
  static constexpr std::string_view name = "AppStoreEntry";
  static constexpr auto members = std::tuple{
      required("id", &T::id),
      required("package_name", &T::package_name),
      required("display_name", &T::display_name),
      required("short_description", &T::short_description),
      required("official_url", &T::official_url),
      required("installed", &T::installed),
      defaulted("icon_path", &T::icon_path, omit_when_absent)};
};

template <>
struct Describe<AdminResponsePayload> {
  static constexpr std::string_view name = "AdminResponsePayload";
  static constexpr std::array variants = KORVO_PAYLOAD_NAMES(KORVO_ADMIN_RESPONSE_PAYLOAD_VARIANTS);
};

}  // namespace korvo::protocol

KORVO_PAYLOAD_STD_TRAITS(korvo::protocol::response::Payload);

// The types whose readers and writers responses.cpp compiles: the records, the struct variants
// (all of the group responses) and the payload.
#define KORVO_PROTOCOL_RESPONSES_TYPES(X)                                \
  X(korvo::protocol::ScreenshotRawResponse)                              \
  X(korvo::protocol::SyntheticGamepadRumbleRecord)                       \
  X(std::vector<korvo::protocol::SyntheticGamepadRumbleRecord>)          \
  X(korvo::protocol::SyntheticGamepadState)                              \
  X(korvo::protocol::ExtensionAction)                                    \
  X(std::vector<korvo::protocol::ExtensionAction>)                       \
  X(korvo::protocol::ExtensionEntry)                                     \
  X(std::vector<korvo::protocol::ExtensionEntry>)                        \
  X(korvo::protocol::AppStoreEntry)                                      \
  X(std::vector<korvo::protocol::AppStoreEntry>)                         \
  X(korvo::protocol::AdminResponsePayload)
#define KORVO_RESPONSE_VARIANT_EXTERN_(Name, group) KORVO_JSON_EXTERN_TYPE(korvo::protocol::response::Name)
#define KORVO_RESPONSE_VARIANT_INSTANTIATE_(Name, group) \
  KORVO_PAYLOAD_IN_GROUP(group, KORVO_JSON_INSTANTIATE_TYPE(korvo::protocol::response::Name))
#define KORVO_RESPONSE_VARIANTS_INSTANTIATE() \
  KORVO_PAYLOAD_STRUCT_VARIANTS(KORVO_ADMIN_RESPONSE_PAYLOAD_VARIANTS, KORVO_RESPONSE_VARIANT_INSTANTIATE_)

KORVO_PROTOCOL_RESPONSES_TYPES(KORVO_JSON_EXTERN_TYPE)
KORVO_PAYLOAD_STRUCT_VARIANTS(KORVO_ADMIN_RESPONSE_PAYLOAD_VARIANTS, KORVO_RESPONSE_VARIANT_EXTERN_)
