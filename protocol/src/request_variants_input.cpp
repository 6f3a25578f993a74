// The readers and writers of the request payload's struct variants of the group input: input profiles, synthetic
// gamepads, injected input and test automation.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/requests.hpp"

#define KORVO_PAYLOAD_GROUP_input KORVO_PAYLOAD_COMPILED_HERE
KORVO_REQUEST_VARIANTS_INSTANTIATE()
