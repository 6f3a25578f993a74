/*
 * Checks the parser of the performance subcommands with two tables, one of argument lists and the
 * commands they give, one of argument lists and the exact error texts. Both go through parse,
 * which wraps the list in an ArgCursor as the parser expects. The lists start at the subcommand
 * itself, with no program name or "performance" before it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grammar.hpp"

namespace korvo::cli {
namespace {

using namespace performance;
using Args = std::vector<std::string>;

Parsed<PerformanceCommand> parse(Args args) {
  ArgCursor cursor(std::move(args));
  return parse_performance_args(cursor);
}

// Brackets keep empty and padded arguments visible in a failure message: show with an empty id
// reads [show][].
std::string joined(const Args& args) {
  std::string out;
  for (const auto& a : args) out += "[" + a + "]";
  return out;
}

TEST(PerformanceArgs, Commands) {
  struct Case {
    Args args;
    PerformanceCommand expected;
  } cases[] = {
      {{"status"}, Status{false}},
      {{"status", "--json"}, Status{true}},
      {{"live", "display-1", "--json"}, Live{"display-1", true}},
      {{"live", "--json"}, Live{"--json", false}},  // the session id comes first, whatever it reads
      {{"list"}, List{std::nullopt, std::nullopt, 50, false}},
      {{"list", "--limit", "600"}, List{std::nullopt, std::nullopt, 600, false}},
      {{"list", "--since-days", "7", "--limit", "10", "--json"}, List{7, std::nullopt, 10, true}},
      {{"list", "--json", "--limit", "10", "--since-days", "7"}, List{7, std::nullopt, 10, true}},
      {{"list", "--limit", "3", "--package", "a", "--limit", "+4", "--package", "b"}, List{std::nullopt, "b", 4, false}},
      {{"list", "--since-days", "0"}, List{0, std::nullopt, 50, false}},
      {{"show", "18446744073709551615"}, Show{18446744073709551615u, false}},
      {{"compare", "3", "4", "--json"}, Compare{3, 4, true}},
      {{"export", "5", "-o", "out.json"}, Export{5, "out.json"}},
      {{"export", "5", "--output", "out.json"}, Export{5, "out.json"}},
      {{"detail", "start", "d"}, Detail{"d", true}},
      {{"detail", "stop", "d"}, Detail{"d", false}},
  };
  // Options of list come in any order and the last of a repeated one wins: --limit 3 followed by
  // --limit +4 gives 4, the plus sign being accepted. Without --limit it is 50. Session ids reach
  // the largest 64-bit value.
  for (const Case& c : cases) {
    auto r = parse(c.args);
    // Has to stop the test on a failed parse, since the next line reads the value.
    ASSERT_TRUE(r) << joined(c.args) << ": " << r.error();
    EXPECT_TRUE(*r == c.expected) << joined(c.args) << " gave variant " << r->index();
  }
}

// The texts also fix the order of the checks. A limit of 601 parses but is out of range,
// 4294967296 (2^32) is a number that does not fit 32 bits, and -1 already fails as digits. In
// compare, a baseline of 0 is reported before the candidate x is parsed at all.
TEST(PerformanceArgs, ErrorTexts) {
  struct Case {
    Args args;
    std::string error;
  } cases[] = {
      {{}, "missing performance subcommand (status | live | list | show | compare | export | detail)"},
      {{"Status"}, "unknown performance subcommand: Status"},
      {{"status", "--json", "--json"}, "unexpected extra argument: --json"},
      {{"status", "-j"}, "unexpected argument: -j"},
      {{"live"}, "missing value for display_session_id"},
      {{"list", "--limit", "0"}, "limit must be in 1..=600"},
      {{"list", "--limit", "601"}, "limit must be in 1..=600"},
      {{"list", "--limit", "4294967296"}, "limit does not fit u32"},
      {{"list", "--limit", "-1"}, "invalid limit `-1`: invalid digit found in string"},
      {{"list", "--limit"}, "missing value for limit"},
      {{"list", "--package"}, "missing value for package_name"},
      {{"list", "--since-days", "0x10"}, "invalid since_days `0x10`: invalid digit found in string"},
      {{"list", "--since-days", "99999999999999999999"},
       "invalid since_days `99999999999999999999`: number too large to fit in target type"},
      {{"list", "extra"}, "performance list: unexpected argument: extra"},
      {{"show"}, "missing value for performance_session_id"},
      {{"show", "0"}, "performance_session_id must be non-zero"},
      {{"show", " 1"}, "invalid performance_session_id ` 1`: invalid digit found in string"},
      {{"show", ""}, "invalid performance_session_id ``: cannot parse integer from empty string"},
      {{"show", "1", "--json", "x"}, "unexpected extra argument: x"},
      {{"compare", "0", "x"}, "baseline_id must be non-zero"},
      {{"compare", "3", "0"}, "candidate_id must be non-zero"},
      {{"compare", "3"}, "missing value for candidate_id"},
      {{"export", "5"}, "missing value for --output"},
      {{"export", "5", "out.json"}, "expected --output, got out.json"},
      {{"export", "5", "-o"}, "missing value for output"},
      {{"export", "5", "-o", "a", "b"}, "unexpected extra argument: b"},
      {{"detail"}, "missing detail action (start | stop)"},
      {{"detail", "begin", "d"}, "unknown detail action: begin"},
      {{"detail", "start"}, "missing value for display_session_id"},
      {{"detail", "stop", "d", "e"}, "unexpected extra argument: e"},
  };
  for (const Case& c : cases) {
    auto r = parse(c.args);
    // A list that parses has no error to read, so the test stops here.
    ASSERT_FALSE(r) << joined(c.args);
    EXPECT_EQ(r.error(), c.error) << joined(c.args);
  }
}

}  // namespace
}  // namespace korvo::cli
