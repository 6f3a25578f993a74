// The readers and writers of the request payload's struct variants of the group prompts: toasts, notifications,
// interactions, permissions, app ops and the clipboard.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/requests.hpp"

#define KORVO_PAYLOAD_GROUP_prompts KORVO_PAYLOAD_COMPILED_HERE
KORVO_REQUEST_VARIANTS_INSTANTIATE()
