// Input events, control messages, interaction answers and gamepad records.
#include <gtest/gtest.h>

#include "korvo/protocol/events.hpp"
#include "korvo/protocol/interaction.hpp"
#include "records_test_support.hpp"

namespace korvo::protocol {
namespace {

using namespace testing;

TEST(InputEvents, DisplayCoordinatesDefaultToZeroAndArrayPositionsAreFixed) {
  auto p = read_ok<PointerEvent>(R"({"x":5,"y":6,"phase":"Down","primary_button_down":true})");
  EXPECT_EQ(p, (PointerEvent{.x = 5, .y = 6, .display_x = 0, .display_y = 0, .phase = PointerPhase::Down,
                             .primary_button_down = true}));
  auto s = read_ok<ScrollEvent>(
      R"({"x":1,"y":2,"display_y":9,"delta_x":3,"delta_y":4,"modifiers":[false,false,false,true]})");
  EXPECT_EQ(s.display_x, 0);
  EXPECT_EQ(s.display_y, 9);
  EXPECT_TRUE(s.modifiers.meta);
  expect_errors<PointerEvent>({
      {"[1,2]", "invalid length 4, expected struct PointerEvent with 6 elements at line 1 column 5"},
      {R"([1,2,3,4,"Hover",true])",
       "unknown variant `Hover`, expected one of `Move`, `Down`, `Up`, `Cancel` at line 1 column 16"},
  });
  expect_errors<KeyEvent>({
      {R"({"key_code":30,"modifiers":{"shift":true,"alt":false,"ctrl":false},"pressed":true})",
       "missing field `meta` at line 1 column 66"},
      {R"({"key_code":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 17"},
  });
  EXPECT_EQ(error_of<TextInputEvent>("[]"),
            "invalid length 0, expected struct TextInputEvent with 1 element at line 1 column 2");
}

// A touch contact takes both display coordinates or neither; left out, they are the contact's
// own position.
TEST(InputEvents, TouchDisplayCoordinatesArePaired) {
  struct Case {
    const char* wire;
    float display_x;
    float display_y;
  };
  const Case cases[] = {
      {R"({"pointer_id":2,"x":10,"y":20,"phase":"Move","pressure":1,"major":3})", 10, 20},
      {R"({"pointer_id":2,"x":10,"y":20,"display_x":null,"display_y":null,"phase":"Move","pressure":1,"major":3})",
       10, 20},
      {R"({"pointer_id":2,"x":10,"y":20,"display_x":0,"display_y":7.5,"phase":"Move","pressure":1,"major":3})", 0,
       7.5},
      {R"([2,10,20,null,null,"Move",1,3])", 10, 20},
  };
  for (const auto& c : cases) {
    auto m = read_ok<ControlMessage>(std::string(R"({"TouchPointer":)") + c.wire + "}");
    ASSERT_EQ(m.index(), 5u) << c.wire;
    const TouchPointerEvent& e = std::get<control_message::TouchPointer>(m).value;
    EXPECT_EQ(e, (TouchPointerEvent{.pointer_id = 2, .x = 10, .y = 20, .display_x = c.display_x,
                                    .display_y = c.display_y, .phase = PointerPhase::Move, .pressure = 1,
                                    .major = 3}))
        << c.wire;
  }
  expect_errors<ControlMessage>({
      {R"({"TouchPointer":{"pointer_id":2,"x":1,"y":2,"display_x":3,"phase":"Up","pressure":1,"major":1}})",
       "touch display coordinates must be paired at line 1 column 94"},
      {R"({"TouchPointer":[2,1,2,null,4,"Up",1,1]})", "touch display coordinates must be paired at line 1 column 39"},
      {R"({"TouchPointer":[2,1,2,"Up",1,1]})", "invalid type: string \"Up\", expected f32 at line 1 column 27"},
      {R"({"TouchPointer":[2,1,2,null,null,"Up",1]})",
       "invalid length 7, expected struct WireEvent with 8 elements at line 1 column 40"},
      {R"({"TouchPointer":{"pointer_id":256}})", "invalid value: integer `256`, expected u8 at line 1 column 33"},
  });
  // Written with every coordinate, whatever form it came in.
  EXPECT_EQ(to_json(TouchPointerEvent{.pointer_id = 1, .x = 2, .y = 3, .display_x = 2, .display_y = 3,
                                      .phase = PointerPhase::Cancel, .pressure = 0.5f, .major = 0}),
            R"({"pointer_id":1,"x":2.0,"y":3.0,"display_x":2.0,"display_y":3.0,"phase":"Cancel","pressure":0.5,"major":0.0})");
}

TEST(InputEvents, ControlMessageAndEditorCommandForms) {
  EXPECT_EQ(read_ok<ControlMessage>(R"("TouchFrame")").index(), 6u);
  EXPECT_EQ(read_ok<ControlMessage>(R"({"TouchFrame":null})").index(), 6u);
  auto edit = read_ok<ControlMessage>(R"({"EditorCommand":{"DeleteBackward":65535}})");
  EXPECT_EQ(std::get<editor_command::DeleteBackward>(std::get<control_message::EditorCommand>(edit).value).value,
            65535);
  expect_errors<ControlMessage>({
      {R"("Pointer")", "invalid type: unit variant, expected newtype variant at line 1 column 9"},
      {R"("Touch")",
       "unknown variant `Touch`, expected one of `Pointer`, `Key`, `TextInput`, `EditorCommand`, `Scroll`, "
       "`TouchPointer`, `TouchFrame` at line 1 column 7"},
      {R"({"Pointer":{"x":1}})", "missing field `y` at line 1 column 18"},
      {R"({"Key":"x"})", "invalid type: string \"x\", expected struct KeyEvent at line 1 column 10"},
  });
  expect_errors<EditorCommand>({
      {R"({"DeleteBackward":65536})", "invalid value: integer `65536`, expected u16 at line 1 column 23"},
      {R"({"DeleteForward":70000})", "invalid value: integer `70000`, expected u16 at line 1 column 22"},
      {R"("CommitText")", "invalid type: unit variant, expected newtype variant at line 1 column 12"},
      {R"({"CommitText":5})", "invalid type: integer `5`, expected a string at line 1 column 15"},
      {R"("Undo")",
       "unknown variant `Undo`, expected one of `CommitText`, `DeleteBackward`, `DeleteForward` at line 1 column 6"},
  });
  EXPECT_EQ(to_json(EditorCommand{editor_command::DeleteBackward{{.value = 0}}}), R"({"DeleteBackward":0})");
  EXPECT_EQ(to_json(EditorCommand{editor_command::CommitText{{.value = "a\"\x01"}}}), R"({"CommitText":"a\"\u0001"})");
  EXPECT_EQ(to_json(ControlMessage{control_message::TouchFrame{}}), R"("TouchFrame")");
}

TEST(Gamepads, DeviceDefaultsAndArrayLengths) {
  const HostGamepadDevice minimal{.controller_id = 1, .name = "Pad", .vendor_id = 2, .product_id = 3};
  EXPECT_TRUE(minimal.is_external);
  EXPECT_EQ(read_ok<HostGamepadDevice>(R"({"controller_id":1,"name":"Pad","vendor_id":2,"product_id":3})"), minimal);
  EXPECT_EQ(read_ok<HostGamepadDevice>(R"({"controller_id":1,"persistent_id":null,"name":"Pad","vendor_id":2,"product_id":3})"),
            minimal);
  EXPECT_EQ(read_ok<HostGamepadDevice>(R"([1,null,0,"Pad",2,3])"), minimal);
  auto seven = read_ok<HostGamepadDevice>(R"([1,null,0,"Pad",2,3,["south","paddle_left1"]])");
  EXPECT_EQ(seven.supported_buttons, (std::vector{GamepadButton::South, GamepadButton::PaddleLeft1}));
  EXPECT_TRUE(seven.axes.empty());
  EXPECT_TRUE(seven.is_external);
  expect_errors<HostGamepadDevice>({
      {"[]", "invalid length 0, expected struct HostGamepadDevice with 10 elements at line 1 column 2"},
      {"[1]", "invalid length 3, expected struct HostGamepadDevice with 10 elements at line 1 column 3"},
      {R"([1,null,0])", "invalid length 3, expected struct HostGamepadDevice with 10 elements at line 1 column 10"},
      {R"([1,null,0,"Pad"])", "invalid length 4, expected struct HostGamepadDevice with 10 elements at line 1 column 16"},
      {R"([1,null,0,"Pad",2])", "invalid length 5, expected struct HostGamepadDevice with 10 elements at line 1 column 18"},
      {R"({"controller_id":1,"connection_generation":null})",
       "invalid type: null, expected u64 at line 1 column 47"},
      {R"({"controller_id":1,"name":"a","name":"b"})", "duplicate field `name` at line 1 column 36"},
      {R"({"supported_buttons":["paddle_left_1"]})",
       "unknown variant `paddle_left_1`, expected one of `south`, `east`, `west`, `north`, `left_shoulder`, "
       "`right_shoulder`, `left_trigger`, `right_trigger`, `select`, `start`, `mode`, `left_thumb`, `right_thumb`, "
       "`dpad_up`, `dpad_down`, `dpad_left`, `dpad_right`, `paddle_left1`, `paddle_left2`, `paddle_right1`, "
       "`paddle_right2` at line 1 column 37"},
  });
  // A device without an id or buttons still writes both members, in both forms.
  EXPECT_EQ(to_json(minimal),
            R"({"controller_id":1,"persistent_id":null,"connection_generation":0,"name":"Pad","vendor_id":2,"product_id":3,"supported_buttons":[],"axes":[],"is_external":true,"supports_rumble":false})");
  EXPECT_NE(to_json_indented(minimal).find("\"persistent_id\": null,\n  \"connection_generation\": 0,"),
            std::string::npos);
  EXPECT_NE(to_json_indented(minimal).find("\"supported_buttons\": [],"), std::string::npos);
}

TEST(Gamepads, EventAndAnswerRecords) {
  EXPECT_EQ(error_of<GamepadButtonEvent>(R"([255,"start",true,1])"), "<ok>");
  EXPECT_EQ(to_json(GamepadButtonEvent{.button = GamepadButton::PaddleRight2}),
            R"({"controller_id":0,"button":"paddle_right2","pressed":false,"event_time_nanos":0})");
  EXPECT_EQ(error_of<GamepadRumbleStep>("[65535,0,65535]"), "<ok>");
  expect_errors<GamepadButtonEvent>({
      {R"([256,"start",true,1])", "invalid value: integer `256`, expected u8 at line 1 column 4"},
  });
  expect_errors<GamepadRumbleStep>({
      {"[1,2,65536]", "invalid value: integer `65536`, expected u16 at line 1 column 10"},
      {"[1,-2,3]", "invalid value: integer `-2`, expected u16 at line 1 column 5"},
  });
  expect_errors<GamepadAxesEvent>({
      {R"({"controller_id":0,"left_x":0,"left_y":0,"right_x":0,"right_y":0,"left_trigger":0,"right_trigger":0,"hat_x":0,"event_time_nanos":0})",
       "missing field `hat_y` at line 1 column 131"},
  });
  expect_errors<GamepadAxisCapability>({
      {R"({"axis":"hat_z","flat":0})",
       "unknown variant `hat_z`, expected one of `left_x`, `left_y`, `right_x`, `right_y`, `left_trigger`, "
       "`right_trigger`, `hat_x`, `hat_y` at line 1 column 15"},
  });
  auto answer = read_ok<InteractionResponse>(R"({"remember_choice":false,"decision":"Deny","interaction_id":9})");
  EXPECT_EQ(answer, (InteractionResponse{.interaction_id = 9, .decision = InteractionDecision::Deny}));
  EXPECT_EQ(read_ok<InteractionResponse>(R"([9,"Deny",null,false])"), answer);
  expect_errors<InteractionResponse>({
      {R"([9,"Deny"])", "invalid length 2, expected struct InteractionResponse with 4 elements at line 1 column 10"},
      {R"([9,"Deny",null])", "invalid length 3, expected struct InteractionResponse with 4 elements at line 1 column 15"},
      {R"({"decision":"Ask"})", "unknown variant `Ask`, expected one of `Allow`, `Deny`, `Cancel` at line 1 column 17"},
  });
  EXPECT_EQ(error_of<InteractionChooserCandidate>(R"(["c","l","korvoApp"])"),
            "unknown variant `korvoApp`, expected `KorvoApp` or `Host` at line 1 column 19");
}

}  // namespace
}  // namespace korvo::protocol
