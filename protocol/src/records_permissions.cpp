// The readers and writers of the permission, app-op and pending-permission records, compiled once.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/permissions.hpp"

KORVO_PROTOCOL_PERMISSIONS_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
