// The readers and writers of the status, deployment health and account records, compiled once.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/status.hpp"

KORVO_PROTOCOL_STATUS_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
