/*
 * Checks the admin socket's client functions, the shell event stream and the workers against a
 * test daemon whose replies are scripted. A test scripts a reply for a socket and request, calls
 * the client, then compares the result, the launcher state or the requests the daemon recorded.
 * The request record keeps growing, so tests that count requests first note its size and look only
 * at what follows. Worker results bound for the window arrive through the event loop, which the
 * test has to run itself. The last test needs no daemon and judges archive replies and paths
 * directly.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTimer>

#include <unistd.h>

#include <algorithm>
#include <thread>

#include "admin_client.hpp"
#include "daemon_suite.hpp"
#include "app_workers.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/unique_fd.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "korvo/transport/daemon_client.hpp"
#include "korvo/transport/frame.hpp"
#include "korvo/transport/unix_socket.hpp"
#include "shell_events.hpp"
#include "store_extension_pages.hpp"
#include "qml_probe.hpp"
#include "test_app.hpp"
#include "ui_thread.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
namespace reply = korvo::testing::reply;
using korvo::testing::DaemonSocket;
using korvo::testing::TestDaemon;

// The timeout for calls that are meant to run out of time. The expected texts spell out "50 ms",
// so they must change together with this value.
constexpr std::chrono::milliseconds short_wait{50};


class AdminClient : public testing::DaemonSuite {
 protected:
  static std::string bootstrap() { return daemon_->socket_path(DaemonSocket::Bootstrap); }
  // The variants the admin socket received since `from`.
  static std::vector<std::string> admin_requests(std::size_t from) {
    return daemon_->variants(DaemonSocket::Admin, from);
  }
};

TEST_F(AdminClient, DiscoveryNamesTheAdminSocketOrSaysWhatCameBack) {
  EXPECT_EQ(bootstrap_get_admin_endpoint(bootstrap()), admin());
  // The body is compared as exact JSON, so the request id and the payload's spelling are both
  // pinned.
  EXPECT_EQ(daemon_->requests().back().body, R"({"BootstrapRequest":{"request_id":1,"payload":"GetEndpointDiscovery"}})");

  struct Case {
    korvo::testing::Reply reply;
    std::string error;
  };
  // A well-formed message of the wrong family: an admin answer on the bootstrap socket.
  const p::ProtocolMessage admin_reply = p::message::AdminResponse{{1, p::response::Ack{}}};
  // From a wrong message, through a right message with a wrong payload and a closed connection, to
  // no answer at all. The first two errors name what arrived; the last names the time limit that
  // was passed in.
  const std::vector<Case> cases = {
      {reply::Message{admin_reply}, "unexpected bootstrap response: " + p::to_text_form(admin_reply)},
      {reply::Bootstrap{p::bootstrap_response::Pong{}}, "unexpected bootstrap payload: Pong"},
      {reply::Close{}, "failed to fill whole buffer"},
      {reply::Silence{}, "the launcher daemon did not answer within 50 ms"},
  };
  for (const auto& c : cases) {
    daemon_->script(DaemonSocket::Bootstrap, "", c.reply);
    auto found = bootstrap_get_admin_endpoint(bootstrap(), short_wait);
    ASSERT_FALSE(found);
    EXPECT_EQ(found.error().text, c.error);
  }
  // Nobody there: the system's words alone.
  auto missing = bootstrap_get_admin_endpoint(dir_->str() + "/none.sock");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().text, "No such file or directory (os error 2)");
  // A daemon that no longer accepts, its queue full, is as late as a silent one.
  korvo::testing::FullListener full(dir_->str() + "/full.sock");
  // The timeout below proves something only if the queue really is full, so this is checked first.
  ASSERT_TRUE(full.full());
  auto queued = bootstrap_get_admin_endpoint(full.path(), short_wait);
  ASSERT_FALSE(queued);
  EXPECT_EQ(queued.error().text, "the launcher daemon did not answer within 50 ms");
}

// A socket served by another user is refused, and the refusal says which socket it was.
TEST_F(AdminClient, APeerOfAnotherUserIsRefusedNamingTheSocket) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to serve a socket as another user";
  korvo::testing::TempDir dir;
  // The child drops to another user before it listens, and that user must be able to create the
  // socket file in this directory.
  korvo::testing::fs::permissions(dir.path, korvo::testing::fs::perms::all);
  const std::string path = dir / "foreign.sock";
  // The child writes a byte once it listens, so the parent does not connect before the socket
  // exists.
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  pid_t server = ::fork();
  // The child leaves through _exit on every path, so it neither returns into the test runner nor
  // runs the parent's exit handlers. Each failing step has its own status: 2 for the change of
  // user, 3 for listening, 4 for the signal.
  if (server == 0) {
    // The group is changed first, because after giving up root the process could no longer change
    // it.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(2);
    auto listener = transport::listen_unix_stream(path);
    if (!listener) ::_exit(3);
    if (::write(ready[1], "r", 1) != 1) ::_exit(4);
    UniqueFd conn(::accept(listener->get(), nullptr, nullptr));
    // Holds the connection open until the client hangs up, so the refusal cannot be mistaken for a
    // closed connection.
    char sink;
    (void)!::read(conn.get(), &sink, 1);
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte;
  // The parent has closed its write end, so a child that dies early gives end of file, a count of
  // 0, and the test fails instead of blocking.
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  auto refused = admin_round_trip(path, p::request::Ping{}, short_wait);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text,
            "launcher daemon socket " + path + ": socket is served by uid 65534, not by uid 0 or root");
  // Reaps the child, whose read ends when the refused client closes its side.
  EXPECT_TRUE(ChildProcess(server, korvo::testing::wait_end(std::chrono::seconds(30))).wait());
}

TEST_F(AdminClient, RoundTripTakesAnyIdAndRefusesWhatIsNoAnswer) {
  // The request goes out with id 2 and the answer carries 77, yet it is accepted: the client does
  // not match ids.
  daemon_->script(DaemonSocket::Admin, "Ping", reply::Admin{p::response::Pong{}, 77});
  auto pong = admin_round_trip(admin(), p::request::Ping{});
  ASSERT_TRUE(pong) << pong.error().text;
  EXPECT_TRUE(pong->holds_alternative<p::response::Pong>());
  EXPECT_EQ(daemon_->requests().back().body, R"({"AdminRequest":{"request_id":2,"payload":"Ping"}})");

  // A notification is a valid message from the daemon but never the answer to a request.
  const p::ProtocolMessage pushed = p::message::AdminNotification{{p::notification::RaiseLauncher{}}};
  struct Case {
    korvo::testing::Reply reply;
    ErrorKind kind;
    std::string error;
  };
  // The error kind separates the cases: InvalidData for a message that is no answer, Other for a
  // refusal by the daemon, whose text is passed on unchanged, and TimedOut for silence.
  const std::vector<Case> cases = {
      {reply::Message{pushed}, ErrorKind::InvalidData, "unexpected admin response: " + p::to_text_form(pushed)},
      {reply::Admin{p::response::Error{"no such package"}}, ErrorKind::Other, "no such package"},
      {reply::Silence{}, ErrorKind::TimedOut, "the launcher daemon did not answer within 50 ms"},
  };
  for (const auto& c : cases) {
    daemon_->script(DaemonSocket::Admin, "Ping", c.reply);
    auto answer = admin_round_trip(admin(), p::request::Ping{}, short_wait);
    ASSERT_FALSE(answer);
    EXPECT_EQ(answer.error().kind, c.kind);
    EXPECT_EQ(answer.error().text, c.error);
  }
}

TEST_F(AdminClient, AppListsKeepOnlyRunningAppsWithASurfaceAndStopAtTheFirstFailure) {
  auto inventory = korvo::testing::demo_inventory();
  // Copies of a demo session with new ids: display-2 has no surface to show, while display-4 has
  // one but no running app, so it must add nothing to the list.
  auto session = inventory.sessions.front();
  session.display_session_id = "display-2";
  session.has_renderable_surface = false;
  inventory.sessions.push_back(session);
  session.display_session_id = "display-4";
  session.has_renderable_surface = true;
  inventory.sessions.push_back(session);
  // Only the first entry may remain. The second has no session id, the third's session display-2
  // has no surface, and the fourth names display-3, which is not among the sessions.
  inventory.running_apps = {{"org.example.notes", "display-1", std::nullopt},
                            {"org.example.headless", std::nullopt, std::nullopt},
                            {"org.example.hidden", "display-2", std::nullopt},
                            {"org.example.unlisted", "display-3", std::nullopt}};
  daemon_->set_inventory(inventory);
  auto lists = fetch_app_lists(admin());
  ASSERT_TRUE(lists) << lists.error().text;
  EXPECT_EQ(lists->installed_apps, inventory.installed_apps);
  EXPECT_EQ(lists->running_apps, std::vector<p::RunningAppSummary>{inventory.running_apps.front()});

  const auto before = daemon_->requests().size();
  daemon_->script(DaemonSocket::Admin, "ListRunningApps", reply::Admin{p::response::Error{"not ready"}});
  auto failed = fetch_app_lists(admin());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "not ready");
  // ListSessions is absent, so the fetch stopped at the failed second request instead of going on.
  EXPECT_EQ(admin_requests(before), (std::vector<std::string>{"ListInstalledApps", "ListRunningApps"}));

  // This fetch gets past ListRunningApps and fails at the sessions, which shows that the earlier
  // scripted error served one request only.
  daemon_->script(DaemonSocket::Admin, "ListSessions", reply::Admin{p::response::Ack{}});
  failed = fetch_app_lists(admin());
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error().text, "unexpected admin payload for sessions: Ack");
}

// A refusal by the daemon is reported inside a successful result, next to the open connection;
// only a failure to get an answer makes the call itself fail.
TEST_F(AdminClient, SubscriptionStaysOpenEvenWhenRefused) {
  daemon_->script(DaemonSocket::Admin, "SubscribeShellEvents", reply::Admin{p::response::Error{"not yet"}});
  auto refused = subscribe_shell_events(admin());
  ASSERT_TRUE(refused) << refused.error().text;
  EXPECT_EQ(refused->refusal, "not yet");
  EXPECT_TRUE(refused->connection);
  EXPECT_EQ(daemon_->requests().back().body, R"({"AdminRequest":{"request_id":1,"payload":"SubscribeShellEvents"}})");

  daemon_->script(DaemonSocket::Admin, "SubscribeShellEvents", reply::Silence{});
  auto silent = subscribe_shell_events(admin(), short_wait);
  ASSERT_FALSE(silent);
  EXPECT_EQ(silent.error().kind, ErrorKind::TimedOut);
}

TEST_F(AdminClient, PushedNotificationsReachTheStateThroughTheStream) {
  auto state = std::make_shared<LauncherAppState>();
  state->admin_socket_path = admin();
  // One package runs in two sessions, so the exit of display-1 must leave the entry for display-9.
  state->running_apps.set({{"org.example.notes", "display-1", std::nullopt}, {"org.example.notes", "display-9", std::nullopt}});
  state->launching_packages.set({{"org.example.racer", LaunchMark{"display-7", {}}},
                                 {"org.example.notes", LaunchMark{"display-1", {}}}});
  DaemonShellEventStream stream(state, WeakWindow());
  auto subscribed = stream.subscribe();
  ASSERT_TRUE(subscribed) << subscribed.error().text;
  // A notification pushed before the daemon has registered the subscriber would reach nobody.
  ASSERT_TRUE(daemon_->wait_for_subscribers(1));

  namespace n = p::notification;
  // Push returns the number of subscribers reached, here one. The stream then handles that
  // notification on this thread, so the state can be checked at once without waiting.
  const auto next = [&](const p::AdminNotificationPayload& payload) {
    ASSERT_EQ(daemon_->push(payload), 1u);
    ASSERT_TRUE(stream.next());
  };
  // Stopping also removes the package's launch mark: of the two marks, only the one for racer is
  // left.
  next(n::RuntimeStopping{"org.example.notes", "display-1"});
  EXPECT_EQ(state->stopping_packages.get(), std::set<std::string>{"org.example.notes"});
  EXPECT_EQ(state->launching_packages.get()->size(), 1u);
  // Clears the stopping mark and removes only the run whose package and session both match.
  next(n::RuntimeExited{"org.example.notes", "display-1"});
  EXPECT_EQ(state->stopping_packages.get(), std::set<std::string>{});
  EXPECT_EQ(state->running_apps.get(),
            (std::vector<p::RunningAppSummary>{{"org.example.notes", "display-9", std::nullopt}}));
  // Neither the package nor the session names a launch: no mark goes, but the app is in front.
  next(n::ForegroundPresentationChanged{"org.example.other", "display-5"});
  EXPECT_EQ(state->launching_packages.get()->size(), 1u);
  EXPECT_EQ(state->foreground_package.read(), std::optional<std::string>("org.example.other"));
  // The package alone is enough to end a launch: racer's mark names display-7, but the
  // notification says display-5.
  next(n::ForegroundPresentationChanged{"org.example.racer", "display-5"});
  EXPECT_TRUE(state->launching_packages.get()->empty());
  EXPECT_EQ(state->foreground_package.read(), std::optional<std::string>("org.example.racer"));

  // The name is the prefix of each logged line, so it is set before the output is compared.
  log::set_program_name("korvo-launcher-apps-ui");
  ::testing::internal::CaptureStderr();
  // The weak window is empty, so no activator can be reached and the raise is logged as skipped.
  // The foreground package is cleared all the same.
  next(n::RaiseLauncherWithToken{"token-1"});
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "korvo-launcher-apps-ui: launcher raise skipped: no Wayland activator\n");
  EXPECT_EQ(state->foreground_package.read(), std::nullopt);

  stream.close();

  // A reply where a notification belongs breaks the stream.
  const p::ProtocolMessage ack = p::message::AdminResponse{{1, p::response::Ack{}}};
  const p::ProtocolMessage stray = p::message::AdminResponse{{5, p::response::Ack{}}};
  // The first message answers the subscription, so subscribe succeeds; the second is met by next,
  // which expects a notification.
  daemon_->script(DaemonSocket::Admin, "SubscribeShellEvents", reply::Messages{{ack, stray}});
  ASSERT_TRUE(stream.subscribe());
  auto broken = stream.next();
  ASSERT_FALSE(broken);
  EXPECT_EQ(broken.error().text, "unexpected shell event message: " + p::to_text_form(stray));
  stream.close();
}

// Processes the UI thread's posts until the condition holds or five seconds have passed.
bool ui_eventually(const std::function<bool()>& condition) {
  const auto deadline = korvo::testing::wait_end(std::chrono::seconds(5));
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

TEST_F(AdminClient, StorePagesFollowTheirNotificationsAndReloadWhenAnInstallIsDone) {
  const std::size_t start = daemon_->requests().size();
  TestRoot root;
  const WeakWindow& weak = root.weak;
  auto state = std::make_shared<LauncherAppState>();
  state->admin_socket_path = admin();
  state->app_stores.set({{"s1", "org.store", "Store One", "apps", "https://store.example", false, std::nullopt}});

  DaemonShellEventStream stream(state, weak);
  ASSERT_TRUE(stream.subscribe());
  ASSERT_TRUE(daemon_->wait_for_subscribers(1));
  namespace n = p::notification;
  // Gives "?" unless there is exactly one row, so a missing or doubled row matches neither the
  // progress text nor the empty label awaited later.
  const auto store_label = [&] {
    const auto& rows = root->app_store_rows_model().rows();
    return rows.size() == 1 ? rows[0].status_text.toStdString() : std::string("?");
  };
  ASSERT_EQ(daemon_->push(n::AppStoreInstallProgress{"s1", p::AppStoreInstallPhase::Downloading, 40, std::nullopt}), 1u);
  ASSERT_TRUE(stream.next());
  EXPECT_TRUE(ui_eventually([&] { return store_label() == "Downloading... 40%"; })) << store_label();
  // Progress alone changes the label and must not make the launcher ask for the list again.
  EXPECT_EQ(std::ranges::count(admin_requests(start), "ListAppStores"), 0);

  // Done: the label goes, the daemon's new list comes in, and the app lists are fetched again.
  const std::size_t before = daemon_->requests().size();
  // This list differs from the one set above by its installed flag, so a row with that flag shows
  // that the daemon's answer was taken over.
  daemon_->script(DaemonSocket::Admin, "ListAppStores",
                  reply::Admin{p::response::AppStores{{std::vector<p::AppStoreEntry>{
                      {"s1", "org.store", "Store One", "apps", "", true, std::nullopt}}}}});
  ASSERT_EQ(daemon_->push(n::AppStoreInstallProgress{"s1", p::AppStoreInstallPhase::Done, 100, std::nullopt}), 1u);
  ASSERT_TRUE(stream.next());
  EXPECT_TRUE(ui_eventually([&] {
    const auto& rows = root->app_store_rows_model().rows();
    return rows.size() == 1 && rows[0].installed && store_label().empty();
  }));
  // The requests may still be on their way when the row changes, so they are awaited too. Exactly
  // one of each must come; a second reload would fail the test.
  EXPECT_TRUE(ui_eventually([&] {
    const auto sent = admin_requests(before);
    return std::ranges::count(sent, "ListAppStores") == 1 && std::ranges::count(sent, "ListInstalledApps") == 1;
  }));

  ASSERT_EQ(daemon_->push(n::ExtensionInstallProgress{"op-7", "pad", p::ExtensionInstallPhase::Validating, 0, std::nullopt}),
            1u);
  ASSERT_TRUE(stream.next());
  // Kept under the extension the operation installs, so that extension's row shows it.
  EXPECT_TRUE(ui_eventually([&] {
    const auto& rows = root->extension_rows_model().rows();
    return rows.size() == 1 && rows[0].extension_id == "pad" && rows[0].status_text == "Validating bundle...";
  }));
  stream.close();

  // A list that cannot be had leaves the old one and says so on standard error only.
  log::set_program_name("korvo-launcher-apps-ui");
  // Two ways to have no list: an error from the daemon and an answer of the wrong kind. Each gives
  // a log line of its own.
  daemon_->script(DaemonSocket::Admin, "ListExtensions", reply::Admin{p::response::Error{"not ready"}});
  daemon_->script(DaemonSocket::Admin, "ListAppStores", reply::Admin{p::response::Ack{}});
  ::testing::internal::CaptureStderr();
  // The workers are called directly rather than on threads, so both lines are complete and in this
  // order when the capture ends.
  worker_list_extensions(state, weak);
  worker_list_app_stores(state, weak);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "korvo-launcher-apps-ui: ListExtensions failed: not ready\n"
            "korvo-launcher-apps-ui: unexpected ListAppStores response: Ack\n");
  // The store list still has its one entry, and no status message was set for the window.
  EXPECT_EQ(state->app_stores.get()->size(), 1u);
  EXPECT_FALSE(state->status_message.get()->has_value());
}

// Two reloads of one list whose answers come back out of order: the list asked for last stays,
// however late the older answer lands.
TEST_F(AdminClient, ALateAnswerToAnOlderReloadLeavesTheNewerList) {
  TestRoot root;
  auto state = std::make_shared<LauncherAppState>();
  state->admin_socket_path = admin();
  auto inventory = korvo::testing::demo_inventory();
  // The inventory holds one store, so the unscripted answer to the second reload can be told from
  // the empty list of the first.
  inventory.modules = korvo::testing::ModuleStore{};
  inventory.modules->app_stores = {{"s1", "org.store", "Store One", "apps", "https://store.example", true, std::nullopt}};
  daemon_->set_inventory(inventory);
  // The first reload is answered with no store, a byte every 4 ms; the second at once.
  const std::string body =
      p::to_json(p::ProtocolMessage(p::message::AdminResponse{{admin_request_id, p::response::AppStores{{}}}}));
  // The reply is sent as raw bytes, so the test has to put the frame header before the body
  // itself.
  const auto header = transport::frame_header(body.size());
  ASSERT_TRUE(header);
  // Each byte delays the answer: a frame of 75 bytes, for instance, would take about 300 ms, time
  // enough for the second reload to overtake it.
  daemon_->script(DaemonSocket::Admin, "ListAppStores",
                  reply::Drip{std::string(reinterpret_cast<const char*>(header->data()), header->size()) + body,
                              std::chrono::milliseconds(4)});
  const std::size_t from = daemon_->requests().size();
  std::thread older([&] { worker_list_app_stores(state, root.weak); });
  const auto deadline = korvo::testing::wait_end(std::chrono::seconds(5));
  // Waits until the daemon has recorded the older request, so that this one takes the slow
  // scripted reply and the newer one gets the inventory.
  while (std::ranges::count(admin_requests(from), "ListAppStores") == 0 && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  worker_list_app_stores(state, root.weak);
  // After the join the older answer has been handled as well, so the check below sees the final
  // state.
  older.join();
  // Both reloads must really have asked; otherwise the single store would prove nothing about
  // their order.
  ASSERT_EQ(std::ranges::count(admin_requests(from), "ListAppStores"), 2);
  EXPECT_EQ(state->app_stores.get()->size(), 1u);
}

TEST_F(AdminClient, WorkersReportThroughTheState) {
  TestRoot root;
  const WeakWindow& weak = root.weak;

  auto state = std::make_shared<LauncherAppState>();
  state->admin_socket_path = admin();
  // Only notes is still running after the refresh, so its stopping mark stays and the one for
  // racer goes.
  state->stopping_packages.set({"org.example.notes", "com.example.racer"});
  const auto now = std::chrono::steady_clock::now();
  // Three marks for three outcomes: notes goes because it now runs, fresh stays at an age of 44.9
  // seconds, and stale goes because it has reached 45 seconds.
  state->launching_packages.set({{"org.example.notes", LaunchMark{std::nullopt, now}},
                                 {"org.example.fresh", LaunchMark{std::nullopt, now - std::chrono::milliseconds(44900)}},
                                 {"org.example.stale", LaunchMark{std::nullopt, now - std::chrono::seconds(45)}}});
  worker_refresh_apps(state, weak);
  EXPECT_EQ(state->installed_apps.get()->size(), 2u);
  EXPECT_EQ(state->running_apps.get()->size(), 1u);
  EXPECT_EQ(state->stopping_packages.get(), std::set<std::string>{"org.example.notes"});
  std::vector<std::string> launching;
  const auto entries = state->launching_packages.get();
  ASSERT_TRUE(entries);
  for (const auto& [name, entry] : *entries) launching.push_back(name);
  EXPECT_EQ(launching, std::vector<std::string>{"org.example.fresh"});

  // A failure keeps the lists and reaches the window as its status.
  daemon_->script(DaemonSocket::Admin, "ListInstalledApps", reply::Admin{p::response::Error{"busy"}});
  worker_refresh_apps(state, weak);
  EXPECT_EQ(state->installed_apps.get()->size(), 2u);
  // The text reaches the window through the event loop, so the test has to run the loop until it
  // shows.
  EXPECT_TRUE(testing::spin_until([&] { return root->app_grid_message() == "Refresh failed: busy"; }))
      << root->app_grid_message().toStdString();

  // Pong is a valid answer but no acknowledgement, so the worker must report a failure and leave
  // the launcher running.
  daemon_->script(DaemonSocket::Admin, "Shutdown", reply::Admin{p::response::Pong{}});
  worker_stack_shutdown(state, weak);
  EXPECT_TRUE(testing::spin_until([&] {
    return root->app_grid_message() == "Shutdown failed: unexpected admin payload for stack shutdown: Pong";
  })) << root->app_grid_message().toStdString();

  // Acknowledged: the event loop is asked to end.
  daemon_->script(DaemonSocket::Admin, "Shutdown", reply::Admin{p::response::Ack{}});
  worker_stack_shutdown(state, weak);
  // Bound to the test's context, so the guard never fires in a later test.
  QTimer::singleShot(5000, &root.context, [] { QCoreApplication::exit(1); });
  // The worker has already returned, and asking a loop to exit before it runs has no effect, so
  // its request must be waiting among the posted events. Status 0 tells it apart from the guard,
  // which ends the loop with 1.
  EXPECT_EQ(QCoreApplication::exec(), 0);
}

TEST(ArchiveReplies, AreJudgedAsTheDialogNeedsThem) {
  using Outcome = Result<p::AdminResponsePayload>;
  // Each created reply carries three warnings, the count checked for the accepted case.
  const auto created = [](std::string path) { return p::response::DiagnosticArchiveCreated{std::move(path), 3}; };
  struct Case {
    Outcome outcome;
    std::string error;  // empty: accepted
  };
  // A path of blanks counts as none, even with a no-break space among them. An error from the
  // daemon is passed on as it is, while a failed request gets a prefix.
  const std::vector<Case> cases = {
      {Outcome(created("/home/u/korvo-diag.zip")), ""},
      {Outcome(created(" \u00a0 ")), "daemon returned an unexpected response: " +
                                         p::to_text_form(p::AdminResponsePayload(created(" \u00a0 ")))},
      {Outcome(p::response::Error{"disk full"}), "disk full"},
      {Outcome(p::response::Ack{}), "daemon returned an unexpected response: Ack"},
      {Outcome(std::unexpected(Error("Connection refused"))), "archive request failed: Connection refused"},
  };
  for (const auto& c : cases) {
    auto judged = expect_diagnostic_archive_created(c.outcome);
    if (c.error.empty()) {
      ASSERT_TRUE(judged) << judged.error();
      EXPECT_EQ(judged->path, "/home/u/korvo-diag.zip");
      EXPECT_EQ(judged->warning_count, 3u);
    } else {
      ASSERT_FALSE(judged);
      EXPECT_EQ(judged.error(), c.error);
    }
  }

  // A trailing slash is ignored: "/home/u/diag.zip/" gives "/home/u", where parent_path of the
  // standard library would give "/home/u/diag.zip". The root has no parent, however many slashes
  // spell it, but it is a valid parent for "/diag.zip".
  const std::vector<std::pair<std::string, std::string>> parents = {
      {"/home/u/korvo-diag.zip", "/home/u"}, {"/diag.zip", "/"},
      {"diag.zip", "archive path has no parent directory"}, {"/", "archive path has no parent directory"},
      {"   ", "archive path is empty"}, {"/home/u/diag.zip/", "/home/u"},
      {"diag.zip/", "archive path has no parent directory"}, {"//", "archive path has no parent directory"}};
  for (const auto& [path, expected] : parents) {
    auto parent = archive_parent_directory(path);
    // Path and error text are folded into one string, so a single column of the table covers both
    // outcomes.
    EXPECT_EQ(parent ? parent->string() : parent.error(), expected) << path;
  }
}

}  // namespace
}  // namespace korvo::launcher
