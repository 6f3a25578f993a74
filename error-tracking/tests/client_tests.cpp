#include <dirent.h>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <thread>

#include "collector.hpp"
#include "korvo/error_tracking/client.hpp"
#include "korvo/error_tracking/error_tracking.hpp"
#include "korvo/error_tracking/scrub.hpp"
#include "korvo/testing/case_time.hpp"

namespace korvo::error_tracking {
namespace {

using namespace std::chrono_literals;
using test::Collector;

ClientOptions options_for(std::string_view dsn) {
  ClientOptions options;
  options.dsn = *parse_dsn(dsn);
  options.release = "r1";
  options.environment = "e1";
  return options;
}

int thread_count() {
  int count = 0;
  if (DIR* tasks = opendir("/proc/self/task")) {
    while (dirent* entry = readdir(tasks)) count += entry->d_name[0] != '.';
    closedir(tasks);
  }
  return count;
}

TEST(ErrorTracking, ReportArrivesTaggedAndScrubbed) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  Collector collector(Collector::Mode::Answer);
  std::string dsn = collector.dsn();
  setenv(dsn_environment_variable, dsn.c_str(), 1);
  setenv("HOME", "/home/ann", 1);
  setenv("KORVO_REMOTE_PROFILE", "handheld", 1);
  setenv("KORVO_RUNTIME_SESSION_ID", " s-1 ", 1);
  setenv("KORVO_PACKAGE_NAME", "", 1);
  setenv("KORVO_APP_PROCESS_NAME", "com.example:\xFF", 1);  // not text: no tag
  setenv("KORVO_CAPSULE_PRODUCT_ID", "/home/ann", 1);       // tags are not scrubbed

  std::optional<ErrorTrackingGuard> guard = init_error_tracking("launcher-cli");
  ASSERT_TRUE(guard);
  report_error_to_tracking(fmt::format("cannot read /home/ann/apps.json via {}", dsn));
  report_error_to_tracking(Error("Authorization header refused"));

