// The readers and writers of the ABI, graphics and render-resolution settings, compiled once.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/settings.hpp"

KORVO_PROTOCOL_SETTINGS_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
