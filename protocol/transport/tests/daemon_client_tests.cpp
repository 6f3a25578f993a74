/*
 * Runs the daemon client against a scripted test daemon and checks both what it sends and how it
 * reads the answers. Most cases queue a reply with script, make one call and then compare the
 * error's kind and text. The daemon also logs request bodies, which lets the tests pin the exact
 * JSON on the wire. Further tests follow a subscription whose connection stays open for pushed
 * notifications, and an exchange whose id, time bound and error wording come from the caller. The
 * last test needs no daemon at all.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "korvo/protocol/text_form.hpp"

#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "korvo/transport/daemon_client.hpp"

namespace korvo::transport {
namespace {

namespace p = protocol;
using testing::DaemonSocket;
using testing::TestDaemon;
namespace reply = testing::reply;

// Gives each test its own directory and running daemon. Members are destroyed in reverse order, so
// the daemon goes before the directory that holds its sockets.
struct DaemonFixture : ::testing::Test {
  testing::TempDir dir;
  std::unique_ptr<TestDaemon> daemon;
  std::string bootstrap, admin;
  void SetUp() override {
    auto started = TestDaemon::start(dir.str(), testing::demo_inventory());
    // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use daemon
    // without checking it.
    ASSERT_TRUE(started) << started.error().text;
    daemon = std::move(*started);
    bootstrap = daemon->socket_path(DaemonSocket::Bootstrap);
    admin = daemon->socket_path(DaemonSocket::Admin);
  }
};

TEST_F(DaemonFixture, DiscoveryAndAdminRoundTrip) {
  auto endpoint = discover_admin_endpoint(bootstrap);
  ASSERT_TRUE(endpoint) << endpoint.error().text;
  EXPECT_EQ(*endpoint, admin);
  auto reply = send_admin_request(*endpoint, p::request::GetStatusSummary{});
  ASSERT_TRUE(reply) << reply.error().text;
  auto* summary = reply->get_if<p::response::StatusSummary>();
  ASSERT_NE(summary, nullptr);
  // The demo inventory started in SetUp holds two apps; a later test counts the same two in the
  // full list.
  EXPECT_EQ(summary->value.installed_app_count, 2u);

  // The log is shared by both sockets and kept in order of arrival: discovery first, then the
  // admin request.
  auto requests = daemon->requests();
  ASSERT_EQ(requests.size(), 2u);
  // The exact bytes of the discovery request: compact, fields in order, request id 1.
  EXPECT_EQ(requests[0].body, R"({"BootstrapRequest":{"request_id":1,"payload":"GetEndpointDiscovery"}})");
  EXPECT_EQ(requests[1].body, R"({"AdminRequest":{"request_id":2,"payload":"GetStatusSummary"}})");
}

TEST_F(DaemonFixture, RepliesThatAreNotTheAnswer) {
  p::ProtocolMessage notification = p::message::AdminNotification{{p::notification::RaiseLauncher{}}};
  // Each row pairs a reply with the error it must cause. In the raw rows the first four bytes are
  // the length: 01 00 00 10 reads as 0x10000001, or 268435457, one above the limit, and 10 00 00
  // 00 announces 16 bytes of which five follow. Those strings carry an explicit size because a
  // zero byte would otherwise end them.
  struct Case {
    testing::Reply reply;
    ErrorKind kind;
    std::string text;  // a prefix when it ends with ": "
  } cases[] = {
      {reply::Admin{p::response::Error{"no such package: x"}, std::nullopt}, ErrorKind::Other, "no such package: x"},
      {reply::Message{notification}, ErrorKind::InvalidData, "unexpected admin response: AdminNotification("},
      {reply::Body{"{"}, ErrorKind::InvalidData, "EOF while parsing an object at line 1 column 1"},
      {reply::Body{""}, ErrorKind::InvalidData, "EOF while parsing a value at line 1 column 0"},
      {reply::Bytes{std::string("\x01\x00\x00\x10", 4)}, ErrorKind::InvalidData,
       "frame length 268435457 exceeds 268435456"},
      {reply::Bytes{std::string("\x10\x00\x00\x00{\"Adm", 9)}, ErrorKind::UnexpectedEof, "failed to fill whole buffer"},
      {reply::Close{}, ErrorKind::UnexpectedEof, "failed to fill whole buffer"},
  };
  for (const auto& c : cases) {
    // Queued before the call, since the daemon answers as soon as the request arrives.
    daemon->script(DaemonSocket::Admin, "ListInstalledApps", c.reply);
    auto r = send_admin_request(admin, p::request::ListInstalledApps{});
    ASSERT_FALSE(r) << c.text;
    EXPECT_EQ(r.error().kind, c.kind) << c.text;
    // Every row is compared as a prefix, which lets the notification row stop before the payload's
    // details.
    EXPECT_TRUE(r.error().text.starts_with(c.text)) << r.error().text;
  }
  // Any other payload goes back to the caller, whatever its request id.
  daemon->script(DaemonSocket::Admin, "", reply::Admin{p::response::Pong{}, 99});
  // This request goes out under id 2 and the reply carries 99, so a client that compared ids would
  // fail here.
  auto pong = send_admin_request(admin, p::request::ListInstalledApps{});
  ASSERT_TRUE(pong) << pong.error().text;
  EXPECT_TRUE(pong->holds_alternative<p::response::Pong>());
}

TEST_F(DaemonFixture, BootstrapRepliesOfAnotherKind) {
  // First wrong kind: the envelope is a bootstrap response, but its payload does not answer the
  // discovery request.
  daemon->script(DaemonSocket::Bootstrap, "", reply::Bootstrap{p::bootstrap_response::Pong{}});
  auto endpoint = discover_admin_endpoint(bootstrap);
  ASSERT_FALSE(endpoint);
  EXPECT_EQ(endpoint.error().kind, ErrorKind::InvalidData);
  EXPECT_EQ(endpoint.error().text, "unexpected bootstrap payload: Pong");

  // Second wrong kind: the envelope itself belongs to the admin protocol. No id is given, and the
  // text expected below shows the request's own id, 1, in its place.
  daemon->script(DaemonSocket::Bootstrap, "", reply::Admin{p::response::Ack{}, std::nullopt});
  auto probe = send_bootstrap_request(bootstrap, p::bootstrap_request::Ping{});
  ASSERT_FALSE(probe);
  EXPECT_EQ(probe.error().text, "unexpected bootstrap response: AdminResponse(AdminResponse { request_id: 1, payload: Ack })");

  // Nothing is scripted for this request and the regular answer comes back, so a scripted reply
  // serves one request only.
  auto status = send_bootstrap_request(bootstrap, p::bootstrap_request::GetStatusSummary{});
  ASSERT_TRUE(status);
  EXPECT_TRUE(std::holds_alternative<p::bootstrap_response::StatusSummary>(*status));
}

TEST_F(DaemonFixture, ShellEventSubscription) {
  auto fd = open_shell_event_subscription(admin);
  ASSERT_TRUE(fd) << fd.error().text;
  // The push below counts the subscribers it reached, so it must not run before the daemon has
  // registered this one.
  ASSERT_TRUE(daemon->wait_for_subscribers(1));
  // The id is 3 although this is the first request the daemon gets, so it is no running count of
  // requests.
  EXPECT_EQ(daemon->requests().back().body, R"({"AdminRequest":{"request_id":3,"payload":"SubscribeShellEvents"}})");
  EXPECT_EQ(daemon->push(p::notification::RaiseLauncher{}), 1u);
  // The subscribe answer must already have been consumed by the opening call, or this read would
  // return it instead of the notification.
  auto pushed = read_frame(fd->get());
  ASSERT_TRUE(pushed) << pushed.error().text;
  auto* notification = std::get_if<p::message::AdminNotification>(&*pushed);
  ASSERT_NE(notification, nullptr);
  EXPECT_TRUE(notification->value.payload.holds_alternative<p::notification::RaiseLauncher>());

  // A daemon error passes through in its own words, while a different payload, scripted next, is
  // reported as unexpected.
  daemon->script(DaemonSocket::Admin, "SubscribeShellEvents", reply::Admin{p::response::Error{"busy"}, std::nullopt});
  auto refused = open_shell_event_subscription(admin);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "busy");
  daemon->script(DaemonSocket::Admin, "SubscribeShellEvents", reply::Admin{p::response::Pong{}, std::nullopt});
  auto odd = open_shell_event_subscription(admin);
  ASSERT_FALSE(odd);
  EXPECT_EQ(odd.error().text, "unexpected subscribe response: Pong");
  EXPECT_EQ(daemon->push(p::notification::RaiseLauncher{}), 1u);  // only the first one stayed open
}

// One exchange serves every program: only its rules' words and bound differ.
TEST_F(DaemonFixture, ExpectReplyWordsFailuresByTheRules) {
  // The 7 turns up as the request id below. With no time bound and no wording functions, errors
  // reach the caller unchanged.
  const ExchangeRules plain{7, std::nullopt, nullptr, nullptr};
  const ExchangeRules worded{7, std::chrono::milliseconds(50),
                             [](std::string_view socket, Error e) { return e.with_context(fmt::format("at {}", socket)); },
                             [](std::string_view, std::chrono::milliseconds t) {
                               return Error(ErrorKind::TimedOut, fmt::format("late after {} ms", t.count()));
                             }};
  // Called for a well-formed reply whose payload is neither the wanted type nor an error.
  auto other = [](const p::AdminResponsePayload& payload) {
    return Error(ErrorKind::InvalidData, "other: " + p::to_text_form(payload));
  };

  auto apps = expect_reply<p::response::InstalledApps>(admin, p::request::ListInstalledApps{}, plain, other);
  ASSERT_TRUE(apps) << apps.error().text;
  EXPECT_EQ(apps->value.size(), 2u);
  EXPECT_EQ(daemon->requests().back().body, R"({"AdminRequest":{"request_id":7,"payload":"ListInstalledApps"}})");

  // Asks for an Ack while the daemon sends the app list, which leads into other.
  auto ack = expect_reply<p::response::Ack>(admin, p::request::ListInstalledApps{}, plain, other);
  ASSERT_FALSE(ack);
  EXPECT_TRUE(ack.error().text.starts_with("other: InstalledApps(")) << ack.error().text;

  daemon->script(DaemonSocket::Admin, "", reply::Admin{p::response::Error{"refused"}, std::nullopt});
  auto refused = expect_reply<p::response::Ack>(admin, p::request::Shutdown{}, worded, other);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error().text, "refused");  // the daemon's words, never the caller's

  // The daemon stays silent, so only the 50 ms bound in worded ends the call, and its second
  // function writes the text.
  daemon->script(DaemonSocket::Admin, "", reply::Silence{});
  auto late = expect_reply<p::response::Ack>(admin, p::request::Shutdown{}, worded, other);
  ASSERT_FALSE(late);
  EXPECT_EQ(late.error().kind, ErrorKind::TimedOut);
  EXPECT_EQ(late.error().text, "late after 50 ms");

  // The same missing socket is tried under both rule sets: plain keeps the bare system error,
  // worded puts the path before it.
  const std::string missing = dir / "missing.sock";
  auto unworded = expect_reply<p::response::Ack>(missing, p::request::Shutdown{}, plain, other);
  ASSERT_FALSE(unworded);
  EXPECT_EQ(unworded.error().text, "No such file or directory (os error 2)");
  auto named = expect_reply<p::response::Ack>(missing, p::request::Shutdown{}, worded, other);
  ASSERT_FALSE(named);
  EXPECT_EQ(named.error().text, "at " + missing + ": No such file or directory (os error 2)");
}

// The directory is fresh and no daemon runs, so the connect fails with ENOENT. The added socket
// name must not hide the error's kind, because is_daemon_unreachable_error still has to recognise
// it; PermissionDenied, the kind a failed peer check gives, does not count as unreachable.
TEST(DaemonClient, ConnectFailureNamesTheSocket) {
  testing::TempDir dir;
  std::string path = dir / "launcher-bootstrap.sock";
  auto r = send_bootstrap_request(path, p::bootstrap_request::Ping{});
  ASSERT_FALSE(r);
  EXPECT_EQ(r.error().text, "launcher daemon socket " + path + ": No such file or directory (os error 2)");
  EXPECT_TRUE(is_daemon_unreachable_error(r.error()));
  EXPECT_FALSE(is_daemon_unreachable_error(Error(ErrorKind::PermissionDenied, "x")));
}

}  // namespace
}  // namespace korvo::transport
