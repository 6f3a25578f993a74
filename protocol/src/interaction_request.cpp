// The readers and writers of the interaction prompts, compiled once.
#include "korvo/protocol/interaction_request.hpp"

#include "korvo/protocol/json_codec.hpp"

KORVO_PROTOCOL_INTERACTION_REQUEST_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
