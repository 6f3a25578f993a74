#pragma once

// The controls page's data, built from the daemon's answers: the profile chooser's options, the
// assigned profile's labels and JSON, and the six editor lists with the wording of every binding,
// activator, output and controller. Pure: nothing here talks to the daemon or the UI.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/interaction.hpp"

namespace korvo::launcher {

// The application's rows live apart from the UI's record of the same name (records.hpp), which
// controls_rows_to_model makes of them field by field.
namespace controls {
// One row of an editor list. The page hands `key` back to the edits when a row's button is
// pressed; an empty action label means the row has no such button.
struct ControlsEditorListItem {
  std::string key;
  std::string title;
  std::string detail;
  std::string primary_action;
  std::string secondary_action;
  bool active = false;
  friend bool operator==(const ControlsEditorListItem&, const ControlsEditorListItem&) = default;
};
}  // namespace controls

// One choice of the profile chooser.
struct ControlsProfileOption {
  std::string profile_id;  // hyphenated lower-case UUID
  std::string name;
  std::string summary;
  bool selected = false;
  friend bool operator==(const ControlsProfileOption&, const ControlsProfileOption&) = default;
};

// The assigned profile as the editor shows it.
struct ControlsProfileDetails {
  std::string name;
  std::string gamepad_visibility_label;
  std::string touch_controller_label;
  std::string active_action_set_label;
  std::vector<controls::ControlsEditorListItem> binding_rows;
  std::vector<controls::ControlsEditorListItem> action_rows;
  std::vector<controls::ControlsEditorListItem> action_set_rows;
  std::vector<controls::ControlsEditorListItem> controller_rows;
  std::vector<controls::ControlsEditorListItem> device_layout_rows;
  std::vector<controls::ControlsEditorListItem> variant_rows;
  friend bool operator==(const ControlsProfileDetails&, const ControlsProfileDetails&) = default;
};

inline constexpr std::string_view no_profile_label = "No profile";

// What one load of the controls page produces.
struct ControlsPageData {
  std::string package_name;
  std::vector<ControlsProfileOption> profile_options;
  std::string assigned_profile_name;  // "No profile" without details
  std::string profile_json;           // empty without details
  std::optional<ControlsProfileDetails> details;
  std::uint64_t generation = 0;
};

// The page from the three answers of one load: the profiles sorted by name (bytes), then by id;
// details when the package's assigned profile is among them.
ControlsPageData build_controls_page(std::string package_name, std::vector<protocol::InputProfile> profiles,
                                     const protocol::ProfileAssignments& assignments,
                                     const std::vector<protocol::HostGamepadDevice>& gamepads, std::uint64_t generation);

// ---- Display names: the wire name's words capitalised, underscores removed ----

std::string display_name(std::string_view wire_name);
std::string display_name(protocol::GamepadButton button);
std::string display_name(protocol::GamepadAxis axis);
std::string display_name(protocol::GamepadStick stick);
std::string display_name(protocol::LayoutOrientation orientation);
std::string display_name(protocol::LayoutAspect aspect);
std::string display_name(protocol::GamepadVisibility visibility);

// "Any controller", else "Player n" counted from 1.
std::string touch_controller_label(std::optional<std::uint8_t> touch_controller);

// ---- Descriptions ----

std::string describe_physical_control(const protocol::PhysicalControl& control);
std::string describe_activator(const protocol::Activator& activator);
std::string describe_binding_context(const protocol::BindingContext& context);
std::string describe_action_output(const protocol::ActionOutput& output);
std::string describe_sequence_step(const protocol::SequenceStep& step);
std::string describe_axis_calibration(const protocol::AxisCalibration& calibration);
// The chooser's line: "12 bindings · 6 touch zones · Player 1 · gamepad Auto".
std::string input_profile_summary(const protocol::InputProfile& profile);

// ---- Rows ----

controls::ControlsEditorListItem binding_row(const protocol::Binding& binding, const protocol::InputProfile& profile);
controls::ControlsEditorListItem action_row(const protocol::ActionDefinition& action);
controls::ControlsEditorListItem action_set_row(const protocol::ActionSet& set, const protocol::InputProfile& profile);
controls::ControlsEditorListItem controller_row(const protocol::HostGamepadDevice& device, const protocol::InputProfile& profile);
controls::ControlsEditorListItem device_layout_row(const protocol::DeviceLayout& layout);
controls::ControlsEditorListItem variant_row(const protocol::LayoutVariant& variant);

// The selector a host gamepad is known by: its persistent id when it has one, else its connection.
protocol::ControllerSelector gamepad_selector(const protocol::HostGamepadDevice& device);

}  // namespace korvo::launcher
