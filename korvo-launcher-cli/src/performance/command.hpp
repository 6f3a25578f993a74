#pragma once

// The parsed `performance` command, one variant per subcommand.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace korvo::cli {

namespace performance {

struct Status {
  bool json = false;
  friend bool operator==(const Status&, const Status&) = default;
};
struct Live {
  std::string display_session_id;
  bool json = false;
  friend bool operator==(const Live&, const Live&) = default;
};
struct List {
  std::optional<std::uint64_t> since_days;
  std::optional<std::string> package_name;
  std::uint32_t limit = 50;
  bool json = false;
  friend bool operator==(const List&, const List&) = default;
};
struct Show {
  std::uint64_t performance_session_id = 0;
  bool json = false;
  friend bool operator==(const Show&, const Show&) = default;
};
struct Compare {
  std::uint64_t baseline_id = 0;
  std::uint64_t candidate_id = 0;
  bool json = false;
  friend bool operator==(const Compare&, const Compare&) = default;
};
struct Export {
  std::uint64_t performance_session_id = 0;
  std::string output;
  friend bool operator==(const Export&, const Export&) = default;
};
struct Detail {
  std::string display_session_id;
  bool enabled = false;  // start: true, stop: false
  friend bool operator==(const Detail&, const Detail&) = default;
};

// The page size of list and of the sample export, and the upper bound of --limit.
inline constexpr std::uint32_t max_page_size = 600;

}  // namespace performance

using PerformanceCommand = std::variant<performance::Status, performance::Live, performance::List,
                                        performance::Show, performance::Compare, performance::Export,
                                        performance::Detail>;

}  // namespace korvo::cli
