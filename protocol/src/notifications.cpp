// The readers and writers of the notification records and payload, compiled once.
#include "korvo/protocol/notifications.hpp"

#include "korvo/protocol/json_codec.hpp"

KORVO_PAYLOAD_CLASS_DEFINE(korvo::protocol::notification, Payload)

KORVO_PROTOCOL_NOTIFICATIONS_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
#define KORVO_PAYLOAD_GROUP_notifications KORVO_PAYLOAD_COMPILED_HERE
KORVO_NOTIFICATION_VARIANTS_INSTANTIATE()
