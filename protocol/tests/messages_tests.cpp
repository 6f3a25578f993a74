// The admin messages: the written texts the peers expect and the refusals of malformed frames.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "described_values.hpp"
#include "message_round_trips.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/messages.hpp"
#include "test_support.hpp"

namespace korvo::protocol {
namespace {

using message_round_trips::envelope;

// A struct variant differs from itself with any one member put back to its default, on its own
// and inside its payload.
template <class E, class Alt, class M>
void expect_member_compared(const Alt& full, const M& member) {
  Alt one_off = full;
  member.set(one_off, {});
  EXPECT_NE(one_off, full) << Describe<Alt>::name << "." << member.key;
  EXPECT_NE(E(one_off), E(full)) << Describe<Alt>::name << "." << member.key;
}

template <class E, std::size_t I>
void expect_alternative_compared() {
  using Alt = std::variant_alternative_t<I, E>;
  if constexpr (DescribedRecord<Alt>) {
    const Alt full = described_values::filled<Alt>();
    EXPECT_EQ(full, full) << Describe<Alt>::name;
    std::apply([&](const auto&... m) { (expect_member_compared<E>(full, m), ...); }, Describe<Alt>::members);
  }
}

template <class E>
void expect_each_member_compared() {
  [&]<std::size_t... I>(std::index_sequence<I...>) {
    (expect_alternative_compared<E, I>(), ...);
  }(std::make_index_sequence<std::variant_size_v<E>>{});
}

std::string frame_error(std::string_view body) {
  auto r = read_protocol_message(body);
  return r ? "<ok>" : r.error().text();
}

// What the peers expect to read, byte for byte.
TEST(Messages, WrittenTexts) {
  const struct {
    ProtocolMessage message;
    std::string_view text;
  } cases[] = {
      {envelope(bootstrap_request::GetEndpointDiscovery{}, 1),
       R"({"BootstrapRequest":{"request_id":1,"payload":"GetEndpointDiscovery"}})"},
      {envelope(request::GetStatusSummary{}, 2), R"({"AdminRequest":{"request_id":2,"payload":"GetStatusSummary"}})"},
      {envelope(request::RefreshPackageDiscovery{}, 2),
       R"({"AdminRequest":{"request_id":2,"payload":{"RefreshPackageDiscovery":{}}}})"},
      {envelope(request::RefreshPackageDiscovery{"com.a"}, 2),
       R"({"AdminRequest":{"request_id":2,"payload":{"RefreshPackageDiscovery":{"package_name":"com.a"}}}})"},
      {envelope(request::ListPendingPermissions{}, 2),
       R"({"AdminRequest":{"request_id":2,"payload":{"ListPendingPermissions":{}}}})"},
      {envelope(request::LaunchApp{.package_name = "com.a"}, 2),
       R"({"AdminRequest":{"request_id":2,"payload":{"LaunchApp":{"package_name":"com.a","activity_name":null,"headless":false}}}})"},
      {envelope(request::LaunchApp{.package_name = "com.a", .activation_token = "t"}, 2),
       R"({"AdminRequest":{"request_id":2,"payload":{"LaunchApp":{"package_name":"com.a","activity_name":null,"headless":false,"activation_token":"t"}}}})"},
      {envelope(request::OpenAppControlsEditor{.package_name = "com.a"}, 2),
       R"({"AdminRequest":{"request_id":2,"payload":{"OpenAppControlsEditor":{"package_name":"com.a","activation_token":null}}}})"},
      {envelope(request::ListPerformanceSessions{.limit = 20}, 2),
       R"({"AdminRequest":{"request_id":2,"payload":{"ListPerformanceSessions":{"limit":20}}}})"},
      {envelope(request::GetLogs{}, 2),
       R"({"AdminRequest":{"request_id":2,"payload":{"GetLogs":{"source_filter":null,"max_count":null}}}})"},
      {envelope(request::SetGlobalDeviceIdentityProfile{}, 2),
       R"({"AdminRequest":{"request_id":2,"payload":{"SetGlobalDeviceIdentityProfile":{"profile":null,"append_korvo_suffix":false}}}})"},
      {envelope(request::InjectControlMessage{.display_session_id = "d", .message = control_message::TouchFrame{}}, 2),
       R"({"AdminRequest":{"request_id":2,"payload":{"InjectControlMessage":{"display_session_id":"d","message":"TouchFrame"}}}})"},
      {envelope(request::InstallExtension{.bundle_path = "/b"}, 2),
       R"({"AdminRequest":{"request_id":2,"payload":{"InstallExtension":{"bundle_path":"/b","live_enabled":false,"allow_unsigned":false}}}})"},
      {envelope(request::Shutdown{}, 18446744073709551615u),
       R"({"AdminRequest":{"request_id":18446744073709551615,"payload":"Shutdown"}})"},
      {envelope(notification::ExtensionInstallProgress{.extension_id = "x", .phase = ExtensionInstallPhase::Done}, 0),
       R"({"AdminNotification":{"payload":{"ExtensionInstallProgress":{"extension_id":"x","phase":"done","progress_percent":0}}}})"},
      {envelope(notification::RaiseLauncher{}, 0), R"({"AdminNotification":{"payload":"RaiseLauncher"}})"},
      {envelope(response::Error{"no such app"}, 2),
       R"({"AdminResponse":{"request_id":2,"payload":{"Error":{"message":"no such app"}}}})"},
      {envelope(response::AppAbiPreference{}, 2), R"({"AdminResponse":{"request_id":2,"payload":{"AppAbiPreference":null}}})"},
      {envelope(response::AppAbiPreference{{AbiPreference::ForceX86_64}}, 2),
       R"({"AdminResponse":{"request_id":2,"payload":{"AppAbiPreference":"force-x86_64"}}})"},
      {envelope(response::InputProfileValidation{.valid = true}, 2),
       R"({"AdminResponse":{"request_id":2,"payload":{"InputProfileValidation":{"valid":true,"error":null}}}})"},
      {envelope(response::Extensions{{{ExtensionEntry{.id = "e", .actions = {{.id = "a", .status_uri = "u"}}}}}}, 2),
       R"({"AdminResponse":{"request_id":2,"payload":{"Extensions":[{"id":"e","display_name":"","version":"","kind":"host_extension","installed":false,"live_enabled":false,"running":false,"actions":[{"id":"a","label":"","package_name":"","status_uri":"u"}]}]}}})"},
      {envelope(bootstrap_response::EndpointDiscovery{{{"/run/a.sock"}}}, 1),
       R"({"BootstrapResponse":{"request_id":1,"payload":{"EndpointDiscovery":{"admin_socket_path":"/run/a.sock"}}}})"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(to_json(c.message), c.text);
    auto back = read_protocol_message(c.text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_TRUE(*back == c.message) << c.text;
  }
}

// Frame bodies that are no message, with the texts and positions a client reports.
TEST(Messages, EnvelopeErrors) {
  const ErrorCase cases[] = {
      // A bare name is no message, and nothing in the document places the error.
      {R"("AdminRequest")", "invalid type: unit variant, expected newtype variant"},
      {"[]", "expected value at line 1 column 1"},
      {"null", "expected value at line 1 column 1"},
      {"{}", "expected value at line 1 column 2"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"AdminRequest":{"request_id":2,"payload":"Ping"},"AdminResponse":{}})", "expected value at line 1 column 49"},
      {"{\"AdminRequest\":{\"request_id\":2,\"payload\":\"Ping\"}\n,\"x\":1}", "expected value at line 2 column 0"},
      {R"({"AdminRequest":{"request_id":2,"payload":"Ping"})", "EOF while parsing an object at line 1 column 49"},
      {R"({"AdminRequest":{"request_id":2,"payload":"Ping"}} x)", "trailing characters at line 1 column 52"},
      {R"({"Admin":{}})",
       "unknown variant `Admin`, expected one of `BootstrapRequest`, `BootstrapResponse`, `AdminRequest`, "
       "`AdminResponse`, `AdminNotification` at line 1 column 8"},
      {R"({"AdminNotification":{}})", "missing field `payload` at line 1 column 23"},
      {R"({"AdminNotification":{"request_id":3,"payload":"RaiseLauncher"}})", "<ok>"},
      {R"({"AdminRequest":[7,"Ping"]})", "<ok>"},
      {R"({"AdminRequest":[7]})", "invalid length 1, expected struct AdminRequest with 2 elements at line 1 column 19"},
      {R"({"AdminRequest":{"request_id":-1,"payload":"Ping"}})",
       "invalid value: integer `-1`, expected u64 at line 1 column 32"},
      // A payload given by name where it carries data is placed by the envelope record.
      {R"({"AdminRequest":{"request_id":2,"payload":"LaunchApp"}})",
       "invalid type: unit variant, expected struct variant at line 1 column 54"},
      {R"({"AdminResponse":{"request_id":2,"payload":"Logs"}})",
       "invalid type: unit variant, expected newtype variant at line 1 column 50"},
      {R"({"BootstrapRequest":{"request_id":1,"payload":"Pingg"}})",
       "unknown variant `Pingg`, expected one of `Ping`, `GetStatusSummary`, `GetEndpointDiscovery` at line 1 column 53"},
  };
  for (const auto& c : cases) EXPECT_EQ(frame_error(c.doc), c.error) << c.doc;
}

// The forms a payload name may take, and what each refusal says.
TEST(Messages, PayloadForms) {
  const ErrorCase requests[] = {
      {R"("Ping")", "<ok>"},
      {R"({"Ping":null})", "<ok>"},
      {R"({ "Ping" : null })", "<ok>"},
      {R"("\u0050ing")", "<ok>"},
      {R"({"RefreshPackageDiscovery":{}})", "<ok>"},
      {R"({"Ping":{}})", "invalid type: map, expected unit at line 1 column 8"},
      {R"("LaunchApp")", "invalid type: unit variant, expected struct variant at line 1 column 11"},
      {R"("RefreshPackageDiscovery")", "invalid type: unit variant, expected struct variant at line 1 column 25"},
      {R"({"Ping" null})", "expected `:` at line 1 column 9"},
      {R"({1:null})", "key must be a string at line 1 column 2"},
      {"null", "expected value at line 1 column 1"},
      {"1", "expected value at line 1 column 1"},
      {"[]", "expected value at line 1 column 1"},
      {R"({"Ping":null)", "EOF while parsing an object at line 1 column 12"},
      {R"({"Ping":null,"Shutdown":null})", "expected value at line 1 column 12"},
  };
  for (const auto& c : requests) EXPECT_EQ(error_of<AdminRequestPayload>(c.doc), c.error) << c.doc;

  const ErrorCase responses[] = {
      {R"("StatusSummary")", "invalid type: unit variant, expected newtype variant at line 1 column 15"},
      {R"({"Logs":null})", "invalid type: null, expected a sequence at line 1 column 12"},
      {R"({"PerformanceSession":null})", "<ok>"},
      {R"({"SettingValue":null})", "<ok>"},
      {R"("Ack")", "<ok>"},
  };
  for (const auto& c : responses) EXPECT_EQ(error_of<AdminResponsePayload>(c.doc), c.error) << c.doc;

  auto setting = read_json_document<AdminResponsePayload>(R"({"SettingValue":"x"})");
  ASSERT_TRUE(setting);
  EXPECT_TRUE(*setting == AdminResponsePayload(response::SettingValue{{"x"}}));
  auto absent = read_json_document<AdminResponsePayload>(R"({"SettingValue":null})");
  EXPECT_TRUE(*absent == AdminResponsePayload(response::SettingValue{}));
}

// An unknown name lists every name of its enum, in declaration order.
TEST(Messages, UnknownVariantsListEveryNameInOrder) {
  const auto expect_names = [](std::string_view error, std::string_view names) {
    std::string list;
    std::size_t start = 0;
    std::vector<std::string_view> parts;
    while (start < names.size()) {
      const std::size_t end = std::min(names.find(' ', start), names.size());
      parts.push_back(names.substr(start, end - start));
      start = end + 1;
    }
    for (std::size_t i = 0; i < parts.size(); ++i) list += (i ? ", `" : "`") + std::string(parts[i]) + "`";
    EXPECT_EQ(error, "unknown variant `ping`, expected one of " + list + " at line 1 column 7");
  };
  expect_names(error_of<BootstrapRequestPayload>(R"({"ping":null})"), "Ping GetStatusSummary GetEndpointDiscovery");
  expect_names(error_of<BootstrapResponsePayload>(R"({"ping":null})"), "Pong StatusSummary EndpointDiscovery");
  expect_names(error_of<AdminRequestPayload>(R"({"ping":null})"),
               "Ping CreateDiagnosticArchive GetGraphicsDiagnosticsSettings SetGraphicsDiagnosticsSettings "
               "GetAudioDiagnosticsSettings SetAudioDiagnosticsSettings GetStatusSummary GetDeploymentHealth "
               "GetDeploymentReadiness ListInstalledApps ListRunningApps ListAccounts ReauthenticateAccount "
               "ListSessions GetPerformanceStatus GetPerformanceLive ListPerformanceSessions GetPerformanceSession "
               "GetPerformanceSamples SetPerformanceDetailed RefreshPackageDiscovery PrepareAppLaunch LaunchApp "
               "LaunchPresentation StopSession MoveSessionToFront RegisterSessionWaiter WaitForFirstFrame "
               "GetDisplaySettings ShowToast RequestInteraction CancelToast PostNotification CancelNotification "
               "SubscribeShellEvents SubscribeNotificationShellEvents ResolveInteraction ReportContentIntentClicked "
               "GetClipboardText GetEffectiveDisplaySettings SetDefaultDisplaySettings SetAppDisplaySettings "
               "SetClipboardText ClearAppDisplaySettings GetAppAbiSettings GetAppAbiPreference SetAppAbiPreference "
               "ClearAppAbiPreference GetAppGraphicsBackendSettings GetAppGraphicsBackend SetAppGraphicsBackend "
               "ClearAppGraphicsBackend GetGraphicsPolicySettings SetGlobalGraphicsPolicy SetAppGraphicsPolicy "
               "ClearAppGraphicsPolicy SetGlobalRenderResolution SetAppRenderResolution ClearAppRenderResolution "
               "ListGraphicsCompatProfiles GetDeviceIdentitySettings ListPredefinedDeviceIdentityProfiles "
               "SetGlobalDeviceIdentityProfile GetAppDeviceIdentityProfile SetAppDeviceIdentityProfile "
               "ClearAppDeviceIdentityProfile ListInputProfiles GetInputProfile SaveInputProfile ImportInputProfile "
               "DeleteInputProfile CreateInputProfileFromTemplate ValidateInputProfile GetInputProfileAssignments "
               "AssignInputProfile ClearAppInputProfile OpenAppControlsEditor GetHostGamepads SetSyntheticGamepads "
               "InjectSyntheticGamepadButton InjectSyntheticGamepadAxes GetSyntheticGamepadState "
               "ClearSyntheticGamepadRumble ClearClipboardText StopApp UninstallApp ClearAppData GetPermissions "
               "SetPermission GetAppOps GetSetting SetAppOp InstallApp ListAppStores InstallAppStore ListExtensions "
               "InstallExtension SetExtensionLiveMode UninstallExtension LaunchExtensionAction DeliverPermissionResult "
               "DeliverRoleRequestResult GetActivityProcessesProto GetLogs GetCrashRecords SubscribeLogs "
               "RunInstrumentedTest InjectControlMessage Screenshot ScreenshotRaw DumpViewHierarchy "
               "ListPendingPermissions ResolvePendingPermission Shutdown");
  expect_names(error_of<AdminResponsePayload>(R"({"ping":null})"),
               "Pong GraphicsDiagnosticsSettings AudioDiagnosticsSettings DiagnosticArchiveCreated StatusSummary "
               "DeploymentHealth DeploymentReadiness InstalledApps Accounts RunningApps Sessions PerformanceStatus "
               "PerformanceLive PerformanceSessions PerformanceSession PerformanceSamples PreparedLaunch LaunchResult "
               "LaunchedRuntime ActivityProcessesProto SettingValue DisplaySettings EffectiveDisplaySettings "
               "AbiSettings AppAbiPreference GraphicsBackendSettings AppGraphicsBackend GraphicsPolicySettings "
               "GraphicsCompatProfiles DeviceIdentitySettings AppDeviceIdentityProfile "
               "PredefinedDeviceIdentityProfiles InputProfiles InputProfile InputProfileAssignments "
               "InputProfileValidation HostGamepads SyntheticGamepadState InteractionResponse ClipboardText "
               "InstalledApp AppStores Extensions Permissions AppOps Logs CrashRecords Screenshot ScreenshotRaw "
               "ViewHierarchy PendingPermissions Ack Error");
  expect_names(error_of<AdminNotificationPayload>(R"({"ping":null})"),
               "StatusChanged ShowToast CancelToast PostNotification CancelNotification InteractionRequested "
               "PermissionRequested RoleRequested RuntimeExited RuntimeStopping ForegroundPresentationChanged LogEntry "
               "InstrumentationOutput InstrumentationFinished AppStoreInstallProgress ExtensionInstallProgress "
               "RaiseLauncherWithToken RaiseLauncher");
  expect_names(error_of<InteractionRequest>(R"({"ping":null})"),
               "ClipboardReadPrompt PermissionPrompt RolePrompt PackageUninstallPrompt OpenUrlConfirm IntentChooser "
               "StubFilePicker StubShare");
}

// Which members may be left out of each form, as each variant declares them, and the length
// texts of the array forms.
TEST(Messages, StructVariantPresenceAndLengths) {
  const ErrorCase requests[] = {
      {R"({"SetAppOp":["a","b"]})",
       "invalid length 2, expected struct variant AdminRequestPayload::SetAppOp with 3 elements at line 1 column 21"},
      {R"({"LaunchApp":["a"]})",
       "invalid length 1, expected struct variant AdminRequestPayload::LaunchApp with 11 elements at line 1 column 18"},
      {R"({"LaunchApp":["a",null]})", "<ok>"},
      {R"({"LaunchApp":["a",null,false,null,null,null,null,null,null,null,null,1]})",
       "trailing characters at line 1 column 70"},
      {R"({"ListPerformanceSessions":["p"]})",
       "invalid length 2, expected struct variant AdminRequestPayload::ListPerformanceSessions with 3 elements at "
       "line 1 column 32"},
      {R"({"ListPerformanceSessions":[null,null,20]})", "<ok>"},
      {R"({"GetLogs":{}})", "<ok>"},
      {R"({"GetLogs":[null]})",
       "invalid length 1, expected struct variant AdminRequestPayload::GetLogs with 2 elements at line 1 column 17"},
      {R"({"GetLogs":null})",
       "invalid type: null, expected struct variant AdminRequestPayload::GetLogs at line 1 column 15"},
      {R"({"ListPendingPermissions":[]})", "<ok>"},
      {R"({"ListPendingPermissions":[null]})", "<ok>"},
      {R"({"ListPendingPermissions":["a","b"]})", "trailing characters at line 1 column 32"},
      {R"({"RefreshPackageDiscovery":[]})", "<ok>"},
      {R"({"SetGlobalDeviceIdentityProfile":{"append_korvo_suffix":true}})", "<ok>"},
      {R"({"SetGlobalDeviceIdentityProfile":[null,true]})", "<ok>"},
      {R"({"SetGlobalDeviceIdentityProfile":[true]})", "expected value at line 1 column 36"},
      {R"({"SetAppDeviceIdentityProfile":{"package_name":"a","profile":null,"append_korvo_suffix":true}})",
       "expected value at line 1 column 62"},
      {R"({"SetAppDeviceIdentityProfile":{"append_korvo_suffix":true}})",
       "missing field `package_name` at line 1 column 59"},
      {R"({"OpenAppControlsEditor":{"package_name":"a"}})", "<ok>"},
      {R"({"OpenAppControlsEditor":["a"]})",
       "invalid length 1, expected struct variant AdminRequestPayload::OpenAppControlsEditor with 2 elements at line "
       "1 column 30"},
      {R"({"InstallExtension":["b"]})", "<ok>"},
      {R"({"InstallExtension":["b",null]})", "invalid type: null, expected a boolean at line 1 column 29"},
      {R"({"RunInstrumentedTest":["p","r"]})", "<ok>"},
      {R"({"DeleteInputProfile":[]})",
       "invalid length 0, expected struct variant AdminRequestPayload::DeleteInputProfile with 1 element at line 1 "
       "column 24"},
      {R"({"GetInputProfile":{"profile_id":7}})",
       "invalid type: integer `7`, expected a formatted UUID string at line 1 column 34"},
      {R"({"WaitForFirstFrame":{}})", "missing field `display_session_id` at line 1 column 23"},
      {R"({"CancelToast":{"toast_id":1,"toast_id":2}})", "duplicate field `toast_id` at line 1 column 39"},
      {R"({"RequestInteraction":{"request":"StubShare"}})",
       "invalid type: unit variant, expected struct variant at line 1 column 45"},
      {R"({"InjectControlMessage":{"display_session_id":"d","message":"Key"}})",
       "invalid type: unit variant, expected newtype variant at line 1 column 66"},
  };
  for (const auto& c : requests) EXPECT_EQ(error_of<AdminRequestPayload>(c.doc), c.error) << c.doc;

  const ErrorCase responses[] = {
      {R"({"Extensions":[["i","d","v"]]})",
       "invalid length 4, expected struct ExtensionEntry with 10 elements at line 1 column 28"},
      {R"({"Extensions":[["i","d","v","host_extension",true,false,true]]})", "<ok>"},
      {R"({"Extensions":[["i","d","v","host_extension",true,false,true,null,[["a","l"]]]]})",
       "invalid length 2, expected struct ExtensionAction with 5 elements at line 1 column 76"},
      {R"({"AppStores":[["i","p","d","s","u"]]})",
       "invalid length 5, expected struct AppStoreEntry with 7 elements at line 1 column 35"},
      {R"({"AppStores":[["i","p","d","s","u",true]]})", "<ok>"},
      {R"({"InputProfileValidation":[true]})",
       "invalid length 1, expected struct variant AdminResponsePayload::InputProfileValidation with 2 elements at "
       "line 1 column 32"},
      {R"({"InputProfileValidation":{"valid":true}})", "<ok>"},
      {R"({"ScreenshotRaw":[1,2]})",
       "invalid length 2, expected struct ScreenshotRawResponse with 3 elements at line 1 column 22"},
      {R"({"SyntheticGamepadState":{"devices":[]}})", "missing field `rumble_records` at line 1 column 39"},
  };
  for (const auto& c : responses) EXPECT_EQ(error_of<AdminResponsePayload>(c.doc), c.error) << c.doc;

  const ErrorCase notifications[] = {
      {R"({"RoleRequested":[1,"a","b"]})",
       "invalid length 3, expected struct variant AdminNotificationPayload::RoleRequested with 4 elements at line 1 "
       "column 28"},
      {R"({"PostNotification":{"notification":["p",1,null,null,null,null,true]}})",
       "invalid length 7, expected struct PersistentNotification with 10 elements at line 1 column 68"},
      {R"({"PostNotification":{"notification":{"package_name":"p","notification_id":1,"ongoing":false,"alert":null}}})",
       "invalid type: null, expected struct NotificationAlertSignals at line 1 column 104"},
      {R"({"PostNotification":{"notification":{"package_name":"p","notification_id":1,"ongoing":false,"alert":{"importance":1,"priority":2,"has_full_screen_intent":true}}}})",
       "missing field `flags` at line 1 column 159"},
      {R"({"ExtensionInstallProgress":{"phase":"done","progress_percent":1}})",
       "missing field `extension_id` at line 1 column 65"},
      {R"({"InteractionRequested":{"request":{"IntentChooser":[1,"p",null,"WebUrl",null]}}})",
       "invalid length 5, expected struct variant InteractionRequest::IntentChooser with 6 elements at line 1 column "
       "78"},
      {R"({"InteractionRequested":{"request":{"StubShare":{"interaction_id":1,"package_name":"p"},"StubFilePicker":{}}}})",
       "expected value at line 1 column 87"},
  };
  for (const auto& c : notifications) EXPECT_EQ(error_of<AdminNotificationPayload>(c.doc), c.error) << c.doc;
}

// The defaults a reader assumes for what is left out.
TEST(Messages, DefaultsOfLeftOutMembers) {
  auto posted = read_json_document<AdminNotificationPayload>(
      R"({"PostNotification":{"notification":["p",-1,null,null,null,null,true,null]}})");
  ASSERT_TRUE(posted) << posted.error().text();
  const auto* post = posted->get_if<notification::PostNotification>();
  ASSERT_NE(post, nullptr);
  EXPECT_EQ(post->notification.alert, (NotificationAlertSignals{.importance = -1000}));
  EXPECT_EQ(post->notification.visibility, 0);

  auto extensions = read_json_document<AdminResponsePayload>(
      R"({"Extensions":[{"id":"i","display_name":"d","version":"v","installed":true,"live_enabled":false,"running":true}]})");
  ASSERT_TRUE(extensions) << extensions.error().text();
  const auto& entry = extensions->get_if<response::Extensions>()->value.at(0);
  EXPECT_EQ(entry.kind, ExtensionKind::HostExtension);
  EXPECT_TRUE(entry.actions.empty());
  EXPECT_FALSE(entry.status_detail || entry.bundle_sha256);

  auto launch = read_json_document<AdminRequestPayload>(R"({"LaunchApp":{"package_name":"a"}})");
  ASSERT_TRUE(launch);
  EXPECT_TRUE(*launch == AdminRequestPayload(request::LaunchApp{.package_name = "a"}));
}

TEST(Messages, StructVariantsCompareEveryMember) {
  expect_each_member_compared<AdminRequestPayload>();
  expect_each_member_compared<AdminResponsePayload>();
  expect_each_member_compared<AdminNotificationPayload>();
  expect_each_member_compared<InteractionRequest>();
}

}  // namespace
}  // namespace korvo::protocol
