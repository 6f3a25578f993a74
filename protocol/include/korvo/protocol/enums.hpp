#pragma once

// The closed vocabularies of the launcher protocol: unit enums read and written by their wire
// names, in declaration order (the order of their values and of the names an error lists). The
// gamepad buttons and axes, shared with the input profile, are in gamepad.hpp.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/gamepad.hpp"
#include "korvo/protocol/json.hpp"

namespace korvo::protocol {

enum class IntentChooserFamily {
  WebUrl,
  AudioAttachment,
  VideoAttachment,
  ImageAttachment,
  FileAttachment,
  OpenFile,
  ChooseFolder,
  SaveFile,
  ShareContent
};
enum class ChooserCandidateSource { KorvoApp, Host };
enum class InteractionDecision { Allow, Deny, Cancel };
enum class ForcedPortraitMode { Letterbox, Rotate, Landscape };
enum class GraphicsBackend { SoftwareCanvas, SwiftshaderVulkan, Host, Auto };
enum class AppOpMode { Allow, Deny, Ask };
enum class PermissionState { Undecided, Granted, Denied };
enum class LogLevel { Verbose, Debug, Info, Warn, Error, Fatal };
enum class TransportKind { AttachedDesktop, LocalContainer, Remote };
enum class UnavailableReason { Unsupported, PermissionDenied, TemporarilyUnavailable };
enum class PerformanceProcessRole { AppRuntime, Window, SystemServer, Launcher, Audio, Camera, Storage, Adb, Other };
enum class PerformanceSessionStatus { Running, Completed, Incomplete, LaunchFailed };
// The install phases end with a catch-all: a phase this client does not know yet reads as
// Unknown (and is written back as "unknown") rather than failing a whole notification.
enum class ExtensionInstallPhase {
  Validating,
  InstallingArtifacts,
  InstallingApks,
  RunningSetup,
  Starting,
  Done,
  Failed,
  ConfirmationRequired,
  Unknown
};
enum class ExtensionKind { HostExtension, SandboxedAndroidBundle };
enum class AppStoreInstallPhase { Resolving, Downloading, Installing, Done, Failed, Unknown };
enum class NativeCodeMode : std::uint8_t { PureJava, Host, Translated, Unsupported };
enum class AbiPreference : std::uint8_t { Auto, ForceX86_64, ForceArm64V8a };
enum class PredefinedGraphicsProfile { Adreno830, Adreno740, MaliG720, SamsungXclipse950 };
enum class GraphicsPreference { Default, PreferGles, PreferVulkan };
enum class PredefinedDeviceIdentity { GooglePixel9, GooglePixel6, SamsungGalaxyS24, XiaomiRedmiNote13, OnePlus12 };
enum class RenderResolutionPolicy { NativeWindow, AppControlled };
enum class PendingPermissionKind { Permission, Role, IntentChooser };
enum class InputProfileTemplate { Blank, NativeGamepad, KeyboardMouse, TouchDualStick, TouchSingleStick };

template <>
struct Describe<IntentChooserFamily> {
  static constexpr std::string_view name = "IntentChooserFamily";
  static constexpr std::array variants = {variant("WebUrl"),         variant("AudioAttachment"),
                                          variant("VideoAttachment"), variant("ImageAttachment"),
                                          variant("FileAttachment"),  variant("OpenFile"),
                                          variant("ChooseFolder"),    variant("SaveFile"),
                                          variant("ShareContent")};
};

template <>
struct Describe<ChooserCandidateSource> {
  static constexpr std::string_view name = "ChooserCandidateSource";
  static constexpr std::array variants = {variant("KorvoApp"), variant("Host")};
};

template <>
struct Describe<InteractionDecision> {
  static constexpr std::string_view name = "InteractionDecision";
  static constexpr std::array variants = {variant("Allow"), variant("Deny"), variant("Cancel")};
};

template <>
struct Describe<ForcedPortraitMode> {
  static constexpr std::string_view name = "ForcedPortraitMode";
  static constexpr std::array variants = {variant("Letterbox", "letterbox"), variant("Rotate", "rotate"),
                                          variant("Landscape", "landscape")};
};

template <>
struct Describe<GraphicsBackend> {
  static constexpr std::string_view name = "GraphicsBackend";
  static constexpr std::array variants = {variant("SoftwareCanvas", "software-canvas"),
                                          variant("SwiftshaderVulkan", "swiftshader-vulkan"),
                                          variant("Host", "host"), variant("Auto", "auto")};
};

template <>
struct Describe<AppOpMode> {
  static constexpr std::string_view name = "AppOpMode";
  static constexpr std::array variants = {variant("Allow"), variant("Deny"), variant("Ask")};
};

template <>
struct Describe<PermissionState> {
  static constexpr std::string_view name = "PermissionState";
  static constexpr std::array variants = {variant("Undecided"), variant("Granted"), variant("Denied")};
};

template <>
struct Describe<LogLevel> {
  static constexpr std::string_view name = "LogLevel";
  static constexpr std::array variants = {variant("Verbose"), variant("Debug"), variant("Info"),
                                          variant("Warn"),    variant("Error"), variant("Fatal")};
};

template <>
struct Describe<TransportKind> {
  static constexpr std::string_view name = "TransportKind";
  static constexpr std::array variants = {variant("AttachedDesktop"), variant("LocalContainer"), variant("Remote")};
};

template <>
struct Describe<UnavailableReason> {
  static constexpr std::string_view name = "UnavailableReason";
  static constexpr std::array variants = {variant("Unsupported", "unsupported"),
                                          variant("PermissionDenied", "permission_denied"),
                                          variant("TemporarilyUnavailable", "temporarily_unavailable")};
};

template <>
struct Describe<PerformanceProcessRole> {
  static constexpr std::string_view name = "PerformanceProcessRole";
  static constexpr std::array variants = {
      variant("AppRuntime", "app_runtime"), variant("Window", "window"),   variant("SystemServer", "system_server"),
      variant("Launcher", "launcher"),      variant("Audio", "audio"),     variant("Camera", "camera"),
      variant("Storage", "storage"),        variant("Adb", "adb"),         variant("Other", "other")};
};

template <>
struct Describe<PerformanceSessionStatus> {
  static constexpr std::string_view name = "PerformanceSessionStatus";
  static constexpr std::array variants = {variant("Running", "running"), variant("Completed", "completed"),
                                          variant("Incomplete", "incomplete"),
                                          variant("LaunchFailed", "launch_failed")};
};

template <>
struct Describe<ExtensionInstallPhase> {
  static constexpr std::string_view name = "ExtensionInstallPhase";
  static constexpr std::array variants = {variant("Validating", "validating"),
                                          variant("InstallingArtifacts", "installing_artifacts"),
                                          variant("InstallingApks", "installing_apks"),
                                          variant("RunningSetup", "running_setup"),
                                          variant("Starting", "starting"),
                                          variant("Done", "done"),
                                          variant("Failed", "failed"),
                                          variant("ConfirmationRequired", "confirmation_required"),
                                          catch_all_variant("Unknown", "unknown")};
};

template <>
struct Describe<ExtensionKind> {
  static constexpr std::string_view name = "ExtensionKind";
  static constexpr std::array variants = {variant("HostExtension", "host_extension"),
                                          variant("SandboxedAndroidBundle", "sandboxed_android_bundle")};
};

template <>
struct Describe<AppStoreInstallPhase> {
  static constexpr std::string_view name = "AppStoreInstallPhase";
  static constexpr std::array variants = {variant("Resolving", "resolving"),     variant("Downloading", "downloading"),
                                          variant("Installing", "installing"),   variant("Done", "done"),
                                          variant("Failed", "failed"),           catch_all_variant("Unknown", "unknown")};
};

template <>
struct Describe<NativeCodeMode> {
  static constexpr std::string_view name = "NativeCodeMode";
  static constexpr std::array variants = {variant("PureJava", "pure-java"), variant("Host", "host"),
                                          variant("Translated", "translated"),
                                          variant("Unsupported", "unsupported")};
};

template <>
struct Describe<AbiPreference> {
  static constexpr std::string_view name = "AbiPreference";
  static constexpr std::array variants = {variant("Auto", "auto"), variant("ForceX86_64", "force-x86_64"),
                                          variant("ForceArm64V8a", "force-arm64-v8a")};
};

template <>
struct Describe<PredefinedGraphicsProfile> {
  static constexpr std::string_view name = "PredefinedGraphicsProfile";
  static constexpr std::array variants = {variant("Adreno830"), variant("Adreno740"), variant("MaliG720"),
                                          variant("SamsungXclipse950")};
};

template <>
struct Describe<GraphicsPreference> {
  static constexpr std::string_view name = "GraphicsPreference";
  static constexpr std::array variants = {variant("Default"), variant("PreferGles"), variant("PreferVulkan")};
};

template <>
struct Describe<PredefinedDeviceIdentity> {
  static constexpr std::string_view name = "PredefinedDeviceIdentity";
  static constexpr std::array variants = {variant("GooglePixel9"), variant("GooglePixel6"),
                                          variant("SamsungGalaxyS24"), variant("XiaomiRedmiNote13"),
                                          variant("OnePlus12")};
};

template <>
struct Describe<RenderResolutionPolicy> {
  static constexpr std::string_view name = "RenderResolutionPolicy";
  static constexpr std::array variants = {variant("NativeWindow"), variant("AppControlled")};
};

template <>
struct Describe<PendingPermissionKind> {
  static constexpr std::string_view name = "PendingPermissionKind";
  static constexpr std::array variants = {variant("Permission", "permission"), variant("Role", "role"),
                                          variant("IntentChooser", "intent_chooser")};
};

template <>
struct Describe<InputProfileTemplate> {
  static constexpr std::string_view name = "InputProfileTemplate";
  static constexpr std::array variants = {variant("Blank", "blank"), variant("NativeGamepad", "native_gamepad"),
                                          variant("KeyboardMouse", "keyboard_mouse"),
                                          variant("TouchDualStick", "touch_dual_stick"),
                                          variant("TouchSingleStick", "touch_single_stick")};
};

}  // namespace korvo::protocol

