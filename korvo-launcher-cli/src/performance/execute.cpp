/*
 * Carries out a parsed performance command: std::visit picks the run overload for the variant's
 * alternative, which asks the daemon and prints the answer as text or indented JSON. The first
 * failed request ends the command, and its error is returned to the caller. Live repeats its
 * request until a stop flag is set, a flag the interrupt handler shares with the loop. Export
 * collects every page in memory first and writes the output only once the last page has arrived.
 */
#include "performance/execute.hpp"

#include <signal.h>

#include <fmt/format.h>

#include <cerrno>
#include <limits>

#include "execute/execute.hpp"  // the whole command
#include "korvo/performance_model/statistics.hpp"
#include "korvo/protocol/performance_values.hpp"
#include "korvo/support/file.hpp"
#include "korvo/support/termination.hpp"
#include "korvo/support/wait_clock.hpp"
#include "performance_format.hpp"
#include "stdout_writer.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace request = protocol::request;
namespace response = protocol::response;
namespace cmd = performance;
using performance_model::saturating_mul;

// The line feed is added here so that the snapshots live prints one after another each start on a
// line of their own.
template <class T>
void print_json(const T& value) {
  write_stdout_lines(p::to_json_indented(value) + "\n");
}

// Separates two failures: the request going wrong, and the daemon answering that it has no such
// session. The answer is an optional inside a Result, hence the two checks and the double
// dereference. A caller that gets a value has a real record.
Result<p::PerformanceSessionRecord> lookup_session(const DaemonEndpoint& daemon, std::uint64_t id) {
  auto session = request_value<response::PerformanceSession>(daemon, request::GetPerformanceSession{id});
  if (!session) return std::unexpected(std::move(session.error()));
  if (!*session) return fail(fmt::format("performance session not found: {}", id));
  return std::move(**session);
}

Status run(const cmd::Status& command, const DaemonEndpoint& daemon) {
  auto status = request_value<response::PerformanceStatus>(daemon, request::GetPerformanceStatus{});
  if (!status) return std::unexpected(std::move(status.error()));
  if (command.json) print_json(*status);
  else write_stdout_lines(format_performance_status(*status));
  return {};
}

Status run(const cmd::List& command, const DaemonEndpoint& daemon) {
  request::ListPerformanceSessions list{command.package_name, std::nullopt, command.limit};
  // The days become an absolute time by this process's clock. Without --since-days the field stays
  // empty, which is different from a bound of 0.
  if (command.since_days) list.since_unix_ms = since_unix_ms(std::chrono::system_clock::now(), *command.since_days);
  auto sessions = request_value<response::PerformanceSessions>(daemon, std::move(list));
  if (!sessions) return std::unexpected(std::move(sessions.error()));
  if (command.json) {
    print_json(*sessions);
    return {};
  }
  // The session line comes without its line feed, so it is added here. An empty list prints
  // nothing in this form and is still a success.
  for (const auto& record : *sessions) write_stdout_lines(format_performance_session_line(record) + "\n");
  return {};
}

Status run(const cmd::Show& command, const DaemonEndpoint& daemon) {
  auto record = lookup_session(daemon, command.performance_session_id);
  if (!record) return std::unexpected(std::move(record.error()));
  if (command.json) print_json(*record);
  else write_stdout_lines(format_performance_show(*record));
  return {};
}

// Both records are fetched before anything is printed, so a candidate that is not found leaves no
// half report on stdout.
Status run(const cmd::Compare& command, const DaemonEndpoint& daemon) {
  auto baseline = lookup_session(daemon, command.baseline_id);
  if (!baseline) return std::unexpected(std::move(baseline.error()));
  auto candidate = lookup_session(daemon, command.candidate_id);
  if (!candidate) return std::unexpected(std::move(candidate.error()));
  if (command.json) print_json(performance_compare_to_json_value(*baseline, *candidate));
  else write_stdout_lines(format_performance_compare(*baseline, *candidate));
  return {};
}

// Moves the elements over, so the source keeps its length but its elements must not be read again.
// The export loop therefore measures a page before it appends from it.
template <class T>
void append(std::vector<T>& to, std::vector<T>& from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

Status run(const cmd::Export& command, const DaemonEndpoint& daemon) {
  return run_performance_export(command, daemon, export_document_limit);
}

Status run(const cmd::Detail& command, const DaemonEndpoint& daemon) {
  // The confirmation below is printed only after the daemon has acknowledged the change; a refusal
  // is returned as it came.
  if (auto ack = request_ack(daemon, request::SetPerformanceDetailed{command.display_session_id, command.enabled}); !ack) {
    return ack;
  }
  print("detailed collection {} for {}\n", command.enabled ? "started" : "stopped", shown(command.display_session_id));
  return {};
}

Status run(const cmd::Live& command, const DaemonEndpoint& daemon) {
  // The handler must be in place before the first poll. Until then an interrupt has its default
  // effect and kills the process, where afterwards it sets the flag and lets the loop return
  // normally.
  if (auto caught = catch_termination_signal(SIGINT); !caught) return std::unexpected(std::move(caught.error()));
  // The second between polls ends at once when the interrupt lands, whenever it does.
  return run_performance_live(command, daemon,
                              LiveLoop{&process_termination_request().flag(),
                                       [] { WaitClock::system().pause(std::chrono::seconds(1)); }});
}

}  // namespace

