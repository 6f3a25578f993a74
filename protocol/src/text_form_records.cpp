// The text forms of the plain records and enums, compiled once for every program that links the
// library.
#include "korvo/protocol/text_form_codec.hpp"

#include "korvo/protocol/apps.hpp"
#include "korvo/protocol/display.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/events.hpp"
#include "korvo/protocol/identity.hpp"
#include "korvo/protocol/interaction.hpp"
#include "korvo/protocol/logs.hpp"
#include "korvo/protocol/performance.hpp"
#include "korvo/protocol/permissions.hpp"
#include "korvo/protocol/settings.hpp"
#include "korvo/protocol/status.hpp"

KORVO_PROTOCOL_ENUMS_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
KORVO_PROTOCOL_EVENTS_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
KORVO_PROTOCOL_INTERACTION_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
KORVO_PROTOCOL_PERMISSIONS_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
KORVO_PROTOCOL_DISPLAY_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
KORVO_PROTOCOL_SETTINGS_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
KORVO_PROTOCOL_IDENTITY_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
KORVO_PROTOCOL_APPS_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
KORVO_PROTOCOL_STATUS_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
KORVO_PROTOCOL_LOGS_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
KORVO_PROTOCOL_PERFORMANCE_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
