#pragma once

#include "korvo/protocol/input_profile.hpp"

namespace korvo::protocol {

// One profile holding every variant of every union of the document, each optional member both
// set and absent, and each list both full and empty.
inline InputProfile every_variant_profile() {
  using A = GamepadAxis;
  using B = GamepadButton;
  InputProfile p;
  p.schema_version = 3;
  p.id = ProfileId{{*Uuid::parse("6f1c2d3e-4b5a-4978-8695-a4b3c2d1e0f9")}};
  p.revision = 18446744073709551615u;
  p.name = "Racing \"pro\"\n";
  p.package_name = "com.example.racer";
  p.gamepad_visibility = GamepadVisibility::Exposed;
  p.touch_controller = 2;
  p.controller_assignments = {{1, selector::Persistent{"usb-045e-028e"}}, {2, selector::Connection{3, 9}}};
  p.device_layouts = {
      {"pad",
       "Xbox pad",
       0x045e,
       0x028e,
       "Xbox",
       selector::Connection{3, 9},
       {{A::LeftX, -32768, 32767, 128, true, 1.5f}, {A::RightTrigger, 0, 255, 0, false, 1.0f}}},
      {"kbd", "Keyboard", std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}},
  };
  p.action_sets = {{"driving", "Driving", {{"boost", "Boost"}}}, {"menu", "Menu", {}}};
  p.active_action_set = "driving";
  p.actions = {
      {"accelerate", "Accelerate", {output::GamepadAxis{A::RightTrigger, 1.0f}, output::AndroidKey{66}}},
      {"steer", "Steer", {output::GamepadButton{B::DpadLeft}, output::TouchStick{"left-stick"}}},
      {"tap",
       "Tap",
       {output::TouchButton{"fire"}, output::TouchSwipe{"swipe-up"}, output::PointerButton{1},
        output::Scroll{true, -0.5f}}},
      {"system",
       "System",
       {output::System{system_action::ActivateLayer{"boost"}}, output::System{system_action::DeactivateLayer{"boost"}},
        output::System{system_action::SwitchActionSet{"menu"}}, output::System{system_action::OpenSwitcher{}},
        output::System{system_action::OpenControlsEditor{}}}},
      {"combo",
       "Combo",
       {output::Sequence{{{0, sequence_output::AndroidKey{29, true}},
                          {50, sequence_output::GamepadButton{B::South, true}},
                          {100, sequence_output::TouchButton{"fire", false}}}},
        output::Sequence{}}},
      {"idle", "Idle", {}},
  };
  p.bindings = {
      {"b1", physical::KeyboardKey{57}, "accelerate", context::Base{}, activator::Regular{}},
      {"b2", physical::MouseButton{1}, "tap", context::ActionSet{"driving"}, activator::LongPress{500, true}},
      {"b3", physical::MouseWheel{false}, "steer", context::Layer{"boost"}, activator::DoublePress{250}},
      {"b4",
       physical::GamepadButton{B::PaddleRight2},
       "combo",
       context::Base{},
       activator::Chord{{physical::KeyboardKey{42}, physical::MouseButton{3}, physical::MouseWheel{true},
                         physical::GamepadButton{B::Start}, physical::GamepadAxis{A::HatY},
                         physical::GamepadStick{GamepadStick::Right}},
                        80}},
      {"b5", physical::GamepadAxis{A::LeftTrigger}, "system", context::Base{}, activator::Toggle{}},
      {"b6", physical::GamepadStick{GamepadStick::Left}, "steer", context::Base{}, activator::Turbo{10, false}},
      {"b7", physical::KeyboardKey{1}, "idle", context::Base{}, activator::Chord{{}, 0}},
  };
  p.variants = {
      {LayoutOrientation::Landscape,
       LayoutAspect::Wide,
       {touch::Button{"fire", {0.75f, 0.5f}, 0.125f}, touch::Stick{"left-stick", {0.25f, 0.75f}, 0.2f, 0.1f, 1.0f},
        touch::Swipe{"swipe-up", {0.5f, 0.9f}, {0.5f, 0.1f}, 250}}},
      {LayoutOrientation::Portrait, LayoutAspect::Standard, {}},
  };
  return p;
}

}  // namespace korvo::protocol
