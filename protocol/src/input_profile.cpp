// The readers and writers of the input-profile document.
#include "korvo/protocol/input_profile.hpp"

#include "korvo/protocol/json_codec.hpp"

namespace korvo::protocol {

JsonResult<InputProfile> input_profile_from_json_slice(std::string_view document) {
  return read_json_document<InputProfile>(document);
}

std::string input_profile_to_pretty_json(const InputProfile& profile) { return to_json_indented(profile); }

}  // namespace korvo::protocol

#define KORVO_INPUT_PROFILE_JSON(...) KORVO_JSON_INSTANTIATE(__VA_ARGS__);
KORVO_INPUT_PROFILE_TYPES(KORVO_INPUT_PROFILE_JSON)
