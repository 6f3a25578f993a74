// The readers and writers of the interaction and gamepad records, compiled once.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/interaction.hpp"

KORVO_PROTOCOL_INTERACTION_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
