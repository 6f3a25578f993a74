// The readers and writers of the request payload's struct variants of the group apps: apps, installs, sessions,
// extensions, accounts, logs, crashes and performance.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/requests.hpp"

#define KORVO_PAYLOAD_GROUP_apps KORVO_PAYLOAD_COMPILED_HERE
KORVO_REQUEST_VARIANTS_INSTANTIATE()
