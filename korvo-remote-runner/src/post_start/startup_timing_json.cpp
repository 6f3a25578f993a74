// The timing document's JSON form, written by the protocol library's engine.
#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/json_codec.hpp"
#include "post_start/startup_timing.hpp"

// C++ wants an explicit specialization declared before the first use that would instantiate it, so
// this stays ahead of the instantiation and of startup_timing_json below.
template <>
struct korvo::protocol::Describe<korvo::runner::StartupTiming> {
  using T = korvo::runner::StartupTiming;
  static constexpr std::string_view name = "StartupTiming";
  // Keys are listed by hand, so a new StartupTiming field reaches the document only once it has an
  // entry here. After a failed launch request, display_session_id, runtime_pid and durations_ms
  // are all left out, while warnings holds the reason.
  static constexpr auto members = std::tuple{
      required("schema_version", &T::schema_version),
      required("benchmark_id", &T::benchmark_id),
      required("run_id", &T::run_id),
      required("iteration", &T::iteration),
      required("target_profile", &T::target_profile),
      required("package_name", &T::package_name),
      optional("display_session_id", &T::display_session_id, omit_when_absent),
      optional("runtime_pid", &T::runtime_pid, omit_when_absent),
      required("status", &T::status),
      required("started_at_unix_ms", &T::started_at_unix_ms),
      required("finished_at_unix_ms", &T::finished_at_unix_ms),
      defaulted("durations_ms", &T::durations_ms, omit_when_empty),
      defaulted("warnings", &T::warnings),
  };
};

KORVO_JSON_INSTANTIATE(korvo::runner::StartupTiming);

namespace korvo::runner {

std::string startup_timing_json(const StartupTiming& timing) { return protocol::to_json_indented(timing) + "\n"; }

}  // namespace korvo::runner
