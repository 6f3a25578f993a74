#include "korvo/protocol/json_codec.hpp"
#include "sample_types.hpp"

using namespace korvo::protocol::samples;

KORVO_JSON_INSTANTIATE(sample_request::StopApp);
KORVO_JSON_INSTANTIATE(sample_request::LaunchApp);
