#pragma once

// One value of every protocol record and data enum of the record groups, each member set to
// something other than its default where it can be, for the tests that walk all types at once.
// Built once, in record_samples.cpp.

#include <tuple>

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/display.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/events.hpp"
#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/interaction.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/performance.hpp"
#include "korvo/protocol/permissions.hpp"
#include "korvo/protocol/settings.hpp"
#include "korvo/protocol/status.hpp"

namespace korvo::protocol::record_samples {

// Every record and data enum of the groups, in header order.
using AllRecordSamples = std::tuple<
    // events
    PointerEvent,
    KeyModifiers,
    KeyEvent,
    TextInputEvent,
    ScrollEvent,
    WireEvent,
    TouchPointerEvent,
    EditorCommand,
    ControlMessage,
    // interaction and gamepads
    InteractionChooserCandidate,
    InteractionResponse,
    GamepadButtonEvent,
    GamepadAxesEvent,
    GamepadAxisCapability,
    HostGamepadDevice,
    GamepadRumbleStep,
    // permissions
    PermissionRecord,
    AppOpRecord,
    PendingPermissionEntry,
    // display
    LauncherDisplayConfig,
    AppDisplaySettings,
    LauncherDisplaySettings,
    // settings
    AppAbiOverride,
    LauncherAbiSettings,
    AppGraphicsBackendOverride,
    LauncherGraphicsBackendSettings,
    GraphicsCompatProfile,
    AppGraphicsPolicyOverride,
    AppRenderResolutionOverride,
    LauncherGraphicsPolicySettings,
    PredefinedGraphicsProfileInfo,
    // identity
    DeviceIdentityOverride,
    DeviceIdentityProfile,
    AppDeviceIdentityOverride,
    LauncherDeviceIdentitySettings,
    PredefinedProfileInfo,
    // summaries
    AppSummary,
    RunningAppSummary,
    LaunchedAppSummary,
    LaunchedRuntimeSummary,
    PreparedRuntimeLaunchSummary,
    LauncherPresentationRequest,
    // status
    DaemonStatusSummary,
    DeploymentReadinessCheck,
    DeploymentReadinessProbe,
    DeploymentHealthSummary,
    AccountSummary,
    // logs
    LogRecord,
    CrashRecord,
    // performance
    UnavailableMetric,
    PerformanceProcessIdentity,
    FramePerformanceBucket,
    ProcessPerformanceSample,
    DevicePerformanceSample,
    PerformanceSummary,
    PerformanceSessionRecord,
    PerformanceStatus,
    PerformanceLiveSnapshot,
    PerformanceSamplePage,
    PerformanceExportDocument>;

const AllRecordSamples& all_record_samples();

// Every unit enum of the groups.
using AllUnitEnums =
    std::tuple<IntentChooserFamily, ChooserCandidateSource, InteractionDecision, ForcedPortraitMode, GamepadButton,
               GamepadAxis, GraphicsBackend, AppOpMode, PermissionState, LogLevel, TransportKind, UnavailableReason,
               PerformanceProcessRole, PerformanceSessionStatus, ExtensionInstallPhase, ExtensionKind,
               AppStoreInstallPhase, NativeCodeMode, AbiPreference, PredefinedGraphicsProfile, GraphicsPreference,
               PredefinedDeviceIdentity, RenderResolutionPolicy, PendingPermissionKind, InputProfileTemplate,
               PointerPhase>;

}  // namespace korvo::protocol::record_samples
