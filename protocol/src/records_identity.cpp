// The readers and writers of the device identity settings, compiled once.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/identity.hpp"

KORVO_PROTOCOL_IDENTITY_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
