// The text forms of the admin messages, which the errors about unexpected replies end with,
// apart from their readers so that both compile at once.
#include "korvo/protocol/messages.hpp"
#include "korvo/protocol/text_form_codec.hpp"

KORVO_PROTOCOL_MESSAGES_TEXT_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
