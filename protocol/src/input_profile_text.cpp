// The text forms of the input-profile document, apart from its readers so both compile at once.
#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/text_form_codec.hpp"

KORVO_INPUT_PROFILE_TYPES(KORVO_TEXT_FORM_INSTANTIATE_TYPE)
