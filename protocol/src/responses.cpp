// The readers and writers of the response records and payload, compiled once.
#include "korvo/protocol/responses.hpp"

#include "korvo/protocol/json_codec.hpp"

KORVO_PAYLOAD_CLASS_DEFINE(korvo::protocol::response, Payload)

KORVO_PROTOCOL_RESPONSES_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
#define KORVO_PAYLOAD_GROUP_responses KORVO_PAYLOAD_COMPILED_HERE
KORVO_RESPONSE_VARIANTS_INSTANTIATE()
