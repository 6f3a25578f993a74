#include "korvo/protocol/performance_values.hpp"

#include "korvo/protocol/json_value_of.hpp"

namespace korvo::protocol {

JsonValue performance_session_record_to_json_value(const PerformanceSessionRecord& record) {
  return json_value_of(record);
}

JsonValue performance_summary_to_json_value(const PerformanceSummary& summary) { return json_value_of(summary); }

JsonValue performance_session_status_name(PerformanceSessionStatus status) { return json_value_of(status); }

}  // namespace korvo::protocol
