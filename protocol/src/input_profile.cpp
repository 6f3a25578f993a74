// The readers and writers of the input-profile document.
#include "korvo/protocol/input_profile.hpp"

#include "korvo/protocol/json_codec.hpp"

namespace korvo::protocol {

JsonResult<InputProfile> input_profile_from_json_slice(std::string_view document) {
  return read_json_document<InputProfile>(document);
}

std::string input_profile_to_pretty_json(const InputProfile& profile) { return to_json_indented(profile); }

}  // namespace korvo::protocol

// The shared gamepad names, here until a protocol group of their own needs them.
KORVO_JSON_INSTANTIATE(korvo::protocol::GamepadButton);
KORVO_JSON_INSTANTIATE(korvo::protocol::GamepadAxis);
KORVO_JSON_INSTANTIATE(korvo::protocol::GamepadStick);

KORVO_JSON_INSTANTIATE(korvo::protocol::ProfileId);
KORVO_JSON_INSTANTIATE(korvo::protocol::GamepadVisibility);
KORVO_JSON_INSTANTIATE(korvo::protocol::LayoutOrientation);
KORVO_JSON_INSTANTIATE(korvo::protocol::LayoutAspect);
KORVO_JSON_INSTANTIATE(korvo::protocol::ControllerSelector);
KORVO_JSON_INSTANTIATE(korvo::protocol::ControllerAssignment);
KORVO_JSON_INSTANTIATE(korvo::protocol::AxisCalibration);
KORVO_JSON_INSTANTIATE(korvo::protocol::DeviceLayout);
KORVO_JSON_INSTANTIATE(korvo::protocol::PhysicalControl);
KORVO_JSON_INSTANTIATE(korvo::protocol::TouchControl);
KORVO_JSON_INSTANTIATE(korvo::protocol::LayoutVariant);
KORVO_JSON_INSTANTIATE(korvo::protocol::ActionOutput);
KORVO_JSON_INSTANTIATE(korvo::protocol::ActionLayer);
KORVO_JSON_INSTANTIATE(korvo::protocol::ActionSet);
KORVO_JSON_INSTANTIATE(korvo::protocol::ActionDefinition);
KORVO_JSON_INSTANTIATE(korvo::protocol::BindingContext);
KORVO_JSON_INSTANTIATE(korvo::protocol::Activator);
KORVO_JSON_INSTANTIATE(korvo::protocol::Binding);
KORVO_JSON_INSTANTIATE(korvo::protocol::InputProfile);
KORVO_JSON_INSTANTIATE(std::optional<korvo::protocol::InputProfile>);
KORVO_JSON_INSTANTIATE(std::vector<korvo::protocol::InputProfile>);
KORVO_JSON_INSTANTIATE(korvo::protocol::ProfileAssignments);
