// The readers and writers of the performance records, compiled once.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/performance.hpp"

KORVO_PROTOCOL_PERFORMANCE_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