  std::vector<Collector::Request> requests = collector.wait_for(2);
  ASSERT_EQ(requests.size(), 2u);
  const Collector::Request& first = requests[0];
  EXPECT_EQ(first.method, "POST");
  EXPECT_EQ(first.target, "/api/42/events/");
  EXPECT_NE(first.head.find("\r\nX-Korvo-Key: 0123456789abcdefABCDEF01\r\n"), std::string::npos);
  EXPECT_NE(first.head.find("\r\nContent-Type: application/json\r\n"), std::string::npos);
  for (std::string_view part : {
           R"("level":"error")",
           R"("message":"cannot read $HOME/apps.json via [redacted dsn]")",
           R"("release":"2026.10.01.2")",
           R"("environment":"desktop-flatpak-x86_64")",
           R"("tags":{"component":"launcher-cli","platform":"desktop","architecture":"x86_64",)"
           R"("deployment_profile":"handheld","session_id":" s-1 ","capsule_product_id":"/home/ann"})",
           R"("extra":{})",
       }) {
    EXPECT_NE(first.body.find(part), std::string::npos) << part << "\nin " << first.body;
  }
  EXPECT_EQ(first.body.find("server_name"), std::string::npos);
  EXPECT_EQ(first.body.find("/home/ann/apps.json"), std::string::npos);
  EXPECT_NE(requests[1].body.find(R"("message":"[redacted sensitive message]")"), std::string::npos);
}

TEST(ErrorTracking, BlankOrInvalidEndpointStartsNothing) {
  KORVO_SKIP_WITHOUT_ENDPOINT_FROM_ENVIRONMENT();
  for (const char* setting : {"", " \t\n", "not an endpoint"}) {
    setenv(dsn_environment_variable, setting, 1);
    int threads = thread_count();
    EXPECT_FALSE(init_error_tracking("launcher-cli")) << setting;
    EXPECT_EQ(thread_count(), threads) << setting;
    report_error_to_tracking("nothing to send");
    flush_error_tracking();
  }
}

TEST(Client, HungCollectorNeverHoldsFlushOrClosePastTheirBounds) {
  Collector collector(Collector::Mode::NeverAnswer);
  ClientOptions options = options_for(collector.dsn());
  options.delivery_timeout = 60s;  // only close() can end this delivery
  auto client = Client::start(std::move(options));
  ASSERT_TRUE(client);
  (*client)->capture_message("one", Level::Error);
  ASSERT_EQ(collector.wait_for(1).size(), 1u);

  auto started = std::chrono::steady_clock::now();
  EXPECT_FALSE((*client)->flush(100ms));
  (*client)->close(100ms);
  EXPECT_LT(std::chrono::steady_clock::now() - started, 5s);
  (*client)->capture_message("after close", Level::Error);  // dropped, not queued
  EXPECT_EQ(collector.after_quiet(100ms).size(), 1u);
}

TEST(Client, FailedDeliveriesAreGivenUpNotRetried) {
  // A refusing endpoint and one that accepts but never answers both end the attempt.
  test::RefusingPort refusing;
  Collector hung(Collector::Mode::NeverAnswer);
  for (std::string dsn : {refusing.dsn(), hung.dsn()}) {
    ClientOptions options = options_for(dsn);
    options.delivery_timeout = 200ms;
    auto client = Client::start(std::move(options));
    ASSERT_TRUE(client);
    (*client)->capture_message("a", Level::Error);
    (*client)->capture_message("b", Level::Error);
    EXPECT_TRUE((*client)->flush(korvo::testing::wait_bound(30s))) << dsn;
  }
  EXPECT_EQ(hung.wait_for(2).size(), 2u);
}

TEST(Client, FullQueueDropsWithoutBlocking) {
  Collector collector(Collector::Mode::NeverAnswer);
  ClientOptions options = options_for(collector.dsn());
  options.queue_capacity = 2;
  options.delivery_timeout = 60s;
  auto client = Client::start(std::move(options));
  ASSERT_TRUE(client);
  for (int i = 0; i < 6; ++i) (*client)->capture_message("e", Level::Error);
  // At most one in flight and two queued.
  EXPECT_GE((*client)->dropped(), 3u);
  (*client)->close(0ms);
}

TEST(Client, EventsCarryScopeAndLastBreadcrumbsThroughTheFilter) {
  Collector collector(Collector::Mode::Answer);
  ClientOptions options = options_for(collector.dsn());
  options.max_breadcrumbs = 2;
  options.before_send = [](Event event) { return scrub_event_with(std::move(event), "/h", ""); };
  auto client = Client::start(std::move(options));
  ASSERT_TRUE(client);
  (*client)->set_tag("component", "x");
  (*client)->set_tag("component", "remote-runner");
  for (std::string_view message : {"a", "b /h/c", "d"}) {
    Breadcrumb crumb;
    crumb.message = std::string(message);
    crumb.data = {{"k", "v"}};
    (*client)->add_breadcrumb(std::move(crumb));
  }
  (*client)->capture_message("boom in /h", Level::Fatal);
  ASSERT_TRUE((*client)->flush(korvo::testing::wait_bound(10s)));
  std::vector<Collector::Request> requests = collector.wait_for(1);
  ASSERT_EQ(requests.size(), 1u);
  const std::string& body = requests[0].body;
  EXPECT_NE(body.find(R"("level":"fatal")"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("message":"boom in $HOME")"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("release":"r1","environment":"e1")"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("tags":{"component":"remote-runner"})"), std::string::npos) << body;
  EXPECT_EQ(body.find(R"("message":"a")"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("message":"b $HOME/c","data":{}})"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("message":"d","data":{}})"), std::string::npos) << body;
  EXPECT_NE(body.find(R"("contexts":{"os":{"name":"Linux")"), std::string::npos) << body;
}

}  // namespace
}  // namespace korvo::error_tracking
