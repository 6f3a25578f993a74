// The readers and writers of the protocol's unit enums, compiled once.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/enums.hpp"

KORVO_PROTOCOL_ENUMS_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
