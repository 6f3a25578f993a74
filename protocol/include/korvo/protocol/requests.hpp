/*
 * Gives each request its own struct and joins them all into one variant class,
 * AdminRequestPayload. A struct declares its fields and, through KORVO_VARIANT_MEMBERS, the keys
 * they go by in JSON; a request without fields is just a UNIT entry in the variant list. That one
 * list yields the class, the array of variant names and the declarations of the JSON code, so
 * these cannot drift apart. A new request with fields therefore takes a struct and a FIELDS entry,
 * and the struct has to come before the point where the list is expanded.
 */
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
#include "korvo/protocol/notifications.hpp"  // the toast and notification records and variants
#include "korvo/protocol/settings.hpp"
#include "korvo/protocol/uuid.hpp"

namespace korvo::protocol {

namespace request {

// The toast and notification variants below take this as a template argument, so it has to stay a
// compile-time constant. The same text is the name in Describe<AdminRequestPayload>; change the
// two together.
inline constexpr std::string_view variant_enum_name = "AdminRequestPayload";

// ---- Apps, installs, sessions, extensions, accounts, logs, crashes and performance ----

struct ReauthenticateAccount {
  std::uint64_t account_id = 0;
  // Each struct in this namespace ends with this macro. Its first argument is the struct itself,
  // and T in the descriptors stands for that type, so a copied struct needs the argument changed
  // along with its name.
  KORVO_VARIANT_MEMBERS(ReauthenticateAccount, required("account_id", &T::account_id));
};
// Goes by the display session's text id; the requests for stored sessions below go by the number
// of the performance session.
struct GetPerformanceLive {
  std::string display_session_id;
  KORVO_VARIANT_MEMBERS(GetPerformanceLive, required("display_session_id", &T::display_session_id));
};
// Of one package when package_name is given, from since_unix_ms on when that is given.
struct ListPerformanceSessions {
  std::optional<std::string> package_name;
  // Zero is a time like any other and counts as given; only an absent value means that no start
  // was set.
  std::optional<std::uint64_t> since_unix_ms;
  // The one required member. With a limit of 20 and neither filter set, the written object holds
  // limit alone. In the array form the two filters still come first, which makes limit the third
  // element.
  std::uint32_t limit = 0;
  // omit_when_absent drops an unset member from the written object. A plain optional, as in
  // GetLogs, is written even when it holds nothing.
  KORVO_VARIANT_MEMBERS(ListPerformanceSessions, defaulted("package_name", &T::package_name, omit_when_absent),
                        defaulted("since_unix_ms", &T::since_unix_ms, omit_when_absent),
                        required("limit", &T::limit));
};
struct GetPerformanceSession {
  std::uint64_t performance_session_id = 0;
  KORVO_VARIANT_MEMBERS(GetPerformanceSession, required("performance_session_id", &T::performance_session_id));
};
struct GetPerformanceSamples {
  std::uint64_t performance_session_id = 0;
  // Start at 0, then send the next_offset of the page just received. If the page for offset 0 and
  // limit 100 carries a next_offset of 100, ask for 100 next. Use the value from the page instead
  // of adding limit to the old offset, because the page is what says where the next one starts and
  // whether there is one.
  std::uint64_t offset = 0;
  std::uint32_t limit = 0;
  KORVO_VARIANT_MEMBERS(GetPerformanceSamples, required("performance_session_id", &T::performance_session_id),
                        required("offset", &T::offset), required("limit", &T::limit));
};
// Serves both directions, with enabled telling on from off. Both members are required, so a
// request cannot leave the direction open.
struct SetPerformanceDetailed {
  std::string display_session_id;
  bool enabled = false;
  KORVO_VARIANT_MEMBERS(SetPerformanceDetailed, required("display_session_id", &T::display_session_id),
                        required("enabled", &T::enabled));
};
// Without a package the daemon refreshes what it knows of every package.
struct RefreshPackageDiscovery {
  std::optional<std::string> package_name;
  KORVO_VARIANT_MEMBERS(RefreshPackageDiscovery, defaulted("package_name", &T::package_name, omit_when_absent));
};
// Carries only the package; the choices about how to launch are all members of LaunchApp.
struct PrepareAppLaunch {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(PrepareAppLaunch, required("package_name", &T::package_name));
};
// Three members are written every time: package_name, activity_name and headless. The rest are
// left out unless set, so a launch that names only a package is an object with just those three
// keys.
struct LaunchApp {
  std::string package_name;
  std::optional<std::string> activity_name;
  // Not an optional, so it is written even when false; a request that leaves it out reads as
  // false.
  bool headless = false;
  // Absent and empty are different requests: an absent list is left out of the object, an empty
  // one is written as a list with nothing in it. Do not fold the two together when building a
  // request.
  std::optional<std::vector<std::string>> display_sinks;
  std::optional<std::string> display_session_id;
  std::optional<std::string> audio_adapter_socket;
  std::optional<std::string> camera_adapter_socket;
  // Nothing in the type makes the three self_test members come together; each can be set or absent
  // by itself.
  std::optional<std::string> self_test_target_class;
  std::optional<std::string> self_test_target_substring;
  std::optional<std::string> self_test_type_text;
  // Dropped when absent, whereas the member of the same name in OpenAppControlsEditor is written
  // even then.
  std::optional<std::string> activation_token;
  KORVO_VARIANT_MEMBERS(LaunchApp, required("package_name", &T::package_name),
                        optional("activity_name", &T::activity_name), defaulted("headless", &T::headless),
                        defaulted("display_sinks", &T::display_sinks, omit_when_absent),
                        defaulted("display_session_id", &T::display_session_id, omit_when_absent),
                        defaulted("audio_adapter_socket", &T::audio_adapter_socket, omit_when_absent),
                        defaulted("camera_adapter_socket", &T::camera_adapter_socket, omit_when_absent),
                        defaulted("self_test_target_class", &T::self_test_target_class, omit_when_absent),
                        defaulted("self_test_target_substring", &T::self_test_target_substring, omit_when_absent),
                        defaulted("self_test_type_text", &T::self_test_type_text, omit_when_absent),
                        defaulted("activation_token", &T::activation_token, omit_when_absent));
};
struct LaunchPresentation {
  // The record sits under the key "presentation" instead of having its fields spread into the
  // request, so a change to the record does not touch this struct.
  LauncherPresentationRequest presentation;
  KORVO_VARIANT_MEMBERS(LaunchPresentation, required("presentation", &T::presentation));
};
// Names one display session, while StopApp names a package. A caller that knows only the package
// has to use the other one.
struct StopSession {
  std::string display_session_id;
  KORVO_VARIANT_MEMBERS(StopSession, required("display_session_id", &T::display_session_id));
};
struct MoveSessionToFront {
  std::string display_session_id;
  KORVO_VARIANT_MEMBERS(MoveSessionToFront, required("display_session_id", &T::display_session_id));
};
// Has no timeout, unlike WaitForFirstFrame, so the request itself sets no limit on the waiting.
struct RegisterSessionWaiter {
  std::string display_session_id;
  KORVO_VARIANT_MEMBERS(RegisterSessionWaiter, required("display_session_id", &T::display_session_id));
};
struct WaitForFirstFrame {
  std::string display_session_id;
  // In milliseconds, and required, so the caller has to choose a limit. The type gives zero no
  // special meaning.
  std::uint64_t timeout_ms = 0;
  KORVO_VARIANT_MEMBERS(WaitForFirstFrame, required("display_session_id", &T::display_session_id),
                        required("timeout_ms", &T::timeout_ms));
};
// Has the same single field as UninstallApp and ClearAppData. As separate types they are told
// apart by which variant is held, so no mode field is needed that could be set to the wrong
// action.
struct StopApp {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(StopApp, required("package_name", &T::package_name));
};
struct UninstallApp {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(UninstallApp, required("package_name", &T::package_name));
};
struct ClearAppData {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(ClearAppData, required("package_name", &T::package_name));
};
struct InstallApp {
  // A path and not the bytes of the file, so the receiver has to be able to reach that path
  // itself.
  std::string apk_path;
  KORVO_VARIANT_MEMBERS(InstallApp, required("apk_path", &T::apk_path));
};
struct InstallAppStore {
  std::string store_id;
  KORVO_VARIANT_MEMBERS(InstallAppStore, required("store_id", &T::store_id));
};
// allow_unsigned lets a bundle that is not trusted be installed anyway.
struct InstallExtension {
  std::string bundle_path;
  // Both flags are defaulted: a request with only bundle_path reads as false for each, so live
  // mode and unsigned bundles have to be asked for openly.
  bool live_enabled = false;
  bool allow_unsigned = false;
  KORVO_VARIANT_MEMBERS(InstallExtension, required("bundle_path", &T::bundle_path),
                        defaulted("live_enabled", &T::live_enabled), defaulted("allow_unsigned", &T::allow_unsigned));
};
// Changes the live mode of an extension by its id; at install time the same choice is live_enabled
// above.
struct SetExtensionLiveMode {
  std::string extension_id;
  bool enabled = false;
  KORVO_VARIANT_MEMBERS(SetExtensionLiveMode, required("extension_id", &T::extension_id),
                        required("enabled", &T::enabled));
};
struct UninstallExtension {
  std::string extension_id;
  KORVO_VARIANT_MEMBERS(UninstallExtension, required("extension_id", &T::extension_id));
};
// Takes both ids because the action is named together with the extension it belongs to.
struct LaunchExtensionAction {
  std::string extension_id;
  std::string action_id;
  KORVO_VARIANT_MEMBERS(LaunchExtensionAction, required("extension_id", &T::extension_id),
                        required("action_id", &T::action_id));
};
struct GetLogs {
  std::optional<std::string> source_filter;
  // Absent and zero are not the same: absent means that no count was given, zero is a count.
  std::optional<std::uint32_t> max_count;
  // Both members are plain optionals, so their keys are written even when no filter and no count
  // is set.
  KORVO_VARIANT_MEMBERS(GetLogs, optional("source_filter", &T::source_filter), optional("max_count", &T::max_count));
};
struct GetCrashRecords {
  std::optional<std::uint32_t> max_count;
  KORVO_VARIANT_MEMBERS(GetCrashRecords, optional("max_count", &T::max_count));
};

// ---- Toasts, notifications, interactions, permissions, app ops and the clipboard ----

struct SetClipboardText {
  // The text can be empty; clearing the clipboard is a variant of its own, ClearClipboardText,
  // which has no members.
  std::string text;
  KORVO_VARIANT_MEMBERS(SetClipboardText, required("text", &T::text));
};
using ShowToast = ShowToastVariant<variant_enum_name>;
// Opens an exchange whose other half is ResolveInteraction: the question travels in an
// InteractionRequest, the answer in an InteractionResponse.
struct RequestInteraction {
  InteractionRequest request;
  KORVO_VARIANT_MEMBERS(RequestInteraction, required("request", &T::request));
};
using CancelToast = CancelToastVariant<variant_enum_name>;
using PostNotification = PostNotificationVariant<variant_enum_name>;
using CancelNotification = CancelNotificationVariant<variant_enum_name>;
struct ResolveInteraction {
  InteractionResponse response;
  KORVO_VARIANT_MEMBERS(ResolveInteraction, required("response", &T::response));
};
// Sends the package along with the number, so the receiver has both to find the intent by.
struct ReportContentIntentClicked {
  std::string package_name;
  std::uint64_t pending_intent_id = 0;
  KORVO_VARIANT_MEMBERS(ReportContentIntentClicked, required("package_name", &T::package_name),
                        required("pending_intent_id", &T::pending_intent_id));
};
struct GetPermissions {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(GetPermissions, required("package_name", &T::package_name));
};
// Changes one permission of one package; several changes take several requests. The fields are
// those of PermissionRecord, so a record that was read can be altered and sent back member by
// member.
struct SetPermission {
  std::string package_name;
  std::string permission_name;
  // Undecided can be sent like any other state. As it is also the initial value, a caller that
  // forgets to set state sends Undecided and not a grant or a refusal.
  PermissionState state = PermissionState::Undecided;
  KORVO_VARIANT_MEMBERS(SetPermission, required("package_name", &T::package_name),
                        required("permission_name", &T::permission_name), required("state", &T::state));
};
struct GetAppOps {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(GetAppOps, required("package_name", &T::package_name));
};
// Mirrors AppOpRecord in the way SetPermission mirrors PermissionRecord, with a mode in place of a
// state.
struct SetAppOp {
  std::string package_name;
  std::string op_name;
  AppOpMode mode = AppOpMode::Allow;
  KORVO_VARIANT_MEMBERS(SetAppOp, required("package_name", &T::package_name), required("op_name", &T::op_name),
                        required("mode", &T::mode));
};
// Carries no verdict, unlike the role request below: the receiver gets only the id and has to take
// the outcome from somewhere other than this request.
struct DeliverPermissionResult {
  std::uint64_t pending_request_id = 0;
  KORVO_VARIANT_MEMBERS(DeliverPermissionResult, required("pending_request_id", &T::pending_request_id));
};
struct DeliverRoleRequestResult {
  std::uint64_t pending_request_id = 0;
  // The verdict travels with the id here. False is a refusal, not a missing answer.
  bool approved = false;
  KORVO_VARIANT_MEMBERS(DeliverRoleRequestResult, required("pending_request_id", &T::pending_request_id),
                        required("approved", &T::approved));
};
// Of one display session when one is given.
struct ListPendingPermissions {
  std::optional<std::string> display_session_id;
  KORVO_VARIANT_MEMBERS(ListPendingPermissions,
                        defaulted("display_session_id", &T::display_session_id, omit_when_absent));
};
// Answers an entry of the pending list by its pending_request_id. Both members are required, so an
// answer without a verdict cannot be left to a default.
struct ResolvePendingPermission {
  std::uint64_t pending_request_id = 0;
  bool approved = false;
  KORVO_VARIANT_MEMBERS(ResolvePendingPermission, required("pending_request_id", &T::pending_request_id),
                        required("approved", &T::approved));
};

// ---- Diagnostics, display, ABI, graphics, render resolution, device identity and settings ----

struct SetGraphicsDiagnosticsSettings {
  // A single switch; the list has a matching GetGraphicsDiagnosticsSettings without members that
  // asks for the current value.
  bool enabled = false;
  KORVO_VARIANT_MEMBERS(SetGraphicsDiagnosticsSettings, required("enabled", &T::enabled));
};
struct SetAudioDiagnosticsSettings {
  bool enabled = false;
  KORVO_VARIANT_MEMBERS(SetAudioDiagnosticsSettings, required("enabled", &T::enabled));
};
// Asks about one app, while GetDisplaySettings in the list takes no package at all.
struct GetEffectiveDisplaySettings {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(GetEffectiveDisplaySettings, required("package_name", &T::package_name));
};
struct SetDefaultDisplaySettings {
  LauncherDisplayConfig display;
  KORVO_VARIANT_MEMBERS(SetDefaultDisplaySettings, required("display", &T::display));
};
// The display member cannot be absent, so "no settings of its own" cannot be said here;
// ClearAppDisplaySettings says it. The same split into a set and a clear request returns below for
// the ABI, the graphics backend, the graphics policy, the render resolution and the device
// identity.
struct SetAppDisplaySettings {
  std::string package_name;
  LauncherDisplayConfig display;
  KORVO_VARIANT_MEMBERS(SetAppDisplaySettings, required("package_name", &T::package_name),
                        required("display", &T::display));
};
struct ClearAppDisplaySettings {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(ClearAppDisplaySettings, required("package_name", &T::package_name));
};
struct GetAppAbiPreference {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(GetAppAbiPreference, required("package_name", &T::package_name));
};
struct SetAppAbiPreference {
  std::string package_name;
  // Auto is a preference that is sent like the others. Taking back an app's preference is the job
  // of ClearAppAbiPreference.
  AbiPreference preference = AbiPreference::Auto;
  KORVO_VARIANT_MEMBERS(SetAppAbiPreference, required("package_name", &T::package_name),
                        required("preference", &T::preference));
};
struct ClearAppAbiPreference {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(ClearAppAbiPreference, required("package_name", &T::package_name));
};
struct GetAppGraphicsBackend {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(GetAppGraphicsBackend, required("package_name", &T::package_name));
};
struct SetAppGraphicsBackend {
  std::string package_name;
  // As with the ABI, Auto is a value to be sent, and clearing is a request of its own.
  GraphicsBackend backend = GraphicsBackend::Auto;
  KORVO_VARIANT_MEMBERS(SetAppGraphicsBackend, required("package_name", &T::package_name),
                        required("backend", &T::backend));
};
struct ClearAppGraphicsBackend {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(ClearAppGraphicsBackend, required("package_name", &T::package_name));
};
// The preference and the compat profile travel together and are both required. A client that wants
// to change one of them has to send the other as well, so it needs the current value of both
// first.
struct SetGlobalGraphicsPolicy {
  GraphicsPreference preference = GraphicsPreference::Default;
  GraphicsCompatProfile compat_profile;
  KORVO_VARIANT_MEMBERS(SetGlobalGraphicsPolicy, required("preference", &T::preference),
                        required("compat_profile", &T::compat_profile));
};
struct SetAppGraphicsPolicy {
  std::string package_name;
  GraphicsPreference preference = GraphicsPreference::Default;
  GraphicsCompatProfile compat_profile;
  KORVO_VARIANT_MEMBERS(SetAppGraphicsPolicy, required("package_name", &T::package_name),
                        required("preference", &T::preference), required("compat_profile", &T::compat_profile));
};
struct ClearAppGraphicsPolicy {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(ClearAppGraphicsPolicy, required("package_name", &T::package_name));
};
// Has no clear counterpart in the list; only an app's own policy can be cleared. To go back
// globally, send the wanted policy.
struct SetGlobalRenderResolution {
  RenderResolutionPolicy policy = RenderResolutionPolicy::NativeWindow;
  KORVO_VARIANT_MEMBERS(SetGlobalRenderResolution, required("policy", &T::policy));
};
struct SetAppRenderResolution {
  std::string package_name;
  RenderResolutionPolicy policy = RenderResolutionPolicy::NativeWindow;
  KORVO_VARIANT_MEMBERS(SetAppRenderResolution, required("package_name", &T::package_name),
                        required("policy", &T::policy));
};
struct ClearAppRenderResolution {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(ClearAppRenderResolution, required("package_name", &T::package_name));
};
// No profile stands for the platform default; an app's own profile is never absent.
struct SetGlobalDeviceIdentityProfile {
  // A plain optional without omit_when_absent, so choosing the platform default still writes the
  // key; the choice is stated and not left to be inferred from a gap.
  std::optional<DeviceIdentityProfile> profile;
  // Required whether or not a profile is given, so the suffix choice has to be sent along with the
  // platform default too.
  bool append_korvo_suffix = false;
  KORVO_VARIANT_MEMBERS(SetGlobalDeviceIdentityProfile, optional("profile", &T::profile),
                        required("append_korvo_suffix", &T::append_korvo_suffix));
};
struct GetAppDeviceIdentityProfile {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(GetAppDeviceIdentityProfile, required("package_name", &T::package_name));
};
// Profile and suffix are set as one, so changing only the suffix means sending the profile again.
struct SetAppDeviceIdentityProfile {
  std::string package_name;
  DeviceIdentityProfile profile;
  bool append_korvo_suffix = false;
  KORVO_VARIANT_MEMBERS(SetAppDeviceIdentityProfile, required("package_name", &T::package_name),
                        required("profile", &T::profile), required("append_korvo_suffix", &T::append_korvo_suffix));
};
struct ClearAppDeviceIdentityProfile {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(ClearAppDeviceIdentityProfile, required("package_name", &T::package_name));
};
// Scope and name are free text and together pick one setting. This only reads; the list has no
// general request for writing a setting.
struct GetSetting {
  std::string scope;
  std::string name;
  KORVO_VARIANT_MEMBERS(GetSetting, required("scope", &T::scope), required("name", &T::name));
};

// ---- Input profiles, synthetic gamepads, injected input and test automation ----

struct GetInputProfile {
  // Profiles are named by a Uuid, a type of its own, so a package name or session id cannot be
  // passed here by mistake.
  Uuid profile_id;
  KORVO_VARIANT_MEMBERS(GetInputProfile, required("profile_id", &T::profile_id));
};
// Save, import and validate all carry one whole profile and nothing else. The variant alone says
// which of them is meant, so pick the struct with care when building the request.
struct SaveInputProfile {
  InputProfile profile;
  KORVO_VARIANT_MEMBERS(SaveInputProfile, required("profile", &T::profile));
};
struct ImportInputProfile {
  InputProfile profile;
  KORVO_VARIANT_MEMBERS(ImportInputProfile, required("profile", &T::profile));
};
struct DeleteInputProfile {
  Uuid profile_id;
  KORVO_VARIANT_MEMBERS(DeleteInputProfile, required("profile_id", &T::profile_id));
};
struct CreateInputProfileFromTemplate {
  // The trailing underscore is needed because template is a C++ keyword; the key in the descriptor
  // is a string and can keep the plain word.
  InputProfileTemplate template_ = InputProfileTemplate::Blank;  // "template" on the wire
  std::string name;
  KORVO_VARIANT_MEMBERS(CreateInputProfileFromTemplate, required("template", &T::template_),
                        required("name", &T::name));
};
struct ValidateInputProfile {
  InputProfile profile;
  KORVO_VARIANT_MEMBERS(ValidateInputProfile, required("profile", &T::profile));
};
// Ties a package to a profile by id. The content of the profile is not sent, so the id has to mean
// something to the receiver already.
struct AssignInputProfile {
  std::string package_name;
  Uuid profile_id;
  KORVO_VARIANT_MEMBERS(AssignInputProfile, required("package_name", &T::package_name),
                        required("profile_id", &T::profile_id));
};
struct ClearAppInputProfile {
  std::string package_name;
  KORVO_VARIANT_MEMBERS(ClearAppInputProfile, required("package_name", &T::package_name));
};
struct OpenAppControlsEditor {
  std::string package_name;
  std::optional<std::string> activation_token;
  // activation_token is a plain optional, so an absent token still has its key in the written
  // object, which is not so in LaunchApp.
  KORVO_VARIANT_MEMBERS(OpenAppControlsEditor, required("package_name", &T::package_name),
                        optional("activation_token", &T::activation_token));
};
struct SetSyntheticGamepads {
  // Required, so sending no devices takes an empty list; leaving the member out is not the same.
  std::vector<HostGamepadDevice> devices;
  KORVO_VARIANT_MEMBERS(SetSyntheticGamepads, required("devices", &T::devices));
};
// Buttons and axes have event types of their own, and so a request each; one request carries one
// event.
struct InjectSyntheticGamepadButton {
  GamepadButtonEvent event;
  KORVO_VARIANT_MEMBERS(InjectSyntheticGamepadButton, required("event", &T::event));
};
struct InjectSyntheticGamepadAxes {
  GamepadAxesEvent event;
  KORVO_VARIANT_MEMBERS(InjectSyntheticGamepadAxes, required("event", &T::event));
};
// The argument pairs keep their order and repeats.
struct RunInstrumentedTest {
  std::string test_package;
  std::string runner_class;
  // A list of pairs, since a map would sort the keys and merge equal ones. With ("size", "small")
  // followed by ("size", "large") both pairs stay, in that order. The member is defaulted, so a
  // request without it reads as an empty list.
  std::vector<std::pair<std::string, std::string>> arguments;
  // Defaulted as well: a caller that wants to wait has to say so.
  bool wait = false;
  KORVO_VARIANT_MEMBERS(RunInstrumentedTest, required("test_package", &T::test_package),
                        required("runner_class", &T::runner_class), defaulted("arguments", &T::arguments),
                        defaulted("wait", &T::wait));
};
// Puts the session id beside the message, since the request has to name the session the message is
// meant for.
struct InjectControlMessage {
  std::string display_session_id;
  ControlMessage message;
  KORVO_VARIANT_MEMBERS(InjectControlMessage, required("display_session_id", &T::display_session_id),
                        required("message", &T::message));
};
struct Screenshot {
  std::string display_session_id;
  KORVO_VARIANT_MEMBERS(Screenshot, required("display_session_id", &T::display_session_id));
};
// The same field as Screenshot; the raw form is a separate variant, not a flag, so the two are
// told apart by type.
struct ScreenshotRaw {
  std::string display_session_id;
  KORVO_VARIANT_MEMBERS(ScreenshotRaw, required("display_session_id", &T::display_session_id));
};
struct DumpViewHierarchy {
  std::string display_session_id;
  KORVO_VARIANT_MEMBERS(DumpViewHierarchy, required("display_session_id", &T::display_session_id));
};

}  // namespace request

// Every variant of the request payload, in declaration order; a struct variant names the group
// whose file compiles its reader and writer (src/request_variants_<group>.cpp).
#define KORVO_ADMIN_REQUEST_PAYLOAD_VARIANTS(UNIT, VALUE, FIELDS) \
  UNIT(Ping)                                                      \
  UNIT(CreateDiagnosticArchive)                                   \
  UNIT(GetGraphicsDiagnosticsSettings)                            \
  FIELDS(SetGraphicsDiagnosticsSettings, settings)                \
  UNIT(GetAudioDiagnosticsSettings)                               \
  FIELDS(SetAudioDiagnosticsSettings, settings)                   \
  UNIT(GetStatusSummary)                                          \
  UNIT(GetDeploymentHealth)                                       \
  UNIT(GetDeploymentReadiness)                                    \
  UNIT(ListInstalledApps)                                         \
  UNIT(ListRunningApps)                                           \
  UNIT(ListAccounts)                                              \
  FIELDS(ReauthenticateAccount, apps)                             \
  UNIT(ListSessions)                                              \
  UNIT(GetPerformanceStatus)                                      \
  FIELDS(GetPerformanceLive, apps)                                \
  FIELDS(ListPerformanceSessions, apps)                           \
  FIELDS(GetPerformanceSession, apps)                             \
  FIELDS(GetPerformanceSamples, apps)                             \
  FIELDS(SetPerformanceDetailed, apps)                            \
  FIELDS(RefreshPackageDiscovery, apps)                           \
  FIELDS(PrepareAppLaunch, apps)                                  \
  FIELDS(LaunchApp, apps)                                         \
  FIELDS(LaunchPresentation, apps)                                \
  FIELDS(StopSession, apps)                                       \
  FIELDS(MoveSessionToFront, apps)                                \
  FIELDS(RegisterSessionWaiter, apps)                             \
  FIELDS(WaitForFirstFrame, apps)                                 \
  UNIT(GetDisplaySettings)                                        \
  FIELDS(ShowToast, prompts)                                      \
  FIELDS(RequestInteraction, prompts)                             \
  FIELDS(CancelToast, prompts)                                    \
  FIELDS(PostNotification, prompts)                               \
  FIELDS(CancelNotification, prompts)                             \
  UNIT(SubscribeShellEvents)                                      \
  UNIT(SubscribeNotificationShellEvents)                          \
  FIELDS(ResolveInteraction, prompts)                             \
  FIELDS(ReportContentIntentClicked, prompts)                     \
  UNIT(GetClipboardText)                                          \
  FIELDS(GetEffectiveDisplaySettings, settings)                   \
  FIELDS(SetDefaultDisplaySettings, settings)                     \
  FIELDS(SetAppDisplaySettings, settings)                         \
  FIELDS(SetClipboardText, prompts)                               \
  FIELDS(ClearAppDisplaySettings, settings)                       \
  UNIT(GetAppAbiSettings)                                         \
  FIELDS(GetAppAbiPreference, settings)                           \
  FIELDS(SetAppAbiPreference, settings)                           \
  FIELDS(ClearAppAbiPreference, settings)                         \
  UNIT(GetAppGraphicsBackendSettings)                             \
  FIELDS(GetAppGraphicsBackend, settings)                         \
  FIELDS(SetAppGraphicsBackend, settings)                         \
  FIELDS(ClearAppGraphicsBackend, settings)                       \
  UNIT(GetGraphicsPolicySettings)                                 \
  FIELDS(SetGlobalGraphicsPolicy, settings)                       \
  FIELDS(SetAppGraphicsPolicy, settings)                          \
  FIELDS(ClearAppGraphicsPolicy, settings)                        \
  FIELDS(SetGlobalRenderResolution, settings)                     \
  FIELDS(SetAppRenderResolution, settings)                        \
  FIELDS(ClearAppRenderResolution, settings)                      \
  UNIT(ListGraphicsCompatProfiles)                                \
  UNIT(GetDeviceIdentitySettings)                                 \
  UNIT(ListPredefinedDeviceIdentityProfiles)                      \
  FIELDS(SetGlobalDeviceIdentityProfile, settings)                \
  FIELDS(GetAppDeviceIdentityProfile, settings)                   \
  FIELDS(SetAppDeviceIdentityProfile, settings)                   \
  FIELDS(ClearAppDeviceIdentityProfile, settings)                 \
  UNIT(ListInputProfiles)                                         \
  FIELDS(GetInputProfile, input)                                  \
  FIELDS(SaveInputProfile, input)                                 \
  FIELDS(ImportInputProfile, input)                               \
  FIELDS(DeleteInputProfile, input)                               \
  FIELDS(CreateInputProfileFromTemplate, input)                   \
  FIELDS(ValidateInputProfile, input)                             \
  UNIT(GetInputProfileAssignments)                                \
  FIELDS(AssignInputProfile, input)                               \
  FIELDS(ClearAppInputProfile, input)                             \
  FIELDS(OpenAppControlsEditor, input)                            \
  UNIT(GetHostGamepads)                                           \
  FIELDS(SetSyntheticGamepads, input)                             \
  FIELDS(InjectSyntheticGamepadButton, input)                     \
  FIELDS(InjectSyntheticGamepadAxes, input)                       \
  UNIT(GetSyntheticGamepadState)                                  \
  UNIT(ClearSyntheticGamepadRumble)                               \
  UNIT(ClearClipboardText)                                        \
  FIELDS(StopApp, apps)                                           \
  FIELDS(UninstallApp, apps)                                      \
  FIELDS(ClearAppData, apps)                                      \
  FIELDS(GetPermissions, prompts)                                 \
  FIELDS(SetPermission, prompts)                                  \
  FIELDS(GetAppOps, prompts)                                      \
  FIELDS(GetSetting, settings)                                    \
  FIELDS(SetAppOp, prompts)                                       \
  FIELDS(InstallApp, apps)                                        \
  UNIT(ListAppStores)                                             \
  FIELDS(InstallAppStore, apps)                                   \
  UNIT(ListExtensions)                                            \
  FIELDS(InstallExtension, apps)                                  \
  FIELDS(SetExtensionLiveMode, apps)                              \
  FIELDS(UninstallExtension, apps)                                \
  FIELDS(LaunchExtensionAction, apps)                             \
  FIELDS(DeliverPermissionResult, prompts)                        \
  FIELDS(DeliverRoleRequestResult, prompts)                       \
  UNIT(GetActivityProcessesProto)                                 \
  FIELDS(GetLogs, apps)                                           \
  FIELDS(GetCrashRecords, apps)                                   \
  UNIT(SubscribeLogs)                                             \
  FIELDS(RunInstrumentedTest, input)                              \
  FIELDS(InjectControlMessage, input)                             \
  FIELDS(Screenshot, input)                                       \
  FIELDS(ScreenshotRaw, input)                                    \
  FIELDS(DumpViewHierarchy, input)                                \
  FIELDS(ListPendingPermissions, prompts)                         \
  FIELDS(ResolvePendingPermission, prompts)                       \
  UNIT(Shutdown)

namespace request {
// Both macros take the same list, so the structs and the class agree on which variants exist and
// in what order. Inserting an entry moves the position of every later one. The list also takes a
// VALUE argument that none of its entries uses; it has to stay, because whatever expands the list
// passes three macros.
KORVO_PAYLOAD_DECLARE_STRUCTS(KORVO_ADMIN_REQUEST_PAYLOAD_VARIANTS)
KORVO_PAYLOAD_CLASS(Payload, KORVO_ADMIN_REQUEST_PAYLOAD_VARIANTS);
}  // namespace request

using AdminRequestPayload = request::Payload;

// Describes a choice, not a record, and so has variants where the other specialisations have
// members.
template <>
struct Describe<AdminRequestPayload> {
  static constexpr std::string_view name = "AdminRequestPayload";
  // Built from the same list as the class, so the position of a name in the array is the position
  // of its entry in the list. The array finds its element type and length by itself, and a new
  // variant needs no edit here.
  static constexpr std::array variants = KORVO_PAYLOAD_NAMES(KORVO_ADMIN_REQUEST_PAYLOAD_VARIANTS);
};

}  // namespace korvo::protocol

