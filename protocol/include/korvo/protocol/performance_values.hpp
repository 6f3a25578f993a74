#pragma once

// The value trees of the performance comparison report: one session record with its summary
// inside, every declared member under its declared name (absent ones as null), printed in key
// order by to_json_indented.

#include "korvo/protocol/json_value.hpp"
#include "korvo/protocol/performance.hpp"

namespace korvo::protocol {

JsonValue performance_session_record_to_json_value(const PerformanceSessionRecord& record);
JsonValue performance_summary_to_json_value(const PerformanceSummary& summary);
// "running", "completed", "incomplete", "launch_failed".
JsonValue performance_session_status_name(PerformanceSessionStatus status);

}  // namespace korvo::protocol
