// The readers and writers of a third of the request payload's struct variants.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/requests.hpp"

KORVO_PROTOCOL_REQUEST_VARIANTS_A(KORVO_JSON_INSTANTIATE_TYPE)
