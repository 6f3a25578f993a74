#include <gtest/gtest.h>

#include "korvo/protocol/json.hpp"
#include "sample_types.hpp"
#include "test_support.hpp"

namespace korvo::protocol {
namespace {

using namespace samples;



TEST(KindTagged, TagAnywhereAndArrayForm) {
  const SampleSelector expected = sample_selector::Persistent{"pad-1"};
  for (const char* form : {R"({"kind":"persistent","persistent_id":"pad-1"})",
                           R"({"persistent_id":"pad-1","kind":"persistent"})", R"(["persistent","pad-1"])",
                           R"({"\u006bind":"persistent","persistent_id":"pad-1"})"}) {
    auto v = read_json_document<SampleSelector>(form);
    ASSERT_TRUE(v) << form << ": " << v.error().text();
    EXPECT_EQ(*v, expected) << form;
  }
  EXPECT_EQ(to_json(expected), R"({"kind":"persistent","persistent_id":"pad-1"})");
  EXPECT_EQ(to_json(SampleContext{sample_context::Base{}}), R"({"scope":"base"})");
  EXPECT_EQ(*read_json_document<SampleContext>(R"({"scope":"base","extra":[1,2]})"), SampleContext{sample_context::Base{}});
  EXPECT_EQ(*read_json_document<SampleContext>(R"(["base"])"), SampleContext{sample_context::Base{}});
}

TEST(KindTagged, ErrorsFromTheText) {
  const ErrorCase cases[] = {
      {R"(["persistent","a","b"])", "invalid length 2, expected 1 element in sequence at line 1 column 22"},
      {R"(["connection",1])",
       "invalid length 1, expected struct variant SampleSelector::Connection with 2 elements at line 1 column 16"},
      {"[]", "missing field `kind` at line 1 column 2"},
      {R"({"kind":"connection","kind":"connection"})", "duplicate field `kind` at line 1 column 27"},
      {R"({"persistent_id":"a"})", "missing field `kind` at line 1 column 21"},
      {R"({"kind":"Persistent"})",
       "unknown variant `Persistent`, expected `persistent` or `connection` at line 1 column 20"},
      {R"({"kind":0})", "invalid type: integer `0`, expected variant identifier at line 1 column 9"},
      {"null", "invalid type: null, expected internally tagged enum SampleSelector at line 1 column 4"},
      {R"({"kind":"connection","x":1,"controller_id":"a"})",
       "unknown field `x`, expected `controller_id` or `connection_generation` at line 1 column 47"},
      {R"({"kind":"connection","controller_id":"a","x":1})",
       "invalid type: string \"a\", expected u8 at line 1 column 47"},
      {R"({"kind":"connection","controller_id":300,"connection_generation":1})",
       "invalid value: integer `300`, expected u8 at line 1 column 67"},
      {R"({"kind":"connection","controller_id":1})", "missing field `connection_generation` at line 1 column 39"},
      {R"({"kind":"connection","controller_id":1,"controller_id":2})", "duplicate field `controller_id` at line 1 column 57"},
      {R"({"kind":"persistent","persistent_id":"a",})", "trailing comma at line 1 column 42"},
  };
  for (const auto& c : cases) EXPECT_EQ(error_of<SampleSelector>(c.doc), c.error) << c.doc;
  EXPECT_EQ(error_of<SampleContext>(R"(["base",1])"), "invalid length 1, expected 0 elements in sequence at line 1 column 10");
  EXPECT_EQ(error_of<SampleContext>(R"({"kind":"base"})"), "missing field `scope` at line 1 column 15");
  // Holding a value counts its levels, unlike skipping it.
  const std::string deep = R"({"kind":"persistent","x":)" + std::string(200, '[') + std::string(200, ']') + "}";
  EXPECT_EQ(error_of<SampleSelector>(deep), "recursion limit exceeded at line 1 column 152");
}

TEST(KindTagged, NestedInBufferedContent) {
  auto sys = [](std::string action) { return R"({"kind":"system","action":)" + action + "}"; };
  auto v = read_json_document<SampleOutput>(sys(R"({"kind":2,"action_set_id":"s"})"));
  ASSERT_TRUE(v) << v.error().text();
  EXPECT_EQ(std::get<sample_output::System>(*v).action, SampleSystemAction{sample_action::SwitchActionSet{"s"}});
  EXPECT_EQ(read_json_document<SampleOutput>(sys(R"({"kind":4})")).has_value(), true);
  EXPECT_EQ(read_json_document<SampleOutput>(sys(R"({"kind":"open_switcher","extra":1})")).has_value(), true);
  const std::pair<std::string, const char*> cases[] = {
      {sys(R"({"kind":5})"), "invalid value: integer `5`, expected variant index 0 <= i < 5"},
      {sys(R"({"kind":-1})"), "invalid type: integer `-1`, expected variant identifier"},
      {sys(R"({"kind":1.0})"), "invalid type: floating point `1.0`, expected variant identifier"},
      {sys("null"), "invalid type: null, expected internally tagged enum SampleSystemAction"},
      {sys(R"("open_switcher")"), "invalid type: string \"open_switcher\", expected internally tagged enum SampleSystemAction"},
      {sys("[]"), "missing field `kind`"},
      {sys(R"({"kind":"activate_layer","kind":"activate_layer"})"), "duplicate field `kind`"},
      {R"({"kind":"gamepad_axis","axis":{"left_x":0},"value":1})", "invalid type: integer `0`, expected unit"},
      {R"({"kind":"gamepad_axis","axis":{},"value":1})", "invalid value: map, expected map with a single key"},
      {R"({"kind":"gamepad_axis","axis":{"left_x":null,"left_y":null},"value":1})",
       "invalid value: map, expected map with a single key"},
      {R"({"kind":"gamepad_axis","axis":3,"value":1})", "invalid type: integer `3`, expected string or map"},
      {R"({"kind":"gamepad_axis","axis":"Left_x","value":1})",
       "unknown variant `Left_x`, expected one of `left_x`, `left_y`, `right_x`, `right_y`, `left_trigger`, "
       "`right_trigger`, `hat_x`, `hat_y`"},
      {R"({"kind":"gamepad_axis","axis":"left_x","value":null})", "invalid type: null, expected f32"},
      {R"({"kind":"touch_swipe","points":{},"looped":true})", "invalid type: map, expected a sequence"},
      {R"({"kind":"touch_swipe","points":[{"x":1,"y":2,"z":3}],"looped":true})",
       "unknown field `z`, expected `x` or `y`"},
      {R"({"kind":"touch_swipe","points":[],"looped":1})", "invalid type: integer `1`, expected a boolean"},
      {R"({"kind":"android_key","key_code":65536})", "invalid value: integer `65536`, expected u16"},
  };
  // Errors found in held content name no member position: the enclosing reader places them
  // where it stops, here the end of the document.
  for (const auto& [doc, error] : cases) {
    EXPECT_EQ(error_of<SampleOutput>(doc), std::string(error) + " at line 1 column " + std::to_string(doc.size()))
        << doc;
  }
  for (const char* axis : {R"("left_x")", R"({"left_x":null})", R"({"left_x":{}})"}) {
    auto a = read_json_document<SampleOutput>(std::string(R"({"kind":"gamepad_axis","value":-1,"axis":)") + axis + "}");
    ASSERT_TRUE(a) << axis << ": " << a.error().text();
    EXPECT_EQ(std::get<sample_output::GamepadAxisOut>(*a).axis, SampleAxis::LeftX);
  }
}

TEST(KindTagged, InsideRecordsAndBackAgain) {
  const SampleBinding b{"b1",
                  sample_selector::Connection{2, 9},
                  sample_context::ActionSet{"menu"},
                  {sample_output::AndroidKey{66}, sample_output::Swipe{{{0.25f, 1}, {0.5f, 0}}, true},
                   sample_output::System{sample_action::OpenControlsEditor{}}, sample_output::GamepadAxisOut{SampleAxis::HatY, -1}}};
  const std::string text = to_json(b);
  EXPECT_EQ(text,
            R"({"id":"b1","selector":{"kind":"connection","controller_id":2,"connection_generation":9},)"
            R"("context":{"scope":"action_set","action_set_id":"menu"},"outputs":[{"kind":"android_key","key_code":66},)"
            R"({"kind":"touch_swipe","points":[{"x":0.25,"y":1.0},{"x":0.5,"y":0.0}],"looped":true},)"
            R"({"kind":"system","action":{"kind":"open_controls_editor"}},{"kind":"gamepad_axis","axis":"hat_y","value":-1.0}]})");
  auto back = read_json_document<SampleBinding>(text);
  ASSERT_TRUE(back) << back.error().text();
  EXPECT_EQ(*back, b);
  auto pretty = read_json_document<SampleBinding>(to_json_indented(b));
  ASSERT_TRUE(pretty) << pretty.error().text();
  EXPECT_EQ(*pretty, b);
  // An error in a held member is placed after the record that holds the tagged value.
  EXPECT_EQ(error_of<SampleBinding>(R"({"id":"b","selector":{"kind":"connection","controller_id":"x"},"context":["base"],"outputs":[]})"),
            "invalid type: string \"x\", expected u8 at line 1 column 62");
  EXPECT_EQ(error_of<SampleBinding>(R"({"id":"b","Selector":1})"),
            "unknown field `Selector`, expected one of `id`, `selector`, `context`, `outputs` at line 1 column 20");
}

}  // namespace
}  // namespace korvo::protocol