// The types whose readers and writers records_enums.cpp compiles.
#define KORVO_PROTOCOL_ENUMS_TYPES(X)                \
  X(korvo::protocol::IntentChooserFamily)            \
  X(korvo::protocol::ChooserCandidateSource)         \
  X(korvo::protocol::InteractionDecision)            \
  X(korvo::protocol::ForcedPortraitMode)             \
  X(korvo::protocol::GraphicsBackend)                \
  X(std::optional<korvo::protocol::GraphicsBackend>) \
  X(korvo::protocol::AppOpMode)                      \
  X(korvo::protocol::PermissionState)                \
  X(korvo::protocol::LogLevel)                       \
  X(korvo::protocol::TransportKind)                  \
  X(korvo::protocol::UnavailableReason)              \
  X(korvo::protocol::PerformanceProcessRole)         \
  X(korvo::protocol::PerformanceSessionStatus)       \
  X(korvo::protocol::ExtensionInstallPhase)          \
  X(korvo::protocol::ExtensionKind)                  \
  X(korvo::protocol::AppStoreInstallPhase)           \
  X(korvo::protocol::NativeCodeMode)                 \
  X(korvo::protocol::AbiPreference)                  \
  X(std::optional<korvo::protocol::AbiPreference>)   \
  X(korvo::protocol::PredefinedGraphicsProfile)      \
  X(korvo::protocol::GraphicsPreference)             \
  X(korvo::protocol::PredefinedDeviceIdentity)       \
  X(korvo::protocol::RenderResolutionPolicy)         \
  X(korvo::protocol::PendingPermissionKind)          \
  X(korvo::protocol::InputProfileTemplate)
KORVO_PROTOCOL_ENUMS_TYPES(KORVO_JSON_EXTERN_TYPE)
