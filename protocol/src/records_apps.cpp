// The readers and writers of the app, runtime and presentation summaries, compiled once.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/apps.hpp"

KORVO_PROTOCOL_APPS_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
