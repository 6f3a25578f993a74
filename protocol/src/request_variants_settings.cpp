// The readers and writers of the request payload's struct variants of the group settings: diagnostics, display, ABI,
// graphics, render resolution, device identity and settings.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/requests.hpp"

#define KORVO_PAYLOAD_GROUP_settings KORVO_PAYLOAD_COMPILED_HERE
KORVO_REQUEST_VARIANTS_INSTANTIATE()
