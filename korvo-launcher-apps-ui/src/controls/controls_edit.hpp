#pragma once

// The controls editor's changes to an app's assigned profile. Each change is one ControlsEdit,
// applied to the profile as the daemon holds it, checked against the fixed limits before it is
// saved.

#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <variant>

#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/input_profile.hpp"

namespace korvo::launcher {

namespace controls_edit {
struct RenameProfile {
  std::string name;  // stored trimmed of Unicode white space
};
struct CycleGamepadVisibility {};
struct CycleTouchController {};
struct CycleActiveActionSet {};
struct SetActiveActionSet {
  std::string action_set_id;
};
struct CycleBindingActivator {
  std::string binding_id;
};
// The binding goes; its action and that action's touch controls go too when nothing else uses
// them.
struct RemoveBinding {
  std::string binding_id;
};
// The controller moves to the next free player number, or loses its assignment past the last.
struct CycleControllerPlayer {
  protocol::ControllerSelector selector;
};
}  // namespace controls_edit

// The tags are the alternatives' indexes, in this order.
using ControlsEdit =
    std::variant<controls_edit::RenameProfile, controls_edit::CycleGamepadVisibility, controls_edit::CycleTouchController,
                 controls_edit::CycleActiveActionSet, controls_edit::SetActiveActionSet,
                 controls_edit::CycleBindingActivator, controls_edit::RemoveBinding,
                 controls_edit::CycleControllerPlayer>;

// Applies the edit; a refused edit leaves a text saying why (the profile may be half changed
// then, and must not be saved).
std::expected<void, std::string> apply_edit_to_profile(protocol::InputProfile& profile, const ControlsEdit& edit);

// The edit, the next revision and the check, as a save needs them: the text is the first
// failure (a refused edit, the last revision, or the validation problem in display form).
std::expected<void, std::string> prepare_edited_profile(protocol::InputProfile& profile, const ControlsEdit& edit);

// The exact, case-sensitive template names; "Unknown controls template: {name}" otherwise.
std::expected<protocol::InputProfileTemplate, std::string> parse_controls_template(std::string_view name);

}  // namespace korvo::launcher
