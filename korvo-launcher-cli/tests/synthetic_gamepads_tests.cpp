#include <gtest/gtest.h>

#include "execute/execute.hpp"
#include "family_fixture.hpp"
#include "korvo/support/file.hpp"

namespace korvo::cli {
namespace {

namespace p = protocol;
namespace request = protocol::request;
namespace response = protocol::response;

struct SyntheticGamepads : testing::FamilyTest {
  testing::Outcome gamepads(CliCommand command) {
    return run([&] { return run_daemon_command(command, endpoint); });
  }
};

TEST_F(SyntheticGamepads, StateIsPrintedWheneverTheDaemonSendsIt) {
  p::SyntheticGamepadState state;
  state.devices.push_back({});
  state.devices[0].name = "Pad";
  state.rumble_records.push_back({7, 0, false, {}});
  answer("GetSyntheticGamepadState", response::SyntheticGamepadState{{state}});
  auto shown = gamepads(command::SyntheticGamepadsState{});
  EXPECT_EQ(shown.out, p::to_json_indented(state) + "\n");
  EXPECT_TRUE(shown.out.starts_with("{\n  \"devices\": [\n    {\n")) << shown.out;

  answer("GetSyntheticGamepadState", response::Ack{});
  auto ack = gamepads(command::SyntheticGamepadsState{});
  EXPECT_EQ(ack.error(), "");
  EXPECT_EQ(ack.out, "");

  answer("ClearSyntheticGamepadRumble", response::SyntheticGamepadState{{state}});
  EXPECT_EQ(gamepads(command::SyntheticGamepadsClearRumble{}).out, p::to_json_indented(state) + "\n");
  answer("ClearSyntheticGamepadRumble", response::Extensions{});
  EXPECT_EQ(gamepads(command::SyntheticGamepadsClearRumble{}).error(), "unexpected admin payload: Extensions([])");
}

TEST_F(SyntheticGamepads, FilesAreSentAsRead) {
  answer("", response::Ack{}, 3);
  EXPECT_EQ(gamepads(command::SyntheticGamepadsSet{write("none.json", " [] ")}).error(), "");
  EXPECT_EQ(sent<request::SetSyntheticGamepads>()[0].devices.size(), 0u);

  const std::string button = write("button.json", R"({"controller_id":1,"button":"north","pressed":true,"event_time_nanos":5})");
  EXPECT_EQ(gamepads(command::SyntheticGamepadsButton{button}).error(), "");
  EXPECT_EQ(sent<request::InjectSyntheticGamepadButton>()[0].event,
            (p::GamepadButtonEvent{1, p::GamepadButton::North, true, 5}));

  p::GamepadAxesEvent axes{2, 0.5f, -0.5f, 0, 0, 1, 0, 0, 0, 9};
  EXPECT_EQ(gamepads(command::SyntheticGamepadsAxes{write("axes.json", p::to_json(axes))}).error(), "");
  EXPECT_EQ(sent<request::InjectSyntheticGamepadAxes>()[0].event, axes);
}

TEST_F(SyntheticGamepads, FilesThatDoNotReadSendNothing) {
  const std::string missing = dir / "missing.json";
  EXPECT_EQ(gamepads(command::SyntheticGamepadsSet{missing}).error(),
            "failed to read " + missing + ": No such file or directory (os error 2)");
  const std::string bad_button =
      write("button.json", R"({"controller_id":1,"button":"turbo","pressed":true,"event_time_nanos":5})");
  auto refused = gamepads(command::SyntheticGamepadsButton{bad_button});
  EXPECT_TRUE(refused.error().starts_with("failed to parse " + bad_button + ": unknown variant `turbo`, expected one of"))
      << refused.error();
  const std::string object = write("devices.json", "{}");
  EXPECT_TRUE(gamepads(command::SyntheticGamepadsSet{object}).error().starts_with("failed to parse " + object + ": "));
  const std::string trailing = write("axes.json", p::to_json(p::GamepadAxesEvent{}) + "x");
  EXPECT_TRUE(gamepads(command::SyntheticGamepadsAxes{trailing}).error().starts_with(
      "failed to parse " + trailing + ": trailing characters"));
  std::string huge = p::to_json(p::GamepadAxesEvent{});
  const std::size_t left_y = huge.find("\"left_y\":");
  ASSERT_NE(left_y, std::string::npos) << huge;
  huge.replace(left_y, huge.find(',', left_y) - left_y, "\"left_y\":1e300");
  const std::string overflowing = write("huge.json", huge);
  EXPECT_EQ(gamepads(command::SyntheticGamepadsAxes{overflowing}).error(),
            "failed to parse " + overflowing + ": left_y is out of range for its number type");
  EXPECT_TRUE(sent_variants().empty());
}

}  // namespace
}  // namespace korvo::cli
