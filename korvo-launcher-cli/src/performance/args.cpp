// The words after `performance`, matched exactly and one by one.

#include <fmt/format.h>

#include <limits>

#include "grammar.hpp"
#include "korvo/support/decimal.hpp"

namespace korvo::cli {
namespace {

using namespace performance;

// Reads one word and parses it at the full 64 bits, so a caller with a narrower range checks it
// afterwards and gives its own message, as parse_list does for --limit. The name only labels
// errors: the word abc for limit is reported as an invalid limit, followed by the decimal parser's
// own reason.
Parsed<std::uint64_t> require_u64(ArgCursor& args, std::string_view name) {
  auto text = args.require_value(name);
  if (!text) return std::unexpected(std::move(text.error()));
  auto value = parse_unsigned_decimal<std::uint64_t>(*text);
  if (!value) return parse_error(fmt::format("invalid {} `{}`: {}", name, *text, value.error()));
  return *value;
}

// Zero is refused here, before any request is made, so show, compare and export never get an id of
// 0 from this parser. An error from require_u64 passes through the last return unchanged, since
// the zero check looks only at a parsed value.
Parsed<std::uint64_t> require_session_id(ArgCursor& args, std::string_view name) {
  auto id = require_u64(args, name);
  if (id && *id == 0) return parse_error(fmt::format("{} must be non-zero", name));
  return id;
}

// The optional trailing --json, after the positional words only.
Parsed<bool> trailing_json(ArgCursor& args) {
  // Running out of words is a valid end: it means the flag was not given, so the answer is false
  // and not an error.
  auto word = args.next();
  if (!word) return false;
  if (*word != "--json") return parse_error(fmt::format("unexpected argument: {}", *word));
  if (auto end = args.expect_end(); !end) return std::unexpected(std::move(end.error()));
  return true;
}

// Options come in any order, and --json need not be last as it must be for the other subcommands.
// A repeated option overwrites the earlier value: --limit 10 --limit 20 gives 20. What is not
// named keeps the default from List, so the limit is 50 and there is no package or day filter.
Parsed<PerformanceCommand> parse_list(ArgCursor& args) {
  List list;
  while (auto word = args.next()) {
    if (*word == "--json") {
      list.json = true;
    } else if (*word == "--limit") {
      auto limit = require_u64(args, "limit");
      if (!limit) return std::unexpected(std::move(limit.error()));
      // Both checks must come before the cast below, which would turn 4294967297 into 1. That
      // number is reported as not fitting u32, while 0 and 601 get the range message.
      if (*limit > std::numeric_limits<std::uint32_t>::max()) return parse_error("limit does not fit u32");
      if (*limit < 1 || *limit > max_page_size) return parse_error(fmt::format("limit must be in 1..={}", max_page_size));
      list.limit = static_cast<std::uint32_t>(*limit);
    } else if (*word == "--package") {
      auto package = args.require_value("package_name");
      if (!package) return std::unexpected(std::move(package.error()));
      list.package_name = std::move(*package);
    } else if (*word == "--since-days") {
      auto days = require_u64(args, "since_days");
      if (!days) return std::unexpected(std::move(days.error()));
      // No upper bound is needed here: since_unix_ms saturates the product and returns 0 for a
      // window that reaches back past the epoch.
      list.since_days = *days;
    } else {
      return parse_error(fmt::format("performance list: unexpected argument: {}", *word));
    }
  }
  return list;
}

Parsed<PerformanceCommand> parse_export(ArgCursor& args) {
  Export out;
  auto id = require_session_id(args, "performance_session_id");
  if (!id) return std::unexpected(std::move(id.error()));
  out.performance_session_id = *id;
  // The flag itself is read as a required word, so leaving it out is an error too: export has no
  // default destination. The order is fixed as id, flag, path.
  auto flag = args.require_value("--output");
  if (!flag) return std::unexpected(std::move(flag.error()));
  if (*flag != "--output" && *flag != "-o") return parse_error(fmt::format("expected --output, got {}", *flag));
  auto output = args.require_value("output");
  if (!output) return std::unexpected(std::move(output.error()));
  out.output = std::move(*output);
  if (auto end = args.expect_end(); !end) return std::unexpected(std::move(end.error()));
  return out;
}

Parsed<PerformanceCommand> parse_detail(ArgCursor& args) {
  auto action = args.next();
  if (!action) return parse_error("missing detail action (start | stop)");
  // Checked before the display session is read, so an unknown action is reported even when the id
  // is absent as well.
  if (*action != "start" && *action != "stop") return parse_error(fmt::format("unknown detail action: {}", *action));
  auto display = args.require_value("display_session_id");
  if (!display) return std::unexpected(std::move(display.error()));
  if (auto end = args.expect_end(); !end) return std::unexpected(std::move(end.error()));
  // Only start and stop get this far, so one comparison settles both: stop gives false.
  return Detail{std::move(*display), *action == "start"};
}

}  // namespace

// The first word picks the branch, and that branch must use up all the words after it, or the
// parse fails. Parsing only fills a command value; nothing is sent to the daemon from here.
Parsed<PerformanceCommand> parse_performance_args(ArgCursor& args) {
  auto word = args.next();
  if (!word) return parse_error("missing performance subcommand (status | live | list | show | compare | export | detail)");
  const std::string& w = *word;
  if (w == "status") {
    auto json = trailing_json(args);
    if (!json) return std::unexpected(std::move(json.error()));
    return Status{*json};
  }
  if (w == "live") {
    auto display = args.require_value("display_session_id");
    if (!display) return std::unexpected(std::move(display.error()));
    auto json = trailing_json(args);
    if (!json) return std::unexpected(std::move(json.error()));
    return Live{std::move(*display), *json};
  }
  if (w == "list") return parse_list(args);
  if (w == "show") {
    auto id = require_session_id(args, "performance_session_id");
    if (!id) return std::unexpected(std::move(id.error()));
    auto json = trailing_json(args);
    if (!json) return std::unexpected(std::move(json.error()));
    return Show{*id, *json};
  }
  // The order of the ids matters, because the deltas are candidate minus baseline. Giving the same
  // id twice is not refused.
  if (w == "compare") {
    auto baseline = require_session_id(args, "baseline_id");
    if (!baseline) return std::unexpected(std::move(baseline.error()));
    auto candidate = require_session_id(args, "candidate_id");
    if (!candidate) return std::unexpected(std::move(candidate.error()));
    auto json = trailing_json(args);
    if (!json) return std::unexpected(std::move(json.error()));
    return Compare{*baseline, *candidate, *json};
  }
  if (w == "export") return parse_export(args);
  if (w == "detail") return parse_detail(args);
  return parse_error(fmt::format("unknown performance subcommand: {}", w));
}

}  // namespace korvo::cli