// With now at 1,000,000,000 ms, 2 days are 172,800,000 ms and give 827,200,000; 20 days are
// 1,728,000,000 ms, more than now, and give 0.
std::uint64_t since_unix_ms(std::chrono::system_clock::time_point now, std::uint64_t days) {
  auto since_epoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  // A clock set before 1970 gives a negative count, which the cast alone would turn into a huge
  // time, so it counts as 0.
  std::uint64_t now_ms = since_epoch < 0 ? 0 : static_cast<std::uint64_t>(since_epoch);
  // 86,400,000 is the milliseconds in a day. From 213,503,982,335 days on the product passes 64
  // bits; wrapping would make a short window out of a very long one, while saturating leads to 0
  // below.
  std::uint64_t window = saturating_mul(days, 86'400'000);
  return window > now_ms ? 0 : now_ms - window;
}

Status run_performance_live(const performance::Live& command, const DaemonEndpoint& daemon, const LiveLoop& loop) {
  // A flag that is already set on entry means no request at all and a successful return.
  while (!loop.stop->load()) {
    auto snapshot = request_value<response::PerformanceLive>(daemon, request::GetPerformanceLive{command.display_session_id});
    if (!snapshot) return std::unexpected(std::move(snapshot.error()));
    if (!snapshot->session) return fail(fmt::format("no running performance session: {}", command.display_session_id));
    if (command.json) print_json(*snapshot);
    else write_stdout_lines(format_performance_live_line(*snapshot));
    // Output to a pipe or file is held in a buffer, so without this a reader would get the polls
    // late and in bulk.
    flush_stdout();
    // The flag is read again because it may have been set during the request or the printing; the
    // loop then ends without starting another pause.
    if (!loop.stop->load()) loop.pause();
  }
  return {};
}

Status run_performance_export(const performance::Export& command, const DaemonEndpoint& daemon,
                              std::size_t document_limit) {
  const std::uint64_t id = command.performance_session_id;
  // Looked up first, so an unknown id fails before any page is asked for and before the output is
  // touched.
  auto record = lookup_session(daemon, id);
  if (!record) return std::unexpected(std::move(record.error()));
  p::PerformanceExportDocument document;
  document.session = std::move(*record);
  // The pages are the daemon's to end: a page naming an offset not past its own would be asked
  // for again and again, and pages without end would fill the memory, so either ends the export
  // before anything is written. A page counts by its whole size, so that empty pages which only
  // move the offset on come to the bound as well.
  std::size_t received = 0;
  std::uint64_t offset = 0;
  while (true) {
    auto page = request_value<response::PerformanceSamples>(
        daemon, request::GetPerformanceSamples{id, offset, cmd::max_page_size});
    if (!page) return std::unexpected(std::move(page.error()));
    // Measured before the appends below move the samples out of the page. A total of exactly the
    // limit is still accepted.
    received += p::to_json(*page).size();
    if (received > document_limit) {
      return fail(ErrorKind::InvalidData,
                  fmt::format("performance session {}: the daemon's pages come to more than {} bytes, more than an "
                              "export may hold; nothing was written",
                              id, document_limit));
    }
    append(document.frame_buckets, page->frame_buckets);
    append(document.process_samples, page->process_samples);
    append(document.device_samples, page->device_samples);
    // Tested after the appends, since the last page carries samples too. If the page asked for at
    // 600 names 1200, the loop goes on from there; if it names 600 or less, the export fails.
    if (!page->next_offset) break;
    if (*page->next_offset <= offset) {
      return fail(ErrorKind::InvalidData,
                  fmt::format("performance session {}: the daemon's page at offset {} names {} as the next, which "
                              "does not move forward; nothing was written",
                              id, offset, *page->next_offset));
    }
    offset = *page->next_offset;
  }
  if (auto written = write_output_file(command.output, p::to_json_indented(document)); !written) {
    end_if_stdout_reader_gone(command.output, written.error());
    return fail(fmt::format("write {}: {}", command.output, written.error().text));
  }
  print("exported performance session {} to {}\n", id, shown(command.output));
  return {};
}

// Every alternative of PerformanceCommand needs a run overload above; adding one without it does
// not compile.
Status execute_performance_command(const PerformanceCommand& command, const DaemonEndpoint& daemon) {
  return std::visit([&](const auto& chosen) { return run(chosen, daemon); }, command);
}

Status run_command(const command::Performance& performance, const DaemonEndpoint& daemon) {
  return execute_performance_command(performance.command, daemon);
}

}  // namespace korvo::cli
