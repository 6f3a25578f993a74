// The registry's JSON form: the records are described once and read and written by the protocol
// library's engine (object or array form per record, missing and duplicate members refused).
#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/json_codec.hpp"
#include "korvo/manifest/live_process.hpp"

template <>
struct korvo::protocol::Describe<korvo::manifest::ProcessRecord> {
  using T = korvo::manifest::ProcessRecord;
  static constexpr std::string_view name = "ProcessRecord";
  static constexpr auto members = std::tuple{
      required("pid", &T::pid),
      required("start_time", &T::start_time),
      required("executable", &T::executable),
  };
};

KORVO_JSON_INSTANTIATE(std::vector<korvo::manifest::ProcessRecord>);