// Stands outside korvo::protocol because templates of std cannot be specialised from inside
// another namespace.
KORVO_PAYLOAD_STD_TRAITS(korvo::protocol::request::Payload);

// The struct variants' readers and writers, each compiled in its group's file
// (KORVO_REQUEST_VARIANTS_INSTANTIATE), and the payload's, compiled in requests.cpp.
#define KORVO_REQUEST_VARIANT_EXTERN_(Name, group) KORVO_JSON_EXTERN_TYPE(korvo::protocol::request::Name)
// Every struct variant passes through here with its group, and only those of the group being
// compiled are kept. In the apps file, StopApp yields an instantiation and Screenshot, which
// belongs to input, yields none. A group that no source file serves would leave its variants
// declared but never compiled, and the link would fail.
#define KORVO_REQUEST_VARIANT_INSTANTIATE_(Name, group) \
  KORVO_PAYLOAD_IN_GROUP(group, KORVO_JSON_INSTANTIATE_TYPE(korvo::protocol::request::Name))
// A macro, so nothing is instantiated by including this header; the work happens where a group's
// source file writes it out.
#define KORVO_REQUEST_VARIANTS_INSTANTIATE() \
  KORVO_PAYLOAD_STRUCT_VARIANTS(KORVO_ADMIN_REQUEST_PAYLOAD_VARIANTS, KORVO_REQUEST_VARIANT_INSTANTIATE_)
// Lists only the payload, because the struct variants are covered by the macros above.
#define KORVO_PROTOCOL_REQUESTS_TYPES(X) X(korvo::protocol::AdminRequestPayload)

// Announces the JSON code of each struct variant, whatever its group, so any file that includes
// this header can use it without compiling it again. This goes through the whole list, unlike the
// instantiation, which keeps to one group. It comes last because the structs and the Describe
// specialisation have to be there first.
KORVO_PAYLOAD_STRUCT_VARIANTS(KORVO_ADMIN_REQUEST_PAYLOAD_VARIANTS, KORVO_REQUEST_VARIANT_EXTERN_)
KORVO_PROTOCOL_REQUESTS_TYPES(KORVO_JSON_EXTERN_TYPE)
