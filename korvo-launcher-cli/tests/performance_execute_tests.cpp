/*
 * Runs the performance commands against scripted daemon answers and checks three things: what they
 * print, which requests they sent and what an export leaves on disk. A test queues answers by
 * request name, performs a command, then reads the captured output and the recorded requests.
 * Answers are used up in the order queued, and the requests add up over a whole test, so later
 * checks index past earlier ones or compare counts. Expected text often comes from the same
 * formatter the command uses; such checks cover the wiring, while the literal strings fix the
 * format.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

#include "family_fixture.hpp"
#include "korvo/protocol/json_value.hpp"
#include "korvo/support/file.hpp"
#include "performance/execute.hpp"
#include "performance_format.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace request = protocol::request;
namespace response = protocol::response;
namespace cmd = performance;
namespace fs = korvo::testing::fs;

// Start time and peak memory are multiples of the id, so two sessions differ by known amounts: ids
// 3 and 4 are 4096 KiB apart. The frame rate is in thousandths, 59940 being 59.94, and nullopt
// stands for none measured.
p::PerformanceSessionRecord session(std::uint64_t id, std::optional<std::uint64_t> fps) {
  p::PerformanceSessionRecord r;
  r.performance_session_id = id;
  r.display_session_id = "display-1";
  r.package_name = "com.example.game";
  r.started_unix_ms = 1000 * id;
  r.summary.average_fps_milli = fps;
  r.summary.peak_rss_kib = 4096 * id;
  return r;
}

// Passes a command to the executor with the fixture's endpoint, inside run, which hands back both
// the error and the output.
struct Performance : testing::FamilyTest {
  testing::Outcome perform(PerformanceCommand command) {
    return run([&] { return execute_performance_command(command, endpoint); });
  }
};

TEST_F(Performance, Status) {
  p::PerformanceStatus status{true, 1 << 20, 4096, true, 2, std::nullopt, 0};
  // Queued for two requests, the text form and the JSON form below.
  answer("GetPerformanceStatus", response::PerformanceStatus{{status}}, 2);
  auto text = perform(cmd::Status{false});
  EXPECT_EQ(text.error(), "");
  // The text puts used bytes before the maximum, 4096 of 1 << 20 = 1048576, and shows the absent
  // detailed session as a dash where the JSON has null.
  EXPECT_EQ(text.out,
            "enabled=true\nactive_sessions=2\ndatabase_bytes=4096/1048576\npersistence_suspended=true\n"
            "detailed_session=-\ndropped_observations=0\n");
  auto json = perform(cmd::Status{true});
  EXPECT_EQ(json.out,
            "{\n  \"enabled\": true,\n  \"max_database_bytes\": 1048576,\n  \"used_database_bytes\": 4096,\n"
            "  \"persistence_suspended\": true,\n  \"active_sessions\": 2,\n  \"detailed_display_session_id\": null,\n"
            "  \"dropped_observations\": 0\n}\n");
  // An answer of the wrong kind is an error that names it, not an empty status.
  answer("GetPerformanceStatus", response::Ack{});
  EXPECT_EQ(perform(cmd::Status{false}).error(), "unexpected admin payload: Ack");
}

TEST_F(Performance, ListSendsTheFiltersAndPrintsOneLinePerSession) {
  answer("ListPerformanceSessions", response::PerformanceSessions{{{session(3, 59940), session(4, std::nullopt)}}});
  // The command reads the clock itself, so its cutoff can only be bracketed: with 0 days back it
  // must lie between the times taken just before and just after.
  auto before = since_unix_ms(std::chrono::system_clock::now(), 0);
  auto out = perform(cmd::List{0, "com.example.game", 10, false});
  auto after = since_unix_ms(std::chrono::system_clock::now(), 0);
  EXPECT_EQ(out.out, format_performance_session_line(session(3, 59940)) + "\n" +
                         format_performance_session_line(session(4, std::nullopt)) + "\n");
  auto lists = sent<request::ListPerformanceSessions>();
  ASSERT_EQ(lists.size(), 1u);
  EXPECT_EQ(lists[0].package_name, "com.example.game");
  EXPECT_EQ(lists[0].limit, 10u);
  ASSERT_TRUE(lists[0].since_unix_ms);
  EXPECT_GE(*lists[0].since_unix_ms, before);
  EXPECT_LE(*lists[0].since_unix_ms, after);

  // No sessions print as nothing in text, but as an empty array in JSON, so that the output still
  // parses.
  answer("ListPerformanceSessions", response::PerformanceSessions{});
  EXPECT_EQ(perform(cmd::List{}).out, "");
  // Index 1 because the first list request of this test is still recorded. A default List asks for
  // 50 sessions with no filter.
  EXPECT_EQ(sent<request::ListPerformanceSessions>()[1], (request::ListPerformanceSessions{std::nullopt, std::nullopt, 50}));
  answer("ListPerformanceSessions", response::PerformanceSessions{});
  EXPECT_EQ(perform(cmd::List{std::nullopt, std::nullopt, 50, true}).out, "[]\n");

  auto epoch = std::chrono::system_clock::time_point{};
  // Day 3 less one day is day 2, or 172800000 ms after the epoch.
  EXPECT_EQ(since_unix_ms(epoch + std::chrono::days(3), 1), 2 * 86'400'000u);
  // The result is unsigned, so going back past the epoch stops at 0 instead of wrapping to a huge
  // time. The next two lines hold the same for a day count whose milliseconds would overflow 64
  // bits and for a clock set before 1970.
  EXPECT_EQ(since_unix_ms(epoch + std::chrono::days(3), 4), 0u);
  EXPECT_EQ(since_unix_ms(epoch + std::chrono::days(3), ~std::uint64_t{0}), 0u);
  EXPECT_EQ(since_unix_ms(epoch - std::chrono::days(1), 0), 0u);
}

TEST_F(Performance, ShowAndLookupFailures) {
  answer("GetPerformanceSession", response::PerformanceSession{{session(7, 60000)}});
  auto shown = perform(cmd::Show{7, false});
  EXPECT_EQ(shown.out, format_performance_show(session(7, 60000)));
  EXPECT_EQ(sent<request::GetPerformanceSession>()[0].performance_session_id, 7u);

  answer("GetPerformanceSession", response::PerformanceSession{{session(7, 60000)}});
  EXPECT_EQ(perform(cmd::Show{7, true}).out, p::to_json_indented(session(7, 60000)) + "\n");

  // An answer without a record means that the daemon does not know the session; the message takes
  // the id from the command, as the answer has none.
  answer("GetPerformanceSession", response::PerformanceSession{});
  auto missing = perform(cmd::Show{9, false});
  EXPECT_EQ(missing.error(), "performance session not found: 9");
  EXPECT_EQ(missing.out, "");
  // The daemon's own error text comes through unchanged.
  answer("GetPerformanceSession", response::Error{"capture is off"});
  EXPECT_EQ(perform(cmd::Show{9, false}).error(), "capture is off");
}

// The first key of an indented document that does not follow its object's previous key in
// ascending byte order.
std::optional<std::string> first_unsorted_key(const std::string& json) {
  // Holds the last key seen at each depth, indexed by indentation at two spaces a level. Every
  // line must have a character other than a space, or the substr below throws.
  std::vector<std::string> last_key{""};
  std::size_t at = 0;
  while (at < json.size()) {
    std::size_t end = json.find('\n', at);
    std::string_view line(json.data() + at, (end == std::string::npos ? json.size() : end) - at);
    at = end == std::string::npos ? json.size() : end + 1;
    std::size_t indent = line.find_first_not_of(' ');
    std::string_view body = line.substr(indent);
    std::size_t depth = indent / 2;
    if (body.starts_with('"')) {
      std::string key(body.substr(1, body.find('"', 1) - 1));
      // Shrinking drops the keys of deeper objects that have ended, while this depth keeps its own
      // last key.
      last_key.resize(depth + 1);
      // Strictly ascending, so a repeated key is reported as well.
      if (!(last_key[depth] < key)) return key;
      last_key[depth] = key;
    }
    // A new object starts from the empty string, which sorts before any real key; without this, a
    // second object at the same depth would be compared with the last key of the first.
    if (body.ends_with('{')) last_key.resize(depth + 2), last_key[depth + 1] = "";
  }
  return std::nullopt;
}

TEST_F(Performance, CompareTextAndSortedJson) {
  auto baseline = session(3, std::nullopt);
  auto candidate = session(4, 58000);
  // The order matters: the baseline is asked for first, and swapped answers would turn the
  // difference round.
  answer("GetPerformanceSession", response::PerformanceSession{{baseline}});
  answer("GetPerformanceSession", response::PerformanceSession{{candidate}});
  auto text = perform(cmd::Compare{3, 4, false});
  EXPECT_EQ(text.out, format_performance_compare(baseline, candidate));
  // A difference needs both sides. The baseline has no frame rate, so fps is None although the
  // candidate has 58000; memory is 4 * 4096 - 3 * 4096 = 4096.
  EXPECT_NE(text.out.find("delta: fps_milli=None low_1pct_milli=None p95_us=None cpu_milli_percent=None rss_kib=Some(4096)\n"),
            std::string::npos)
      << text.out;

  answer("GetPerformanceSession", response::PerformanceSession{{baseline}});
  answer("GetPerformanceSession", response::PerformanceSession{{candidate}});
  auto json = perform(cmd::Compare{3, 4, true});
  EXPECT_EQ(json.out, p::to_json_indented(performance_compare_to_json_value(baseline, candidate)) + "\n");
  EXPECT_EQ(first_unsorted_key(json.out), std::nullopt);
  EXPECT_EQ(first_unsorted_key(p::to_json_indented(baseline)), "display_session_id");  // the check sees order
  // Written out by hand, so that a change in the shared JSON builder shows here even though the
  // comparison with its own output above would still pass.
  EXPECT_NE(json.out.find("\"delta\": {\n    \"average_cpu_milli_percent\": null,\n    \"average_fps_milli\": null,\n"),
            std::string::npos);
  EXPECT_NE(json.out.find("    \"peak_rss_kib\": 4096\n  }\n}\n"), std::string::npos);

  // A baseline that is not found stops before the candidate is asked for.
  auto before = sent<request::GetPerformanceSession>().size();
  answer("GetPerformanceSession", response::PerformanceSession{});
  EXPECT_EQ(perform(cmd::Compare{5, 6, false}).error(), "performance session not found: 5");
  // One more request, not two: the candidate was not asked for.
  EXPECT_EQ(sent<request::GetPerformanceSession>().size(), before + 1);
}

// A page of session 5's samples: `frames` frame buckets and one device sample.
p::PerformanceSamplePage page(std::optional<std::uint64_t> next, std::size_t frames) {
  p::PerformanceSamplePage out;
  out.performance_session_id = 5;
  // The offset the next request should use; nullopt marks the last page.
  out.next_offset = next;
  out.frame_buckets.resize(frames);
  for (std::size_t i = 0; i < frames; ++i) out.frame_buckets[i].bucket_index = i;
  out.device_samples.resize(1);
  return out;
}

TEST_F(Performance, ExportPagesThroughTheSamples) {
  auto record = session(5, 60000);
  // An export asks for the session record once, then for pages until one names no next offset.
  answer("GetPerformanceSession", response::PerformanceSession{{record}});
  answer("GetPerformanceSamples", response::PerformanceSamples{{page(600, 600)}});
  answer("GetPerformanceSamples", response::PerformanceSamples{{page(1200, 600)}});
  answer("GetPerformanceSamples", response::PerformanceSamples{{page(std::nullopt, 300)}});
  const std::string path = dir / "export.json";
  auto out = perform(cmd::Export{5, path});
  EXPECT_EQ(out.error(), "");
  EXPECT_EQ(out.out, "exported performance session 5 to " + path + "\n");
  auto pages = sent<request::GetPerformanceSamples>();
  ASSERT_EQ(pages.size(), 3u);
  // The offset of each request is the next_offset of the page before it, starting at 0, and the
  // page size asked for stays 600.
  EXPECT_EQ(pages[0], (request::GetPerformanceSamples{5, 0, 600}));
  EXPECT_EQ(pages[1], (request::GetPerformanceSamples{5, 600, 600}));
  EXPECT_EQ(pages[2], (request::GetPerformanceSamples{5, 1200, 600}));

  p::PerformanceExportDocument expected;
  expected.session = record;
  // The document joins the pages in the order they came: 600 + 600 + 300 = 1500 frame buckets and
  // one device sample from each page.
  for (auto& part : {page(600, 600), page(1200, 600), page(std::nullopt, 300)}) {
    expected.frame_buckets.insert(expected.frame_buckets.end(), part.frame_buckets.begin(), part.frame_buckets.end());
    expected.device_samples.insert(expected.device_samples.end(), part.device_samples.begin(), part.device_samples.end());
  }
  auto written = read_file(path);
  ASSERT_TRUE(written);
  // The file has no newline at its end, unlike the JSON printed by show, list and compare.
  EXPECT_EQ(*written, p::to_json_indented(expected));
  EXPECT_TRUE(written->starts_with("{\n  \"schema_version\": 1,\n  \"session\": {"));
  EXPECT_EQ(expected.frame_buckets.size(), 1500u);

  // A failed page writes nothing; a path that cannot be written is named.
  const std::string second = dir / "second.json";
  answer("GetPerformanceSession", response::PerformanceSession{{record}});
  // Names a next offset, so a second request follows and meets the error. The offset is taken from
  // the page, not counted from its one bucket.
  answer("GetPerformanceSamples", response::PerformanceSamples{{page(600, 1)}});
  answer("GetPerformanceSamples", response::Error{"store closed"});
  auto failed = perform(cmd::Export{5, second});
  EXPECT_EQ(failed.error(), "store closed");
  EXPECT_EQ(failed.out, "");
  EXPECT_FALSE(read_file(second));

  answer("GetPerformanceSession", response::PerformanceSession{{record}});
  answer("GetPerformanceSamples", response::PerformanceSamples{{page(std::nullopt, 1)}});
  // A directory as the output path fails only at the write, after all pages have come in.
  EXPECT_EQ(perform(cmd::Export{5, dir.str()}).error(), "write " + dir.str() + ": Is a directory (os error 21)");
}

// The pages are the daemon's to end, but a page whose next offset is not past its own, or pages
// that come to more than an export may hold, end the export at once with nothing written.
TEST_F(Performance, ExportEndsWherePagesStopMovingOnOrOutgrowTheBound) {
  const std::string path = dir / "export.json";
  // Queues a session and the given pages, then exports under the given byte limit. It also checks
  // that exactly as many pages were asked for as were queued, which shows where the export
  // stopped.
  const auto exported = [&](const std::vector<p::PerformanceSamplePage>& pages, std::size_t limit) {
    answer("GetPerformanceSession", response::PerformanceSession{{session(5, 60000)}});
    for (const auto& part : pages) answer("GetPerformanceSamples", response::PerformanceSamples{{part}});
    const auto before = sent<request::GetPerformanceSamples>().size();
    auto out = run([&] { return run_performance_export(cmd::Export{5, path}, endpoint, limit); });
    EXPECT_EQ(sent<request::GetPerformanceSamples>().size() - before, pages.size());
    return out;
  };
  // Completed once for each case with the page's own offset and the one it names; fmt::runtime is
  // needed because the format is not a compile-time constant.
  const std::string stuck = "performance session 5: the daemon's page at offset {} names {} as the next, which does "
                            "not move forward; nothing was written";
  struct Case {
    std::vector<p::PerformanceSamplePage> pages;
    std::string error;
  } cases[] = {
      {{page(0, 1)}, fmt::format(fmt::runtime(stuck), 0, 0)},
      {{page(600, 600), page(600, 600)}, fmt::format(fmt::runtime(stuck), 600, 600)},
      {{page(600, 600), page(300, 1)}, fmt::format(fmt::runtime(stuck), 600, 300)},
  };
  // The three ways not to advance: the first page naming its own offset 0, a later page naming its
  // own 600, and one pointing back from 600 to 300.
  for (const Case& c : cases) {
    auto out = exported(c.pages, export_document_limit);
    EXPECT_EQ(out.error(), c.error);
    EXPECT_EQ(out.out, "");
    EXPECT_FALSE(fs::exists(path));
  }

  // Empty pages that only move the offset on count as well.
  const std::vector<p::PerformanceSamplePage> pages = {page(1, 0), page(2, 0), page(3, 0), page(std::nullopt, 2)};
  // The limit counts the compact JSON of each page, empty ones included. One byte under the total
  // is passed only by the fourth page, so all four are requested in both runs.
  std::size_t size = 0;
  for (const auto& part : pages) size += p::to_json(part).size();
  auto over = exported(pages, size - 1);
  EXPECT_EQ(over.error(), fmt::format("performance session 5: the daemon's pages come to more than {} bytes, more "
                                      "than an export may hold; nothing was written",
                                      size - 1));
  EXPECT_EQ(over.out, "");
  EXPECT_FALSE(fs::exists(path));
  // A total equal to the limit is still accepted.
  auto within = exported(pages, size);
  EXPECT_EQ(within.error(), "");
  EXPECT_TRUE(fs::is_regular_file(path));
}

TEST_F(Performance, DetailSwitch) {
  answer("SetPerformanceDetailed", response::Ack{}, 2);
  EXPECT_EQ(perform(cmd::Detail{"display-1", true}).out, "detailed collection started for display-1\n");
  EXPECT_EQ(perform(cmd::Detail{"display-1", false}).out, "detailed collection stopped for display-1\n");
  EXPECT_EQ(sent<request::SetPerformanceDetailed>(),
            (std::vector<request::SetPerformanceDetailed>{{"display-1", true}, {"display-1", false}}));
  // This payload prints its contents after its name, so only the start of the message is compared.
  answer("SetPerformanceDetailed", response::PerformanceStatus{});
  EXPECT_TRUE(perform(cmd::Detail{"d", true}).error().starts_with("unexpected admin payload: PerformanceStatus("));
}

TEST_F(Performance, LivePollsUntilStopped) {
  p::PerformanceLiveSnapshot snapshot;
  snapshot.session = session(1, 60000);
  answer("GetPerformanceLive", response::PerformanceLive{{snapshot}}, 3);
  std::atomic<bool> stop{false};
  int pauses = 0;
  // The pause hook stands in for the wait between polls and sets stop at its third call. Three
  // polls and three lines follow, so the loop pauses after a poll and looks at stop before the
  // next one.
  LiveLoop loop{&stop, [&] {
                  if (++pauses == 3) stop = true;
                }};
  auto out = run([&] { return run_performance_live(cmd::Live{"display-1", false}, endpoint, loop); });
  EXPECT_EQ(out.error(), "");
  // The formatted line brings its own newline, so the lines are joined with nothing between them.
  std::string line = format_performance_live_line(snapshot);
  EXPECT_EQ(out.out, line + line + line);
  EXPECT_EQ(sent<request::GetPerformanceLive>().size(), 3u);

  // A display session without capture fails at its first poll, after what was printed.
  stop = false;
  pauses = 0;
  answer("GetPerformanceLive", response::PerformanceLive{{snapshot}});
  answer("GetPerformanceLive", response::PerformanceLive{});
  auto ended = run([&] { return run_performance_live(cmd::Live{"display-1", true}, endpoint, loop); });
  EXPECT_EQ(ended.error(), "no running performance session: display-1");
  // The snapshot printed before the failure stays in the output. There was one pause at most, so
  // it was the error and not stop that ended the loop.
  EXPECT_EQ(ended.out, p::to_json_indented(snapshot) + "\n");
}

}  // namespace
}  // namespace korvo::cli
