#pragma once

// The tests' stand-in for the launcher daemon. It binds launcher-bootstrap.sock and
// launcher-admin.sock (and, on request, launcher-protocol.sock) in a runtime directory, writes
// launcher-daemon.pid, and serves each connection on its own thread: one request frame, one
// answer. Answers come from a script the test gives, else from the inventory. Every request is
// recorded. It speaks the protocol with its own frame code, so that it never shares a fault
// with the client under test.

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "korvo/protocol/display.hpp"
#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/messages.hpp"
#include "korvo/protocol/performance.hpp"
#include "korvo/protocol/permissions.hpp"
#include "korvo/protocol/settings.hpp"
#include "korvo/support/error.hpp"

namespace korvo::testing {

enum class DaemonSocket { Bootstrap, Admin, Protocol };

// Input profiles and their assignment to apps, kept as a daemon keeps them.
struct InputProfileStore {
  std::vector<protocol::InputProfile> profiles;
  protocol::ProfileAssignments assignments;
};

// The apps' permissions, app ops and graphics choices, kept as a daemon keeps them.
struct AppSettingsStore {
  std::vector<protocol::PermissionRecord> permissions;
  std::vector<protocol::AppOpRecord> app_ops;
  std::map<std::string, protocol::GraphicsBackend> graphics_backends;  // by package
  protocol::LauncherGraphicsPolicySettings graphics_policy;
};

// One diagnostics switch as a daemon keeps it: `enabled` is the saved setting, `active` what the
// running session has. A change saves `enabled` only; `active` would follow at a restart.
struct DiagnosticsSwitch {
  bool enabled = false;
  bool active = false;
};
struct DiagnosticsStore {
  DiagnosticsSwitch audio;
  DiagnosticsSwitch graphics;
};

// The extensions and app stores, kept as a daemon keeps them.
struct ModuleStore {
  std::vector<protocol::ExtensionEntry> extensions;
  std::vector<protocol::AppStoreEntry> app_stores;
  // When set, the daemon plays a store install it has accepted as a daemon would, for the demo:
  // one step apart, AppStoreInstallProgress resolving, downloading at 40 and 100 %, installing,
  // then the store listed as installed and done, to every subscriber. A test pushes its own.
  std::optional<std::chrono::milliseconds> store_install_step;
  // The same for an extension install: ExtensionInstallProgress under the label its client
  // follows it by (protocol::extension_install_label, for the operation and the extension
  // alike), validating, then for a bundle that is
  // a file installing artifacts, installing APKs at 50 and 100 %, running setup, starting (when
  // live-enabled), then the extension listed as installed and done; for one that is not, failed
  // with the reason.
  std::optional<std::chrono::milliseconds> extension_install_step;
};

// The performance capture, kept as a daemon keeps it.
struct PerformanceStore {
  protocol::PerformanceStatus status;  // active_sessions is counted from `sessions`
  std::vector<protocol::PerformanceSessionRecord> sessions;  // oldest first
  // Every observation of a session, by its id, in the order made; handed out page by page.
  std::map<std::uint64_t, protocol::PerformanceSamplePage> samples;
};

// What the daemon knows when no script says otherwise.
struct DaemonInventory {
  protocol::DaemonStatusSummary status;  // daemon_pid 0: the daemon's own pid
  std::vector<protocol::AppSummary> installed_apps;
  std::vector<protocol::RunningAppSummary> running_apps;
  std::vector<protocol::LaunchedRuntimeSummary> sessions;
  // Further answers by request variant name ("GetDisplaySettings"…).
  std::map<std::string, protocol::AdminResponsePayload, std::less<>> answers;
  // When set, the profile requests read and change it: ListInputProfiles, GetInputProfile
  // (None for an unknown id), SaveInputProfile and ImportInputProfile (replace the profile of its
  // id or add it, answered with it), CreateInputProfileFromTemplate (a new profile of the
  // template's layout under the name and a new id, added last and answered with it),
  // GetInputProfileAssignments, AssignInputProfile and ClearAppInputProfile (answered with the
  // assignments, their revision raised by a change), DeleteInputProfile (Ack, the apps assigned
  // to it unassigned; an Error for an unknown id) and ValidateInputProfile (every profile that
  // decodes is valid: the store checks nothing more).
  std::optional<InputProfileStore> input_profiles;
  // When set, the per-app settings requests read and change it: GetPermissions and GetAppOps
  // (the package's records, in store order), SetPermission and SetAppOp (the record changed or
  // added), GetAppGraphicsBackend, Set/ClearAppGraphicsBackend, GetGraphicsPolicySettings,
  // Set/ClearAppRenderResolution, SetGlobalRenderResolution, Set/ClearAppGraphicsPolicy and
  // SetGlobalGraphicsPolicy (answered with the whole graphics policy), GetAppAbiPreference (none
  // for auto) and Set/ClearAppAbiPreference (the installed app's abi_preference; answered, like
  // GetAppAbiSettings, with every installed app's preference but auto). The other changes are
  // answered with Ack.
  std::optional<AppSettingsStore> app_settings;
  // The device identity requests read and change it: GetDeviceIdentitySettings,
  // GetAppDeviceIdentityProfile (the package's override, if any), SetGlobalDeviceIdentityProfile,
  // SetAppDeviceIdentityProfile (the package's override replaced, or added last) and
  // ClearAppDeviceIdentityProfile; the changes are answered with the whole settings. Empty at
  // first, as a fresh daemon's are.
  protocol::LauncherDeviceIdentitySettings device_identity;
  // The display requests read and change it: GetDisplaySettings, GetEffectiveDisplaySettings
  // (the package's override, else the default), SetDefaultDisplaySettings, SetAppDisplaySettings
  // (the package's override replaced, or added last) and ClearAppDisplaySettings; the changes are
  // answered with the whole settings. A fresh daemon's default display at first.
  protocol::LauncherDisplaySettings display;
  // When set, ListExtensions and ListAppStores read it; InstallExtension and InstallAppStore are
  // answered with Ack (an unknown store id with an Error), the progress being the test's to push;
  // UninstallExtension removes the extension and SetExtensionLiveMode switches it, an installed
  // one then running as it is live (Ack; an Error for an unknown id); LaunchExtensionAction
  // answers LaunchResult with the action's package (an Error for an unknown extension or action).
  std::optional<ModuleStore> modules;
  // When set (and no answer above is given for it), CreateDiagnosticArchive writes a small
  // archive (a tar holding SYSTEM.md) into a temporary directory of the daemon's own, which it
  // removes when it stops, and answers with its path and no warnings.
  bool makes_diagnostic_archives = false;
  // When set, GetAudioDiagnosticsSettings and GetGraphicsDiagnosticsSettings read it and the Set
  // requests change it (DiagnosticsSwitch), each answered with its switch.
  std::optional<DiagnosticsStore> diagnostics;
  // When set, GetLogs reads them: the records of the source `source_filter` names (of every
  // source without one), the last `max_count` of those (all without one), in the order kept.
  std::optional<std::vector<protocol::LogRecord>> logs;
  // When set, GetCrashRecords reads them as GetLogs reads the logs: the last `max_count`.
  std::optional<std::vector<protocol::CrashRecord>> crash_records;
  // When set, ListAccounts lists them, and ReauthenticateAccount of one of them is answered
  // with Ack (of any other id with an Error).
  std::optional<std::vector<protocol::AccountSummary>> accounts;
  // When set, the performance requests read and change it: GetPerformanceStatus,
  // ListPerformanceSessions (newest first, of the package and from the time asked, at most the
  // limit), GetPerformanceSession (None for an unknown id), GetPerformanceSamples (the lists from
  // the offset on, `limit` of each, with the next offset while any list goes on),
  // GetPerformanceLive (the display session's running capture with its latest observations, an
  // empty snapshot where none runs) and SetPerformanceDetailed (Ack; starting needs a running
  // capture on the display session).
  std::optional<PerformanceStore> performance;
  // When set, the synthetic-gamepad requests keep it: SetSyntheticGamepads replaces the devices,
  // InjectSyntheticGamepadButton and InjectSyntheticGamepadAxes reach one of them (an Error for
  // another controller id), ClearSyntheticGamepadRumble forgets the rumble records; each is
  // answered, as GetSyntheticGamepadState is, with the state.
  std::optional<protocol::SyntheticGamepadState> synthetic_gamepads;
  // When set, StopApp is answered with Ack, and an app that ran runs no longer: its running entry
  // and sessions go (the status counts what is left) and its running capture is completed.
  bool stops_apps = false;
};

// A small inventory for the README's demo and smoke tests.
DaemonInventory demo_inventory();
// The inventory of the demo program (korvo-test-daemon --demo): the shared one with what the
// launcher's other pages read (a store and an extension, an app's permissions and controls, the
// diagnostics switches, a few log lines of the last seconds before it is made), its installs
// played a step of 600 ms apart, and diagnostic archives.
DaemonInventory demo_program_inventory();

namespace reply {
// The whole message, as given (a wrong variant, say).
struct Message {
  protocol::ProtocolMessage message;
};
// Whole messages one after the other on the one connection (a reply, then what follows it).
struct Messages {
  std::vector<protocol::ProtocolMessage> messages;
};
// An AdminResponse (admin sockets) carrying the payload, with the request's id unless given.
struct Admin {
  protocol::AdminResponsePayload payload;
  std::optional<std::uint64_t> request_id;
};
// A BootstrapResponse carrying the payload.
struct Bootstrap {
  protocol::BootstrapResponsePayload payload;
};
// One well-framed body that need not be JSON.
struct Body {
  std::string body;
};
// Bytes as they are: a lying length, half a header…
struct Bytes {
  std::string bytes;
};
// Reads the request and holds the connection without answering until the daemon stops.
struct Silence {};
// Sends the bytes one at a time, `interval` apart, then holds the connection as Silence does: a
// reply that stalls after its header, or trickles in.
struct Drip {
  std::string bytes;
  std::chrono::milliseconds interval{0};
};
// Reads the request and answers it as if unscripted (the inventory's answer at that moment)
// once the test releases it with release_held(); held requests are released in arrival order.
// With `as_received`, the answer is the one the inventory gave when the request came: a slow
// reply that a later change overtakes.
struct Held {
  bool as_received = false;
};
// Reads the request and closes without answering.
struct Close {};
}  // namespace reply

using Reply = std::variant<reply::Message, reply::Messages, reply::Admin, reply::Bootstrap, reply::Body, reply::Bytes,
                           reply::Silence, reply::Drip, reply::Held, reply::Close>;

struct ReceivedRequest {
  DaemonSocket socket = DaemonSocket::Admin;
  std::optional<protocol::ProtocolMessage> message;  // none when the frame did not decode
  std::string body;                                  // the frame's body as received
  std::string variant;  // the request payload's variant name ("Ping", "GetStatusSummary"), if any
};

struct DaemonOptions {
  bool bind_protocol_socket = false;
  std::string record_file;  // when set, each request's frame body is appended as one line
};

class TestDaemon {
 public:
  // Binds the sockets at once; the daemon serves until it is destroyed, stop() is called or a
  // Shutdown request has been answered.
  static Result<std::unique_ptr<TestDaemon>> start(std::string runtime_dir, DaemonInventory inventory = {},
                                                   DaemonOptions options = {});
  ~TestDaemon();
  TestDaemon(const TestDaemon&) = delete;
  TestDaemon& operator=(const TestDaemon&) = delete;

