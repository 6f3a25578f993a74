/*
 * Runs the extension commands in the test's own process against a scripted daemon and checks the
 * printed lines, the requests sent and the final error. A test queues the daemon's answers first,
 * then runs a command with its output captured, then looks at what the daemon received. An install
 * that waits needs two sides at once: the command runs on a second thread while the test pushes
 * notifications to it. They are pushed only once the daemon has a subscriber, as earlier ones
 * would reach nobody. The quiet limit is tested on the wait function itself, with a limit of 300
 * ms.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <thread>

#include "execute/extensions.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "family_fixture.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace request = protocol::request;
namespace response = protocol::response;
namespace notification = protocol::notification;
using Phase = p::ExtensionInstallPhase;
using korvo::testing::DaemonSocket;
namespace reply = korvo::testing::reply;

// The share is fixed at 50 because the tests that use this do not look at it. A notice without an
// operation can be matched by its extension's id alone.
notification::ExtensionInstallProgress progress(std::optional<std::string> operation, std::string extension, Phase phase,
                                                std::optional<std::string> detail = std::nullopt) {
  return {std::move(operation), std::move(extension), phase, 50, std::move(detail)};
}

struct Extensions : testing::FamilyTest {
  // Runs the install on a thread of its own, and pushes the notifications once it has subscribed.
  // A wait that never ends is cut by stopping the daemon.
  testing::Outcome install(command::ExtensionsInstall command, std::vector<p::AdminNotificationPayload> events) {
    // The capture has to enclose the whole life of the second thread. It redirects the process's
    // standard output, so lines written by that thread are caught too, provided it has ended
    // before the capture does.
    return run([&] {
      // The async policy is needed: a deferred task would not start until get, so no subscription
      // would ever appear and wait_for would never report it ready. The captured references stay
      // valid because get is called before this frame ends.
      auto done = std::async(std::launch::async, [&] { return run_command(command, endpoint); });
      // With no events there may be no subscriber to wait for: a command may not wait at all, or
      // its subscription may be refused.
      if (!events.empty()) {
        EXPECT_TRUE(daemon->wait_for_subscribers(1));
        for (const auto& event : events) daemon->push(event);
      }
      if (done.wait_for(korvo::testing::wait_bound(std::chrono::seconds(10))) != std::future_status::ready) {
        ADD_FAILURE() << "the install did not end";
        daemon->stop();
      }
      return done.get();
    });
  }
};

TEST_F(Extensions, ListLines) {
  p::ExtensionEntry demo{"demo", "Demo", "1.0", p::ExtensionKind::SandboxedAndroidBundle, true, true, true};
  p::ExtensionEntry host{"org.example.host", "Host tools", "2", p::ExtensionKind::HostExtension, false, false, false};
  // The id is padded to 40 columns: 4 letters and 36 spaces here, 16 and 24 for org.example.host
  // below. The state columns are padded as well, so "absent" and "offline" keep the later ones in
  // line.
  EXPECT_EQ(extension_line(demo), "demo" + std::string(36, ' ') + " installed running  live     android 1.0 Demo\n");
  answer("ListExtensions", response::Extensions{{{demo, host}}});
  EXPECT_EQ(run([&] { return run_command(command::ExtensionsList{}, endpoint); }).out,
            extension_line(demo) + "org.example.host" + std::string(24, ' ') +
                " absent    stopped  offline  host    2 Host tools\n");
  answer("ListExtensions", response::Extensions{});
  EXPECT_EQ(run([&] { return run_command(command::ExtensionsList{}, endpoint); }).out, "");
  // An Ack is a valid answer to other requests but not to a list, so it is reported by its name
  // and not taken for an empty list.
  answer("ListExtensions", response::Ack{});
  EXPECT_EQ(run([&] { return run_command(command::ExtensionsList{}, endpoint); }).error(),
            "unexpected admin payload: Ack");
}

TEST_F(Extensions, InstallWithoutWaitingOpensNoSubscription) {
  answer("InstallExtension", response::Ack{});
  // The first flag is live mode and the second is whether to wait. The first and third travel in
  // the request; the second stays on this side and decides whether a subscription is opened.
  auto out = install({"/tmp/demo.ext", true, false, false}, {});
  EXPECT_EQ(out.error(), "");
  EXPECT_EQ(out.out, "installing extension bundle /tmp/demo.ext (live enabled)...\n");
  EXPECT_EQ(sent_variants(), std::vector<std::string>{"InstallExtension"});
  EXPECT_EQ(sent<request::InstallExtension>()[0], (request::InstallExtension{"/tmp/demo.ext", true, false}));
}

TEST_F(Extensions, WaitFollowsOnlyItsOwnInstall) {
  answer("InstallExtension", response::Ack{});
  // The label "demo" comes from the file name demo.ext. The first three events are not about it
  // and are passed over, though one says Done and one Failed. Validating matches by extension id,
  // and the last two match by operation. Unknown does not end the wait; Done does, and the line
  // printed names demo-ext, the id from the notice.
  auto out = install({"/tmp/demo.ext", false, true, true},
                     {notification::RaiseLauncher{}, progress(std::nullopt, "other", Phase::Done),
                      progress("other-op", "other", Phase::Failed), progress(std::nullopt, "demo", Phase::Validating),
                      progress("demo", "demo-ext", Phase::Unknown), progress("demo", "demo-ext", Phase::Done)});
  EXPECT_EQ(out.error(), "");
  EXPECT_EQ(out.out, "installing extension bundle /tmp/demo.ext (live disabled)...\ninstalled extension demo-ext\n");
  // The order matters: were the install sent first, a notice that came before the subscription
  // would be lost and the wait could miss the end.
  EXPECT_EQ(sent_variants(), (std::vector<std::string>{"SubscribeShellEvents", "InstallExtension"}));
  EXPECT_EQ(sent<request::InstallExtension>()[0], (request::InstallExtension{"/tmp/demo.ext", false, true}));
}

// A detail replaces the extension's id in a failure, and the standard reason in a refusal. The
// last two rows pin down the label taken from the path: .ext keeps its whole name, as a leading
// dot starts no suffix, and a blank name falls back to "extension". The event carries that same
// label, so the wait ends only if the two agree.
TEST_F(Extensions, TerminalPhasesAndLabels) {
  struct Case {
    std::string path;
    notification::ExtensionInstallProgress event;
    std::string error;
  } cases[] = {
      {"/tmp/demo.ext", progress(std::nullopt, "demo", Phase::Failed), "extension install failed: demo"},
      {"/tmp/demo.ext", progress(std::nullopt, "demo", Phase::Failed, "disk full"), "extension install failed: disk full"},
      {"/tmp/demo.ext", progress(std::nullopt, "demo", Phase::ConfirmationRequired),
       "extension demo not installed: the bundle is not trusted; host extensions run outside the app sandbox, rerun "
       "with --allow-unsigned to install it anyway"},
      {"/tmp/demo.ext", progress("demo", "org.demo", Phase::ConfirmationRequired, "unsigned bundle"),
       "extension org.demo not installed: unsigned bundle; host extensions run outside the app sandbox, rerun with "
       "--allow-unsigned to install it anyway"},
      {"/tmp/.ext", progress(std::nullopt, ".ext", Phase::Failed), "extension install failed: .ext"},
      {"/tmp/ .ext", progress(std::nullopt, "extension", Phase::Failed), "extension install failed: extension"},
  };
  for (const auto& c : cases) {
    answer("InstallExtension", response::Ack{});
    auto out = install({c.path, true, true, false}, {c.event});
    EXPECT_EQ(out.error(), c.error) << c.path;
    EXPECT_EQ(out.out, "installing extension bundle " + c.path + " (live enabled)...\n");
  }
}

TEST_F(Extensions, SubscriptionAndStreamFailures) {
  daemon->script(DaemonSocket::Admin, "SubscribeShellEvents", reply::Admin{response::Error{"busy"}, std::nullopt});
  auto refused = install({"/tmp/demo.ext", true, true, false}, {});
  EXPECT_EQ(refused.error(), "busy");
  EXPECT_EQ(refused.out, "");
  // No InstallExtension follows a refused subscription, so nothing is installed that the command
  // could not watch.
  EXPECT_EQ(sent_variants(), std::vector<std::string>{"SubscribeShellEvents"});

  answer("InstallExtension", response::Error{"bundle is corrupt"});
  EXPECT_EQ(install({"/tmp/demo.ext", true, true, false}, {}).error(), "bundle is corrupt");

  // The first Ack answers the subscription itself. In the second case another one arrives where a
  // notification is due, and its request id, 3, appears again in the expected text.
  const p::ProtocolMessage ack = p::message::AdminResponse{{3, response::Ack{}}};
  // The stream ends, or carries something that is not a notification.
  daemon->script(DaemonSocket::Admin, "SubscribeShellEvents", reply::Messages{{ack}});
  answer("InstallExtension", response::Ack{});
  EXPECT_EQ(install({"/tmp/demo.ext", true, true, false}, {}).error(),
            "the daemon closed the connection before the install of demo finished");

  daemon->script(DaemonSocket::Admin, "SubscribeShellEvents", reply::Messages{{ack, ack}});
  answer("InstallExtension", response::Ack{});
  EXPECT_EQ(install({"/tmp/demo.ext", true, true, false}, {}).error(),
            "unexpected shell event message: AdminResponse(AdminResponse { request_id: 3, payload: Ack })");
}

// The wait is bounded by progress: each new step or share of this install starts the quiet limit
// again, so a long install that keeps reporting goes on; silence, the same report over and over,
// or only other installs' notices, end it within the limit, naming the step it was left in.
TEST_F(Extensions, TheWaitEndsWhenTheInstallsProgressStops) {
  using ms = std::chrono::milliseconds;
  struct Case {
    std::string name;
    std::vector<notification::ExtensionInstallProgress> reports;  // one every 100 ms
    std::optional<notification::ExtensionInstallProgress> last;   // then this one, if any
    std::string error;
  };
  // Unlike progress above, this sets the share, which matters here because a changed share counts
  // as progress even when the phase stays the same.
  auto step = [](std::string id, Phase phase, std::uint8_t percent) {
    return notification::ExtensionInstallProgress{std::nullopt, std::move(id), phase, percent, std::nullopt};
  };
  const std::string stalled = "extension install of demo stalled: no progress from the daemon within 300 ms ";
  std::vector<notification::ExtensionInstallProgress> long_install;
  // Ten reports, 40 to 49 percent, 100 ms apart, last about a second. That is over three times the
  // limit, so the install finishes only if each new share starts the limit again.
  for (std::uint8_t percent = 40; percent < 50; ++percent) long_install.push_back(step("demo", Phase::InstallingArtifacts, percent));
  // The same length of time without any change. The wait has to end about 300 ms after the first
  // report, well before the Done that would follow the tenth.
  const std::vector<notification::ExtensionInstallProgress> repeated(10, step("demo", Phase::InstallingArtifacts, 40));
  const Case cases[] = {
      {"silent", {}, std::nullopt, stalled + "after the daemon accepted it, before any step was reported"},
      {"a step, then silent", {step("demo", Phase::Validating, 10)}, std::nullopt, stalled + "in step validating (10%)"},
      {"only another install", std::vector(10, step("other", Phase::InstallingApks, 5)), std::nullopt,
       stalled + "after the daemon accepted it, before any step was reported"},
      {"a long install that reports", long_install, step("demo", Phase::Done, 100), ""},
      {"the same report over and over", repeated, step("demo", Phase::Done, 100), stalled + "in step installing_artifacts (40%)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Opened here because wait_for_extension_install is called directly, without the command that
    // would subscribe and send the request. No InstallExtension is sent in this test.
    auto subscription = transport::open_shell_event_subscription(endpoint.admin_socket);
    ASSERT_TRUE(subscription) << subscription.error().text;
    // Set once the wait has returned, so the reporter stops at its next step and does not go
    // through the rest of its reports. The reporter is joined before this flag and the
    // subscription go out of scope.
    std::atomic<bool> ended{false};
    auto reporter = std::async(std::launch::async, [&] {
      EXPECT_TRUE(daemon->wait_for_subscribers(1));
      for (const auto& report : c.reports) {
        if (ended) return;
        daemon->push(report);
        std::this_thread::sleep_for(ms(100));
      }
      if (c.last && !ended) daemon->push(*c.last);
    });
    auto out = run([&] { return wait_for_extension_install(subscription->get(), "demo", ms(300)); });
    ended = true;
    reporter.get();
    EXPECT_EQ(out.error(), c.error);
    EXPECT_EQ(out.out, c.error.empty() ? "installed extension demo\n" : "");
  }
}

TEST_F(Extensions, LiveModeAndUninstall) {
  // Two answers, one for each of the calls below. The request checked afterwards is the first of
  // them, the one that turns live mode off.
  answer("SetExtensionLiveMode", response::Ack{}, 2);
  EXPECT_EQ(run([&] { return run_command(command::ExtensionsSetLive{"demo", false}, endpoint); }).out,
            "demo live mode disabled\n");
  EXPECT_EQ(run([&] { return run_command(command::ExtensionsSetLive{"demo", true}, endpoint); }).out,
            "demo live mode enabled\n");
  EXPECT_EQ(sent<request::SetExtensionLiveMode>()[0], (request::SetExtensionLiveMode{"demo", false}));
  answer("UninstallExtension", response::Ack{});
  EXPECT_EQ(run([&] { return run_command(command::ExtensionsUninstall{"demo"}, endpoint); }).out,
            "uninstalled extension demo\n");
  // A list is the wrong kind of answer here; the error shows its contents too, an empty list.
  answer("UninstallExtension", response::Extensions{});
  EXPECT_EQ(run([&] { return run_command(command::ExtensionsUninstall{"demo"}, endpoint); }).error(),
            "unexpected admin payload: Extensions([])");
}

}  // namespace
}  // namespace korvo::cli
