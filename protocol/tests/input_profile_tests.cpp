#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "input_profile_fixture.hpp"
#include "korvo/protocol/input_profile.hpp"
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/text_form.hpp"
#include "test_support.hpp"

namespace korvo::protocol {
namespace test_request {
// A launcher-protocol record that carries a profile, as the save and import requests do: it
// skips the members it does not know.
struct SaveProfile {
  std::string package_name;
  InputProfile profile;
  friend bool operator==(const SaveProfile&, const SaveProfile&) = default;
};
}  // namespace test_request

template <>
struct Describe<test_request::SaveProfile> {
  using T = test_request::SaveProfile;
  static constexpr std::string_view name = "SaveProfile";
  static constexpr auto members = std::tuple{required("package_name", &T::package_name), required("profile", &T::profile)};
};

}  // namespace korvo::protocol

KORVO_JSON_INSTANTIATE(korvo::protocol::test_request::SaveProfile);

namespace korvo::protocol {
namespace {

std::string golden(std::string_view name) {
  std::ifstream in(std::filesystem::path(KORVO_SOURCE_DIR) / "protocol/tests/golden" / name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The compact text of `doc` read as a T, or its error.
template <class T>
std::string rewrite(std::string_view doc) {
  auto v = read_json_document<T>(doc);
  return v ? to_json(*v) : "error: " + v.error().text();
}

// A text, read as one type, and its compact form.
struct RewriteCase {
  std::string (*rewrite)(std::string_view);
  const char* in;
  const char* out;
};

const std::string kId = R"("00000000-0000-0000-0000-000000000001")";
// The required members of a profile but `actions` and `bindings`, without the closing brace.
const std::string kHead =
    R"({"schema_version":1,"id":)" + kId + R"(,"revision":2,"name":"p","action_sets":[],"active_action_set":"")";
// A profile object holding only its required members.
const std::string kMinimal = kHead + R"(,"actions":[],"bindings":[]})";
// kMinimal with `members` added at its end.
std::string profile_with(std::string_view members) {
  return kMinimal.substr(0, kMinimal.size() - 1) + "," + std::string(members) + "}";
}
std::string at_column(std::string message, std::size_t column) {
  return message + " at line 1 column " + std::to_string(column);
}

TEST(InputProfile, EveryVariantMatchesTheGoldenTextsAndReadsBack) {
  const InputProfile profile = every_variant_profile();
  const std::string compact = golden("every_variant.compact.json");
  const std::string pretty = golden("every_variant.pretty.json");
  ASSERT_FALSE(compact.empty());
  EXPECT_EQ(to_json(profile), compact);
  EXPECT_EQ(input_profile_to_pretty_json(profile), pretty);
  EXPECT_TRUE(pretty.starts_with("{\n  \"schema_version\": 3,"));
  EXPECT_EQ(pretty.back(), '}');
  for (const std::string* text : {&compact, &pretty}) {
    auto back = input_profile_from_json_slice(*text);
    ASSERT_TRUE(back) << back.error().text();
    EXPECT_EQ(*back, profile);
  }
  // A profile inside a protocol record is read by the same rules.
  const std::string request = R"({"package_name":"com.example.racer","profile":)" + compact + "}";
  auto carried = read_json_document<test_request::SaveProfile>(request);
  ASSERT_TRUE(carried) << carried.error().text();
  EXPECT_EQ(carried->profile, profile);
}

TEST(InputProfile, DefaultsAreReadAndWrittenOut) {
  const std::string written = R"({"schema_version":1,"id":)" + kId +
                              R"(,"revision":2,"name":"p","package_name":null,"gamepad_visibility":"auto",)"
                              R"("touch_controller":null,"controller_assignments":[],"device_layouts":[],"action_sets":[],)"
                              R"("active_action_set":"","actions":[],"bindings":[],"variants":[]})";
  EXPECT_EQ(rewrite<InputProfile>(kMinimal), written);
  EXPECT_EQ(rewrite<InputProfile>("[1," + kId + R"(,2,"p",null,"auto",null,[],[],[],"",[],[]])"), written);
  EXPECT_EQ(rewrite<InputProfile>(profile_with(R"("touch_controller":null,"package_name":null)")), written);
  EXPECT_EQ(rewrite<InputProfile>(kMinimal + " \n\t\r "), written);

  const RewriteCase cases[] = {
      {rewrite<Binding>, R"({"id":"b","source":{"kind":"keyboard_key","key_code":57},"action_id":"a"})",
       R"({"id":"b","source":{"kind":"keyboard_key","key_code":57},"action_id":"a","context":{"scope":"base"},"activator":{"kind":"regular"}})"},
      {rewrite<Binding>, R"(["b",["mouse_wheel",true],"a"])",
       R"({"id":"b","source":{"kind":"mouse_wheel","horizontal":true},"action_id":"a","context":{"scope":"base"},"activator":{"kind":"regular"}})"},
      {rewrite<ActionSet>, R"({"id":"s","name":"S"})", R"({"id":"s","name":"S","layers":[]})"},
      {rewrite<ActionSet>, R"(["s","S"])", R"({"id":"s","name":"S","layers":[]})"},
      {rewrite<ActionDefinition>, R"(["a","A",[]])", R"({"id":"a","name":"A","outputs":[]})"},
      {rewrite<DeviceLayout>, R"({"id":"d","name":"D"})",
       R"({"id":"d","name":"D","vendor_id":null,"product_id":null,"name_contains":null,"selector":null,"axis_calibrations":[]})"},
      {rewrite<DeviceLayout>, R"(["d","D",65535,null])",
       R"({"id":"d","name":"D","vendor_id":65535,"product_id":null,"name_contains":null,"selector":null,"axis_calibrations":[]})"},
      {rewrite<AxisCalibration>, R"({"axis":"left_x","minimum":-32768,"maximum":32767,"flat":0})",
       R"({"axis":"left_x","minimum":-32768.0,"maximum":32767.0,"flat":0.0,"inverted":false,"curve":1.0})"},
      {rewrite<AxisCalibration>, R"([{"hat_y":null},0,1,0.5])",
       R"({"axis":"hat_y","minimum":0.0,"maximum":1.0,"flat":0.5,"inverted":false,"curve":1.0})"},
      {rewrite<GamepadVisibility>, R"({"hidden":null})", R"("hidden")"},
      {rewrite<LayoutVariant>, R"(["portrait",{"wide":null},[]])", R"({"orientation":"portrait","aspect":"wide","controls":[]})"},
      {rewrite<ControllerAssignment>, R"({"selector":["connection",2,9],"player":1})",
       R"({"player":1,"selector":{"kind":"connection","controller_id":2,"connection_generation":9}})"},
      // UUIDs in any of their four forms and either case are written hyphenated in lower case.
      {rewrite<ProfileId>, R"("6F1C2D3E-4B5A-4978-8695-A4B3C2D1E0F9")", R"("6f1c2d3e-4b5a-4978-8695-a4b3c2d1e0f9")"},
      {rewrite<ProfileId>, R"("6f1c2d3e4b5a49788695a4b3c2d1e0f9")", R"("6f1c2d3e-4b5a-4978-8695-a4b3c2d1e0f9")"},
      {rewrite<ProfileId>, R"("{6f1c2d3e-4b5a-4978-8695-a4b3c2d1e0f9}")", R"("6f1c2d3e-4b5a-4978-8695-a4b3c2d1e0f9")"},
      {rewrite<ProfileId>, R"("urn:uuid:6f1c2d3e-4b5a-4978-8695-a4b3c2d1e0f9")", R"("6f1c2d3e-4b5a-4978-8695-a4b3c2d1e0f9")"},
      // Packages in byte order; a package given twice keeps its later profile.
      {rewrite<ProfileAssignments>,
       R"({"packages":{"b.app":"00000000000000000000000000000001","a.app":"00000000000000000000000000000002",)"
       R"("b.app":"00000000000000000000000000000003"},"revision":7,"schema_version":1})",
       R"({"schema_version":1,"revision":7,"packages":{"a.app":"00000000-0000-0000-0000-000000000002",)"
       R"("b.app":"00000000-0000-0000-0000-000000000003"}})"},
      {rewrite<ProfileAssignments>, R"([1,2,{}])", R"({"schema_version":1,"revision":2,"packages":{}})"},
      // Floats: integers become floats, whole floats end in ".0", beyond the 32-bit range is an
      // infinity, written as null.
      {rewrite<TouchControl>, R"({"kind":"button","id":"x","center":[0.5,1],"radius":1e39})",
       R"({"kind":"button","id":"x","center":{"x":0.5,"y":1.0},"radius":null})"},
      {rewrite<TouchControl>, R"(["swipe","s",[0,0],{"y":1,"x":-1},250])",
       R"({"kind":"swipe","id":"s","start":{"x":0.0,"y":0.0},"end":{"x":-1.0,"y":1.0},"duration_ms":250})"},
      {rewrite<ActionOutput>, R"({"kind":"gamepad_axis","axis":"left_x","scale":2})",
       R"({"kind":"gamepad_axis","axis":"left_x","scale":2.0})"},
      {rewrite<ActionOutput>, R"({"kind":"scroll","horizontal":false,"scale":-1e39})",
       R"({"kind":"scroll","horizontal":false,"scale":null})"},
      // Names inside held content may be a one-member map whose value is null or {}.
      {rewrite<ActionOutput>, R"({"kind":"gamepad_button","button":{"south":{}}})",
       R"({"kind":"gamepad_button","button":"south"})"},
      {rewrite<ActionOutput>, R"(["pointer_button",1])", R"({"kind":"pointer_button","button":1})"},
      {rewrite<ActionOutput>, R"({"kind":"sequence","steps":[[100,{"pressed":true,"kind":"touch_button","control_id":"f"}]]})",
       R"({"kind":"sequence","steps":[{"delay_ms":100,"output":{"kind":"touch_button","control_id":"f","pressed":true}}]})"},
      {rewrite<ActionOutput>, R"({"kind":"system","action":{"kind":"open_controls_editor","extra":[1]}})",
       R"({"kind":"system","action":{"kind":"open_controls_editor"}})"},
      {rewrite<Activator>, R"(["long_press",500,true])", R"({"kind":"long_press","threshold_ms":500,"also_regular":true})"},
      {rewrite<Activator>, R"({"window_ms":5,"kind":"chord","with":[]})", R"({"kind":"chord","with":[],"window_ms":5})"},
      {rewrite<Activator>, R"({"kind":"turbo","toggled":false,"hz":255})", R"({"kind":"turbo","hz":255,"toggled":false})"},
      {rewrite<BindingContext>, R"({"scope":"base","layer_id":"l"})", R"({"scope":"base"})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rewrite(c.in), c.out) << c.in;
}

// Where the tag stands, and which tags are accepted where.
TEST(InputProfile, KindTagRules) {
  const RewriteCase cases[] = {
      // First, in the middle, last: one value, written with the tag first.
      {rewrite<TouchControl>, R"({"kind":"stick","id":"s","center":[0,0],"radius":1,"deadzone":0,"curve":2})",
       R"({"kind":"stick","id":"s","center":{"x":0.0,"y":0.0},"radius":1.0,"deadzone":0.0,"curve":2.0})"},
      {rewrite<TouchControl>, R"({"id":"s","center":[0,0],"kind":"stick","radius":1,"deadzone":0,"curve":2})",
       R"({"kind":"stick","id":"s","center":{"x":0.0,"y":0.0},"radius":1.0,"deadzone":0.0,"curve":2.0})"},
      {rewrite<TouchControl>, R"({"id":"s","center":[0,0],"radius":1,"deadzone":0,"curve":2,"kind":"stick"})",
       R"({"kind":"stick","id":"s","center":{"x":0.0,"y":0.0},"radius":1.0,"deadzone":0.0,"curve":2.0})"},
      {rewrite<BindingContext>, R"({"layer_id":"l","scope":"layer"})", R"({"scope":"layer","layer_id":"l"})"},
      {rewrite<PhysicalControl>, R"({"key_code":57,"kind":"keyboard_key"})", R"({"kind":"keyboard_key","key_code":57})"},
      {rewrite<PhysicalControl>, R"(["gamepad_stick","right"])", R"({"kind":"gamepad_stick","stick":"right"})"},
      // Inside held content the tag may be the variant's index.
      {rewrite<Activator>, R"({"kind":"chord","with":[{"kind":2,"horizontal":true},[5,"left"]],"window_ms":1})",
       R"({"kind":"chord","with":[{"kind":"mouse_wheel","horizontal":true},{"kind":"gamepad_stick","stick":"left"}],"window_ms":1})"},
      {rewrite<ActionOutput>, R"({"kind":"system","action":{"action_set_id":"m","kind":2}})",
       R"({"kind":"system","action":{"kind":"switch_action_set","action_set_id":"m"}})"},
      {rewrite<ActionOutput>, R"({"kind":"system","action":[4]})", R"({"kind":"system","action":{"kind":"open_controls_editor"}})"},
      {rewrite<ActionOutput>, R"({"kind":"sequence","steps":[{"output":{"kind":1,"button":"east","pressed":false},"delay_ms":3}]})",
       R"({"kind":"sequence","steps":[{"delay_ms":3,"output":{"kind":"gamepad_button","button":"east","pressed":false}}]})"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.rewrite(c.in), c.out) << c.in;

  const std::string chord = R"({"kind":"chord","window_ms":1,"with":[)";
  const std::string system = R"({"kind":"system","action":)";
  const std::string step = R"({"kind":"sequence","steps":[{"delay_ms":0,"output":)";
  const std::pair<std::string, std::string> errors[] = {
      {error_of<TouchControl>(R"({"kind":"button","kind":"stick"})"), "duplicate field `kind` at line 1 column 23"},
      {error_of<TouchControl>(R"({"id":"x"})"), "missing field `kind` at line 1 column 10"},
      {error_of<TouchControl>("[]"), "missing field `kind` at line 1 column 2"},
      {error_of<BindingContext>(R"({"kind":"base"})"), "missing field `scope` at line 1 column 15"},
      {error_of<BindingContext>(R"("base")"), "invalid type: string \"base\", expected internally tagged enum BindingContext at line 1 column 6"},
      {error_of<TouchControl>(R"({"Kind":"stick","kind":"button"})"),
       "unknown field `Kind`, expected one of `id`, `center`, `radius` at line 1 column 32"},
      {error_of<TouchControl>(R"({"kind":"Button"})"),
       "unknown variant `Button`, expected one of `button`, `stick`, `swipe` at line 1 column 16"},
      {error_of<Activator>(R"({"kind":"LongPress"})"),
       "unknown variant `LongPress`, expected one of `regular`, `long_press`, `double_press`, `chord`, `toggle`, `turbo` "
       "at line 1 column 19"},
      // In the text the tag is a string only.
      {error_of<ActionOutput>(R"({"kind":2,"button":"south"})"), "invalid type: integer `2`, expected variant identifier at line 1 column 9"},
      {error_of<PhysicalControl>(R"(["mouse_wheel",true])") , "<ok>"},
      {error_of<PhysicalControl>(R"([2,true])"), "invalid type: integer `2`, expected variant identifier at line 1 column 2"},
      {error_of<Activator>(chord + R"({"kind":6,"x":1}]})"),
       at_column("invalid value: integer `6`, expected variant index 0 <= i < 6", chord.size() + 18)},
      {error_of<ActionOutput>(system + R"({"kind":5}})"), at_column("invalid value: integer `5`, expected variant index 0 <= i < 5", system.size() + 11)},
      {error_of<ActionOutput>(step + R"({"kind":3}}]})"), at_column("invalid value: integer `3`, expected variant index 0 <= i < 3", step.size() + 13)},
      {error_of<ActionOutput>(system + R"({"kind":"activate_layer","kind":0}})"),
       at_column("duplicate field `kind`", system.size() + 35)},
      {error_of<ActionOutput>(system + R"({"layer_id":"l"}})"), at_column("missing field `kind`", system.size() + 17)},
      {error_of<ActionOutput>(system + R"({"kind":-1}})"), at_column("invalid type: integer `-1`, expected variant identifier", system.size() + 12)},
      {error_of<ActionOutput>(system + R"("open_switcher"})"),
       at_column("invalid type: string \"open_switcher\", expected internally tagged enum SystemAction", system.size() + 16)},
      {error_of<ActionOutput>(step + R"({"kind":"TouchButton"}}]})"),
       at_column("unknown variant `TouchButton`, expected one of `android_key`, `gamepad_button`, `touch_button`", step.size() + 25)},
      // Over-long and short arrays.
      {error_of<TouchControl>(R"(["button","x",[0,0],1,2])"), "invalid length 4, expected 3 elements in sequence at line 1 column 24"},
      {error_of<TouchControl>(R"(["stick","s",[0,0],1])"),
       "invalid length 3, expected struct variant TouchControl::Stick with 5 elements at line 1 column 21"},
      {error_of<Activator>(R"(["long_press",500,true,1])"), "invalid length 3, expected 2 elements in sequence at line 1 column 25"},
      {error_of<Activator>(R"(["regular",1])"), "invalid length 1, expected 0 elements in sequence at line 1 column 13"},
      {error_of<BindingContext>(R"(["base",{}])"), "invalid length 1, expected 0 elements in sequence at line 1 column 11"},
      {error_of<PhysicalControl>(R"(["keyboard_key",1,2])"), "invalid length 2, expected 1 element in sequence at line 1 column 20"},
      {error_of<PhysicalControl>(R"(["keyboard_key"])"),
       "invalid length 0, expected struct variant PhysicalControl::KeyboardKey with 1 element at line 1 column 16"},
      {error_of<ActionOutput>(R"(["gamepad_axis","left_x",1,2])"), "invalid length 3, expected 2 elements in sequence at line 1 column 29"},
      {error_of<ActionOutput>(system + R"(["open_switcher",1]})"), at_column("invalid length 1, expected 0 elements in sequence", system.size() + 20)},
      {error_of<ActionOutput>(system + R"(["activate_layer"]})"),
       at_column("invalid length 0, expected struct variant SystemAction::ActivateLayer with 1 element", system.size() + 19)},
      {error_of<ActionOutput>(step + R"(["touch_button","f"]}]})"),
       at_column("invalid length 1, expected struct variant SequenceOutput::TouchButton with 2 elements", step.size() + 23)},
      {error_of<TouchControl>(R"(["button","x",[0,0,0],1])"), "invalid length 3, expected 2 elements in sequence at line 1 column 24"},
      {error_of<TouchControl>(R"(["button","x",[0],1])"), "invalid length 1, expected struct NormalizedPoint with 2 elements at line 1 column 20"},
      {error_of<ActionOutput>(R"(["sequence",[[1]]])"), "invalid length 1, expected struct SequenceStep with 2 elements at line 1 column 18"},
      {error_of<ActionOutput>(R"(["sequence",[[1,["android_key",1,true],2]]])"),
       "invalid length 3, expected 2 elements in sequence at line 1 column 43"},
  };
  for (const auto& [got, want] : errors) EXPECT_EQ(got, want);
}

TEST(InputProfile, ProfileErrorsAndPositions) {
  const std::string short4 = "[1," + kId + R"(,2,"p"])";
  const std::string short7 = "[1," + kId + R"(,2,"p",null,"auto",null])";
  const std::string long15 = "[1," + kId + R"(,2,"p",null,"auto",null,[],[],[],"",[],[],[],1])";
  const ErrorCase fixed[] = {
      {"true", "invalid type: boolean `true`, expected struct InputProfile at line 1 column 4"},
      {R"({"schema_version":1})", "missing field `id` at line 1 column 20"},
      {R"({"schema_version":1,"schema_version":1})", "duplicate field `schema_version` at line 1 column 36"},
      {R"({"schema_version":1,"Name":"p"})",
       "unknown field `Name`, expected one of `schema_version`, `id`, `revision`, `name`, `package_name`, "
       "`gamepad_visibility`, `touch_controller`, `controller_assignments`, `device_layouts`, `action_sets`, "
       "`active_action_set`, `actions`, `bindings`, `variants` at line 1 column 26"},
      {R"({"id":"abc"})", "UUID parsing failed: invalid length: found 3 at line 1 column 11"},
      {R"({"id":5})", "invalid type: integer `5`, expected a formatted UUID string at line 1 column 7"},
      {R"({"revision":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 14"},
      {R"({"schema_version":4294967296})", "invalid value: integer `4294967296`, expected u32 at line 1 column 28"},
      {R"({"touch_controller":256})", "invalid value: integer `256`, expected u8 at line 1 column 23"},
      {R"({"gamepad_visibility":null})", "expected value at line 1 column 23"},
      {R"({"gamepad_visibility":"Hidden"})",
       "unknown variant `Hidden`, expected one of `auto`, `hidden`, `exposed` at line 1 column 30"},
      {R"({"gamepad_visibility":{"hidden":{}}})", "invalid type: map, expected unit at line 1 column 32"},
      {R"({"gamepad_visibility":{"hidden":null,"auto":null}})", "expected value at line 1 column 36"},
      {R"({"controller_assignments":[{"player":-1}]})", "invalid value: integer `-1`, expected u8 at line 1 column 39"},
      {R"({"controller_assignments":[[1]]})",
       "invalid length 1, expected struct ControllerAssignment with 2 elements at line 1 column 30"},
      {R"({"controller_assignments":[{"player":1,"selector":{"kind":"persistent","persistent_id":"p","player":2}}]})",
       "unknown field `player`, expected `persistent_id` at line 1 column 103"},
      {R"({"variants":null})", "invalid type: null, expected a sequence at line 1 column 16"},
  };
  for (const auto& c : fixed) EXPECT_EQ(error_of<InputProfile>(c.doc), c.error) << c.doc;

  EXPECT_EQ(error_of<InputProfile>(short4),
            at_column("invalid length 4, expected struct InputProfile with 14 elements", short4.size()));
  EXPECT_EQ(error_of<InputProfile>(short7),
            at_column("invalid length 9, expected struct InputProfile with 14 elements", short7.size()));
  EXPECT_EQ(error_of<InputProfile>(long15), at_column("trailing characters", long15.size() - 1));
  EXPECT_EQ(input_profile_from_json_slice(kMinimal + " x").error().text(),
            at_column("trailing characters", kMinimal.size() + 2));
  const std::string actions = kHead + R"(,"bindings":[],"actions":[{"id":"a","name":"A"}]})";
  EXPECT_EQ(error_of<InputProfile>(actions), at_column("missing field `outputs`", actions.size() - 2));
}

// Errors in members, in the text and in held content. The latter carry no position of their
// own: the record or list around the tagged value places them where it stops.
TEST(InputProfile, MemberErrors) {
  const std::pair<std::string, std::string> cases[] = {
      {error_of<DeviceLayout>(R"(["d"])"), "invalid length 1, expected struct DeviceLayout with 7 elements at line 1 column 5"},
      {error_of<DeviceLayout>(R"(["d","D",null,null,null,null,[],1])"), "trailing characters at line 1 column 33"},
      {error_of<DeviceLayout>(R"({"vendor_id":65536})"), "invalid value: integer `65536`, expected u16 at line 1 column 18"},
      {error_of<DeviceLayout>(R"({"vendor_id":"1234"})"), "invalid type: string \"1234\", expected u16 at line 1 column 19"},
      {error_of<DeviceLayout>(R"({"axis_calibrations":null})"), "invalid type: null, expected a sequence at line 1 column 25"},
      {error_of<DeviceLayout>(R"({"id":"d","name":"D","vid":1})"),
       "unknown field `vid`, expected one of `id`, `name`, `vendor_id`, `product_id`, `name_contains`, `selector`, "
       "`axis_calibrations` at line 1 column 26"},
      {error_of<AxisCalibration>(R"(["left_x",0,1])"), "invalid length 3, expected struct AxisCalibration with 6 elements at line 1 column 14"},
      {error_of<AxisCalibration>(R"({"curve":null})"), "invalid type: null, expected f32 at line 1 column 13"},
      {error_of<AxisCalibration>(R"({"axis":"LEFT_X"})"),
       "unknown variant `LEFT_X`, expected one of `left_x`, `left_y`, `right_x`, `right_y`, `left_trigger`, "
       "`right_trigger`, `hat_x`, `hat_y` at line 1 column 16"},
      {error_of<AxisCalibration>(R"({"deadzone":1})"),
       "unknown field `deadzone`, expected one of `axis`, `minimum`, `maximum`, `flat`, `inverted`, `curve` at line 1 column 11"},
      {error_of<LayoutVariant>(R"(["portrait","standard"])"), "invalid length 2, expected struct LayoutVariant with 3 elements at line 1 column 23"},
      {error_of<LayoutVariant>(R"({"orientation":"Portrait"})"),
       "unknown variant `Portrait`, expected `portrait` or `landscape` at line 1 column 25"},
      {error_of<LayoutVariant>(R"({"orientation":"portrait","aspect":"wide"})"), "missing field `controls` at line 1 column 42"},
      {error_of<ActionLayer>(R"(["l"])"), "invalid length 1, expected struct ActionLayer with 2 elements at line 1 column 5"},
      {error_of<ActionSet>(R"({"layers":null})"), "invalid type: null, expected a sequence at line 1 column 14"},
      {error_of<ActionSet>(R"({})"), "missing field `id` at line 1 column 2"},
      {error_of<Binding>(R"(["b",["keyboard_key",1]])"), "invalid length 2, expected struct Binding with 5 elements at line 1 column 24"},
      {error_of<Binding>(R"({"id":"b"})"), "missing field `source` at line 1 column 10"},
      {error_of<Binding>(R"({"id":"b","kind":1})"),
       "unknown field `kind`, expected one of `id`, `source`, `action_id`, `context`, `activator` at line 1 column 16"},
      // Held content: placed after the tagged value's record.
      {error_of<Binding>(R"({"source":{"kind":"mouse_wheel"},"id":"b"})"), "missing field `horizontal` at line 1 column 32"},
      {error_of<Binding>(R"({"source":{"kind":"mouse_wheel","horizontal":1},"id":"b"})"),
       "invalid type: integer `1`, expected a boolean at line 1 column 47"},
      {error_of<Binding>(R"({"source":{"kind":"keyboard_key","key_code":1.0},"id":"b"})"),
       "invalid type: floating point `1.0`, expected u16 at line 1 column 48"},
      {error_of<Binding>(R"({"source":{"kind":"gamepad_axis","axis":"left_x","x":1}})"),
       "unknown field `x`, expected `axis` at line 1 column 56"},
      {error_of<Binding>(R"({"source":{"kind":"gamepad_button","button":{"south":0}}})"),
       "invalid type: integer `0`, expected unit at line 1 column 57"},
      {error_of<Binding>(R"({"source":{"kind":"gamepad_button","button":{}}})"),
       "invalid value: map, expected map with a single key at line 1 column 48"},
      {error_of<Binding>(R"({"source":{"kind":"gamepad_stick","stick":3}})"),
       "invalid type: integer `3`, expected string or map at line 1 column 45"},
      {error_of<Binding>(R"({"activator":{"kind":"long_press","threshold_ms":500}})"), "missing field `also_regular` at line 1 column 54"},
      {error_of<Binding>(R"({"activator":{"kind":"long_press","threshold_ms":500.0,"also_regular":true}})"),
       "invalid type: floating point `500.0`, expected u64 at line 1 column 76"},
      {error_of<Binding>(R"({"activator":{"kind":"long_press","threshold_ms":-1,"also_regular":true}})"),
       "invalid value: integer `-1`, expected u64 at line 1 column 73"},
      {error_of<Binding>(R"({"activator":{"kind":"long_press","threshold_ms":18446744073709551616,"also_regular":true}})"),
       "invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 91"},
      {error_of<Binding>(R"({"activator":{"kind":"turbo","hz":-0,"toggled":true}})"),
       "invalid type: floating point `-0.0`, expected u8 at line 1 column 53"},
      {error_of<Binding>(R"({"activator":{"kind":"long_press","x":0}})"),
       "unknown field `x`, expected `threshold_ms` or `also_regular` at line 1 column 41"},
      {error_of<Binding>(R"({"activator":{"kind":"turbo","hz":256,"toggled":true}})"), "invalid value: integer `256`, expected u8 at line 1 column 54"},
      {error_of<Binding>(R"({"activator":{"kind":"double_press","window_ms":1,"window_ms":2}})"),
       "duplicate field `window_ms` at line 1 column 65"},
      {error_of<Binding>(R"({"context":{"scope":"layer","layer_id":null}})"), "invalid type: null, expected a string at line 1 column 45"},
      {error_of<TouchControl>(R"({"kind":"stick","id":"s","center":[0,0],"radius":1,"deadzone":0})"), "missing field `curve` at line 1 column 64"},
      {error_of<TouchControl>(R"({"kind":"stick","size":1})"),
       "unknown field `size`, expected one of `id`, `center`, `radius`, `deadzone`, `curve` at line 1 column 25"},
      {error_of<TouchControl>(R"({"kind":"button","id":"x","center":null,"radius":1})"),
       "invalid type: null, expected struct NormalizedPoint at line 1 column 51"},
      {error_of<TouchControl>(R"({"kind":"button","id":"x","center":{"x":1},"radius":1})"), "missing field `y` at line 1 column 54"},
      {error_of<TouchControl>(R"({"kind":"button","id":"x","center":{"x":1,"y":1,"z":1},"radius":1})"),
       "unknown field `z`, expected `x` or `y` at line 1 column 66"},
      {error_of<TouchControl>(R"({"kind":"swipe","id":"s","start":[0,0],"end":[1,1],"duration_ms":-5})"),
       "invalid value: integer `-5`, expected u64 at line 1 column 68"},
      {error_of<TouchControl>(R"({"kind":"swipe","id":"s","start":[0,0],"end":[1,1],"duration_ms":2.5})"),
       "invalid type: floating point `2.5`, expected u64 at line 1 column 69"},
      {error_of<TouchControl>(R"({"kind":"button","id":7})"), "invalid type: integer `7`, expected a string at line 1 column 24"},
      {error_of<ActionOutput>(R"({"kind":"android_key","key_code":65536})"), "invalid value: integer `65536`, expected u16 at line 1 column 39"},
      {error_of<ActionOutput>(R"({"kind":"touch_button","control_id":"f","x":1})"),
       "unknown field `x`, expected `control_id` at line 1 column 46"},
      {error_of<ActionOutput>(R"({"kind":"gamepad_axis","x":1})"), "unknown field `x`, expected `axis` or `scale` at line 1 column 29"},
      {error_of<ActionOutput>(R"({"kind":"sequence","steps":{}})"), "invalid type: map, expected a sequence at line 1 column 30"},
      {error_of<ActionOutput>(R"({"kind":"sequence","steps":[1]})"), "invalid type: integer `1`, expected struct SequenceStep at line 1 column 31"},
      {error_of<ActionOutput>(R"({"kind":"sequence","steps":[{"delay_ms":1,"output":1}]})"),
       "invalid type: integer `1`, expected internally tagged enum SequenceOutput at line 1 column 55"},
      {error_of<ActionOutput>(R"({"kind":"sequence","steps":[{"delay_ms":1,"pressed":true}]})"),
       "unknown field `pressed`, expected `delay_ms` or `output` at line 1 column 59"},
      {error_of<ActionDefinition>(R"({"id":"a","name":"A","outputs":[{"kind":"scroll","horizontal":1,"scale":1}]})"),
       "invalid type: integer `1`, expected a boolean at line 1 column 75"},
      {error_of<ActionDefinition>(R"({"id":"a","name":"A","outputs":[7]})"),
       "invalid type: integer `7`, expected internally tagged enum ActionOutput at line 1 column 33"},
      // The first offending pair in document order decides.
      {error_of<ControllerSelector>(R"({"kind":"connection","x":1,"controller_id":"2"})"),
       "unknown field `x`, expected `controller_id` or `connection_generation` at line 1 column 47"},
      {error_of<ControllerSelector>(R"({"kind":"connection","controller_id":"2","x":1})"),
       "invalid type: string \"2\", expected u8 at line 1 column 47"},
  };
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

// The declared names are what the one-line text form shows.
TEST(InputProfile, TextFormUsesTheDeclaredNames) {
  const Binding binding{"b", physical::GamepadButton{GamepadButton::DpadUp}, "a", context::Base{},
                        activator::LongPress{500, true}};
  EXPECT_EQ(to_text_form(binding),
            "Binding { id: \"b\", source: GamepadButton { button: DpadUp }, action_id: \"a\", context: Base, "
            "activator: LongPress { threshold_ms: 500, also_regular: true } }");
  const ProfileAssignments assignments{1, 2, {{"a.app", every_variant_profile().id}}};
  EXPECT_EQ(to_text_form(assignments),
            "ProfileAssignments { schema_version: 1, revision: 2, packages: {\"a.app\": "
            "ProfileId(6f1c2d3e-4b5a-4978-8695-a4b3c2d1e0f9)} }");
  const std::string profile = to_text_form(every_variant_profile());
  for (const char* shown : {"InputProfile { schema_version: 3, id: ProfileId(", "package_name: Some(\"com.example.racer\")",
                            "touch_controller: Some(2)", "Persistent { persistent_id: \"usb-045e-028e\" }",
                            "selector: None", "OpenControlsEditor", "context: ActionSet { action_set_id: \"driving\" }",
                            "Turbo { hz: 10, toggled: false }", "Swipe { id: \"swipe-up\", start: NormalizedPoint { x: 0.5,"})
    EXPECT_NE(profile.find(shown), std::string::npos) << shown << " in " << profile;
}

TEST(InputProfile, NestingBudget) {
  const std::string deep = std::string(200, '[') + kMinimal + std::string(200, ']');
  // Under an unknown key of a protocol record the value is skipped, at any depth.
  auto carried = read_json_document<test_request::SaveProfile>(R"({"junk":)" + deep + R"(,"package_name":"a","profile":)" +
                                                               kMinimal + "}");
  ASSERT_TRUE(carried) << carried.error().text();
  EXPECT_EQ(carried->profile.name, "p");
  // A profile refuses an unknown key before looking at its value.
  EXPECT_EQ(error_of<InputProfile>(R"({"junk":)" + deep + "}"),
            "unknown field `junk`, expected one of `schema_version`, `id`, `revision`, `name`, `package_name`, "
            "`gamepad_visibility`, `touch_controller`, `controller_assignments`, `device_layouts`, `action_sets`, "
            "`active_action_set`, `actions`, `bindings`, `variants` at line 1 column 7");
  // Held members count against the budget: profile, list, binding and source take four levels,
  // so the 124th bracket of the extra member is the 128th.
  const std::string head = kHead + R"(,"actions":[],"bindings":[{"id":"b","action_id":"a","source":{"kind":"keyboard_key","x":)";
  const std::string doc = head + std::string(200, '[') + std::string(200, ']') + "}}]}";
  EXPECT_EQ(input_profile_from_json_slice(doc).error().text(), at_column("recursion limit exceeded", head.size() + 124));
  // The message's own levels count too.
  const std::string frame = R"({"package_name":"a","profile":)" + head + std::string(123, '[') + std::string(123, ']') + "}}]}}";
  EXPECT_EQ(error_of<test_request::SaveProfile>(frame), at_column("recursion limit exceeded", 30 + head.size() + 123));
  const std::string fits = head + std::string(123, '[') + std::string(123, ']') + "}}]}";
  EXPECT_EQ(input_profile_from_json_slice(fits).error().text(), at_column("unknown field `x`, expected `key_code`", fits.size() - 2));
}

}  // namespace
}  // namespace korvo::protocol
