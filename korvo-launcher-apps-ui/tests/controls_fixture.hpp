/*
 * Builds the input profile that the controls tests share. It is returned by value, so a test can
 * edit its own copy freely. The tests address its elements by position and by id and count them in
 * their expectations, so adding, removing or reordering one changes results in several tests.
 */
#pragma once

#include "korvo/protocol/input_profile.hpp"

namespace korvo::launcher {

// A small valid profile holding every kind of element: two action sets with layers, every output
// kind (a sequence among them), both selector kinds, a device layout with calibrations, two
// touch layouts with a button, a stick and a swipe, and a binding for every activator.
inline protocol::InputProfile valid_controls_profile() {
  namespace p = protocol;
  using A = p::GamepadAxis;
  using B = p::GamepadButton;
  p::InputProfile profile;
  profile.schema_version = 1;
  profile.id = p::ProfileId{{*p::Uuid::parse("3f2c7a10-5b4e-4c1d-9e8f-0a1b2c3d4e5f")}};
  // Edit tests count from here: one accepted edit gives 2.
  profile.revision = 1;
  profile.name = "Racing";
  profile.package_name = "com.example.racer";
  // Players are stored from 0 and shown from 1, so this reads "Player 1".
  profile.touch_controller = 0;
  // Players 0 and 1 are taken, which makes 2 the first free one.
  profile.controller_assignments = {{0, p::selector::Persistent{"pad-1"}}, {1, p::selector::Connection{1, 7}}};
  profile.device_layouts = {{"pad",
                             "Pad",
                             0x045e,
                             0x028e,
                             "Xbox",
                             p::selector::Persistent{"pad-1"},  // also an assignment's: the scopes are apart
                             {{A::LeftX, -1.0f, 1.0f, 0.05f, false, 1.0f}, {A::RightY, 0.0f, 1.0f, 1.0f, true, 0.1f}}}};
  // The layer "pause" belongs to "menu", so dropping that set also breaks the binding "b-double".
  profile.action_sets = {{"drive", "Drive", {{"boost", "Boost"}}}, {"menu", "Menu", {{"pause", "Paused"}}}};
  profile.active_action_set = "drive";
  // Outputs name touch controls, layers and sets by id, and those ids have to exist for the
  // profile to be valid. The touch button "fire" is used twice, by the action "fire" and by the
  // sequence of "combo", so it outlives the removal of that action.
  profile.actions = {
      {"jump", "Jump", {p::output::AndroidKey{62}, p::output::GamepadButton{B::South}}},
      {"steer", "Steer", {p::output::GamepadAxis{A::LeftX, 1.5f}, p::output::TouchStick{"stick"}}},
      {"fire",
       "Fire",
       {p::output::TouchButton{"fire"}, p::output::TouchSwipe{"swipe"}, p::output::PointerButton{1},
        p::output::Scroll{false, -1.0f}}},
      {"system",
       "System",
       {p::output::System{p::system_action::ActivateLayer{"boost"}},
        p::output::System{p::system_action::DeactivateLayer{"boost"}},
        p::output::System{p::system_action::SwitchActionSet{"menu"}},
        p::output::System{p::system_action::OpenSwitcher{}}, p::output::System{p::system_action::OpenControlsEditor{}}}},
      {"combo",
       "Combo",
       {p::output::Sequence{{{0, p::sequence_output::AndroidKey{29, true}},
                             {50, p::sequence_output::GamepadButton{B::South, true}},
                             {100, p::sequence_output::TouchButton{"fire", false}}}}}},
  };
  // "fire" and "steer" have two bindings each, the other three actions one. Removing one of a pair
  // keeps the action; removing both takes it away.
  profile.bindings = {
      {"b-regular", p::physical::KeyboardKey{62}, "jump", p::context::Base{}, p::activator::Regular{}},
      {"b-long", p::physical::MouseButton{1}, "fire", p::context::ActionSet{"drive"}, p::activator::LongPress{400, true}},
      // a layer of a set other than the active one
      {"b-double", p::physical::GamepadButton{B::North}, "combo", p::context::Layer{"pause"},
       p::activator::DoublePress{250}},
      {"b-chord", p::physical::KeyboardKey{42}, "system", p::context::Base{},
       p::activator::Chord{{p::physical::KeyboardKey{29}, p::physical::GamepadButton{B::South}}, 150}},
      {"b-toggle", p::physical::GamepadButton{B::East}, "steer", p::context::Base{}, p::activator::Toggle{}},
      {"b-turbo", p::physical::MouseButton{1}, "fire", p::context::Base{}, p::activator::Turbo{10, false}},
      {"b-axis", p::physical::GamepadAxis{A::LeftX}, "steer", p::context::Base{}, p::activator::Regular{}},
  };
  // Three controls in one layout and one in the other: the summary shows the larger number, 3, not
  // the sum. "fire" stands in both, so a removal can be checked across variants.
  profile.variants = {
      {p::LayoutOrientation::Landscape,
       p::LayoutAspect::Standard,
       {p::touch::Button{"fire", {0.8f, 0.5f}, 0.1f}, p::touch::Stick{"stick", {0.2f, 0.7f}, 0.15f, 0.1f, 1.0f},
        p::touch::Swipe{"swipe", {0.5f, 0.9f}, {0.5f, 0.1f}, 250}}},
      {p::LayoutOrientation::Portrait, p::LayoutAspect::Compact, {p::touch::Button{"fire", {0.5f, 0.8f}, 0.1f}}},
  };
  return profile;
}

}  // namespace korvo::launcher
