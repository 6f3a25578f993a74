// The reader and writer of the request payload, compiled once; its struct variants are compiled
// in request_variants_<group>.cpp, so this file only dispatches to them.
#include "korvo/protocol/requests.hpp"

#include "korvo/protocol/json_codec.hpp"

KORVO_PAYLOAD_CLASS_DEFINE(korvo::protocol::request, Payload)

KORVO_PROTOCOL_REQUESTS_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
