#include "controls_edit.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <set>
#include <string_view>

#include "controls_validation.hpp"
#include "korvo/protocol/enum_names.hpp"
#include "korvo/support/utf8.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;
namespace e = controls_edit;

using Outcome = std::expected<void, std::string>;

constexpr std::uint8_t last_player = 15;

Outcome refused(std::string text) { return std::unexpected(std::move(text)); }

p::Binding* find_binding(p::InputProfile& profile, std::string_view id) {
  auto found = std::find_if(profile.bindings.begin(), profile.bindings.end(),
                            [&](const p::Binding& b) { return b.id == id; });
  return found == profile.bindings.end() ? nullptr : &*found;
}

// Every touch control id an action's outputs name, sequence steps included.
template <class Add>
void touch_ids_named(const p::ActionDefinition& action, bool with_sequences, Add add) {
  namespace o = p::output;
  for (const p::ActionOutput& output : action.outputs) {
    if (const auto* button = std::get_if<o::TouchButton>(&output)) add(button->control_id);
    if (const auto* stick = std::get_if<o::TouchStick>(&output)) add(stick->control_id);
    if (const auto* swipe = std::get_if<o::TouchSwipe>(&output)) add(swipe->control_id);
    if (const auto* sequence = std::get_if<o::Sequence>(&output); sequence && with_sequences)
      for (const p::SequenceStep& step : sequence->steps)
        if (const auto* touch = std::get_if<p::sequence_output::TouchButton>(&step.output)) add(touch->control_id);
  }
}

Outcome apply(p::InputProfile& profile, const e::RenameProfile& edit) {
  const std::string_view name = trim_unicode_whitespace(edit.name);
  if (name.empty()) return refused("Profile name must not be empty");
  profile.name = std::string(name);
  return {};
}

Outcome apply(p::InputProfile& profile, const e::CycleGamepadVisibility&) {
  using V = p::GamepadVisibility;
  profile.gamepad_visibility = profile.gamepad_visibility == V::Auto     ? V::Hidden
                               : profile.gamepad_visibility == V::Hidden ? V::Exposed
                                                                         : V::Auto;
  return {};
}

Outcome apply(p::InputProfile& profile, const e::CycleTouchController&) {
  auto& touch = profile.touch_controller;
  if (!touch) touch = 0;
  else if (*touch < last_player) touch = static_cast<std::uint8_t>(*touch + 1);
  else touch.reset();
  return {};
}

Outcome apply(p::InputProfile& profile, const e::CycleActiveActionSet&) {
  const auto& sets = profile.action_sets;
  auto current = std::find_if(sets.begin(), sets.end(), [&](const p::ActionSet& s) { return s.id == profile.active_action_set; });
  if (current == sets.end()) return refused("Active action set is not declared");
  auto next = std::next(current) == sets.end() ? sets.begin() : std::next(current);
  profile.active_action_set = next->id;
  return {};
}

Outcome apply(p::InputProfile& profile, const e::SetActiveActionSet& edit) {
  const bool declared = std::any_of(profile.action_sets.begin(), profile.action_sets.end(),
                                    [&](const p::ActionSet& s) { return s.id == edit.action_set_id; });
  if (!declared) return refused("Unknown action set: " + edit.action_set_id);
  profile.active_action_set = edit.action_set_id;
  return {};
}

Outcome apply(p::InputProfile& profile, const e::CycleBindingActivator& edit) {
  namespace a = p::activator;
  p::Binding* binding = find_binding(profile, edit.binding_id);
  if (!binding) return refused("Unknown binding: " + edit.binding_id);
  const p::Activator& now = binding->activator;
  p::Activator next = a::Regular{};
  if (std::holds_alternative<a::Regular>(now)) next = a::LongPress{400, false};
  else if (std::holds_alternative<a::LongPress>(now)) next = a::DoublePress{250};
  else if (std::holds_alternative<a::DoublePress>(now)) next = a::Toggle{};
  else if (std::holds_alternative<a::Toggle>(now)) next = a::Turbo{10, false};
  binding->activator = std::move(next);  // turbo and chord go back to regular
  return {};
}

Outcome apply(p::InputProfile& profile, const e::RemoveBinding& edit) {
  const p::Binding* binding = find_binding(profile, edit.binding_id);
  if (!binding) return refused("Unknown binding: " + edit.binding_id);
  const std::string action_id = binding->action_id;
  std::erase_if(profile.bindings, [&](const p::Binding& b) { return b.id == edit.binding_id; });
  if (std::any_of(profile.bindings.begin(), profile.bindings.end(),
                  [&](const p::Binding& b) { return b.action_id == action_id; }))
    return {};

  auto& actions = profile.actions;
  std::set<std::string, std::less<>> controls;
  if (auto action = std::find_if(actions.begin(), actions.end(), [&](const auto& a) { return a.id == action_id; });
      action != actions.end())
    touch_ids_named(*action, false, [&](const std::string& id) { controls.insert(id); });
  std::erase_if(actions, [&](const p::ActionDefinition& a) { return a.id == action_id; });
  // A control another action still names stays: removing it would leave that action pointing
  // at nothing, and the profile could never be saved again.
  for (const p::ActionDefinition& other : actions)
    touch_ids_named(other, true, [&](const std::string& id) { controls.erase(id); });
  if (controls.empty()) return {};
  for (p::LayoutVariant& variant : profile.variants) {
    std::erase_if(variant.controls, [&](const p::TouchControl& control) {
      return controls.contains(std::visit([](const auto& c) -> std::string_view { return c.id; }, control));
    });
  }
  return {};
}

Outcome apply(p::InputProfile& profile, const e::CycleControllerPlayer& edit) {
  auto& assignments = profile.controller_assignments;
  unsigned candidate = 0;
  if (auto found = std::find_if(assignments.begin(), assignments.end(),
                                [&](const p::ControllerAssignment& a) { return a.selector == edit.selector; });
      found != assignments.end()) {
    candidate = static_cast<unsigned>(found->player) + 1;
    assignments.erase(found);
  }
  std::uint32_t taken = 0;
  for (const p::ControllerAssignment& a : assignments)
    if (a.player <= last_player) taken |= 1u << a.player;
  for (unsigned player = candidate; player <= last_player; ++player) {
    if ((taken & (1u << player)) != 0) continue;
    assignments.push_back({static_cast<std::uint8_t>(player), edit.selector});
    std::stable_sort(assignments.begin(), assignments.end(),
                     [](const p::ControllerAssignment& a, const p::ControllerAssignment& b) { return a.player < b.player; });
    break;
  }
  return {};  // past the last free player the controller stays unassigned
}

}  // namespace

Outcome apply_edit_to_profile(p::InputProfile& profile, const ControlsEdit& edit) {
  return std::visit([&](const auto& e) { return apply(profile, e); }, edit);
}

Outcome prepare_edited_profile(p::InputProfile& profile, const ControlsEdit& edit) {
  if (auto applied = apply_edit_to_profile(profile, edit); !applied) return applied;
  if (profile.revision == std::numeric_limits<std::uint64_t>::max())
    return refused("Profile revision cannot be incremented");
  ++profile.revision;
  if (auto problem = validate_input_profile(profile)) return refused(problem->display());
  return {};
}

std::expected<p::InputProfileTemplate, std::string> parse_controls_template(std::string_view name) {
  auto found = p::enum_from_wire_name<p::InputProfileTemplate>(name);
  if (!found) return std::unexpected("Unknown controls template: " + std::string(name));
  return *found;
}

}  // namespace korvo::launcher