  const std::string& runtime_dir() const;
  std::string socket_path(DaemonSocket socket) const;

  // The next `times` requests on the socket whose payload variant is `variant` (any when
  // empty) get this reply, in the order scripted.
  void script(DaemonSocket socket, std::string variant, Reply reply, int times = 1);
  void set_inventory(DaemonInventory inventory);
  // The inventory as the requests have left it (the input profiles).
  DaemonInventory inventory() const;

  std::vector<ReceivedRequest> requests() const;
  // The variant names of the requests received on one socket, from the `from`-th request on.
  std::vector<std::string> variants(DaemonSocket socket, std::size_t from = 0) const;
  // Lets the next `count` held requests be answered.
  void release_held(std::size_t count = 1);
  // Waits (at most the time-out) until `count` requests have been received.
  bool wait_for_requests(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // Sends the notification to every open shell-event subscription; gives how many got it.
  std::size_t push(const protocol::AdminNotificationPayload& payload);
  // Waits until at least `count` subscriptions are open; ones their clients closed do not count.
  bool wait_for_subscribers(std::size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(5)) const;

  // Closes the sockets, ends the subscriptions and held connections, removes the socket files
  // and the pid file.
  void stop();
  // Until stop() or a Shutdown request.
  void wait_until_stopped() const;

  struct State;

 private:
  explicit TestDaemon(std::shared_ptr<State> state);
  std::shared_ptr<State> state_;
};

}  // namespace korvo::testing
