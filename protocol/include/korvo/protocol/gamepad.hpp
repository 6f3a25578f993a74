#pragma once

// The gamepad vocabularies: one list of button names and one of axis names, shared by the
// gamepad events of the launcher protocol and by the input profile, and the profile's sticks.
// Read and written by their wire names; their values are the positions in these lists.

#include <array>
#include <string_view>

#include "korvo/protocol/describe.hpp"

namespace korvo::protocol {

enum class GamepadButton {
  South,
  East,
  West,
  North,
  LeftShoulder,
  RightShoulder,
  LeftTrigger,
  RightTrigger,
  Select,
  Start,
  Mode,
  LeftThumb,
  RightThumb,
  DpadUp,
  DpadDown,
  DpadLeft,
  DpadRight,
  PaddleLeft1,
  PaddleLeft2,
  PaddleRight1,
  PaddleRight2
};
enum class GamepadAxis { LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger, HatX, HatY };
enum class GamepadStick { Left, Right };

template <>
struct Describe<GamepadButton> {
  static constexpr std::string_view name = "GamepadButton";
  static constexpr std::array variants = {
      variant("South", "south"),
      variant("East", "east"),
      variant("West", "west"),
      variant("North", "north"),
      variant("LeftShoulder", "left_shoulder"),
      variant("RightShoulder", "right_shoulder"),
      variant("LeftTrigger", "left_trigger"),
      variant("RightTrigger", "right_trigger"),
      variant("Select", "select"),
      variant("Start", "start"),
      variant("Mode", "mode"),
      variant("LeftThumb", "left_thumb"),
      variant("RightThumb", "right_thumb"),
      variant("DpadUp", "dpad_up"),
      variant("DpadDown", "dpad_down"),
      variant("DpadLeft", "dpad_left"),
      variant("DpadRight", "dpad_right"),
      variant("PaddleLeft1", "paddle_left1"),
      variant("PaddleLeft2", "paddle_left2"),
      variant("PaddleRight1", "paddle_right1"),
      variant("PaddleRight2", "paddle_right2")};
};

template <>
struct Describe<GamepadAxis> {
  static constexpr std::string_view name = "GamepadAxis";
  static constexpr std::array variants = {
      variant("LeftX", "left_x"),           variant("LeftY", "left_y"),
      variant("RightX", "right_x"),         variant("RightY", "right_y"),
      variant("LeftTrigger", "left_trigger"), variant("RightTrigger", "right_trigger"),
      variant("HatX", "hat_x"),             variant("HatY", "hat_y")};
};

template <>
struct Describe<GamepadStick> {
  static constexpr std::string_view name = "GamepadStick";
  static constexpr std::array variants = {variant("Left", "left"), variant("Right", "right")};
};

}  // namespace korvo::protocol
