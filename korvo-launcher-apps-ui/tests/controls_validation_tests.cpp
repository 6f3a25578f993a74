/*
 * Checks validate_input_profile by breaking a known-good profile one way at a time and comparing
 * the reported problem, as text, with the expected path and message. The small accessors reach
 * into fixed positions of the profile from valid_controls_profile, so the order of entries in that
 * fixture is part of what these tests rely on. One test holds the fixture itself valid, a table
 * then walks the rules and their limits, and the last test breaks several rules at once to pin
 * which is reported. Since the validator returns a single problem, the order of its checks is
 * visible behaviour here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "controls_fixture.hpp"
#include "controls_validation.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
using P = p::InputProfile;

// Folds both outcomes into one string so that a single comparison covers acceptance, path and
// wording. A profile without a problem gives "valid"; otherwise the result is the problem's
// display text, for example "revision: must be non-zero".
std::string verdict(const P& profile) {
  auto problem = validate_input_profile(profile);
  return problem ? problem->display() : "valid";
}

// Builds text whose byte count differs from its character count. The euro sign takes three bytes
// in UTF-8, so 43 copies are 129 bytes: far below 128 characters, yet one byte over the name
// limit, which shows that the limit counts bytes.
std::string repeated(std::string_view piece, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += piece;
  return out;
}

// Returns a reference into the profile, so a change made through it lands in the profile under
// test. The indexes match the "actions[4].outputs[0]" paths in the expected strings. If the
// fixture puts another kind of output there, std::get throws std::bad_variant_access instead of
// returning a wrong object.
p::output::Sequence& combo(P& profile) { return std::get<p::output::Sequence>(profile.actions[4].outputs[0]); }
// Binding 3 must carry a chord activator in the fixture. Its source is key 42 and its member list
// has at least two entries, because one row overwrites the second member and another adds key 42
// to collide with the source.
p::activator::Chord& chord(P& profile) { return std::get<p::activator::Chord>(profile.bindings[3].activator); }
// This and the next two helpers edit variant 0 alone; variant 1 keeps its own controls. In the
// fixture, slot 0 is a button, slot 1 a stick and slot 2 a swipe, and the expected paths use the
// same indexes.
p::touch::Stick& stick(P& profile) { return std::get<p::touch::Stick>(profile.variants[0].controls[1]); }
p::touch::Swipe& swipe(P& profile) { return std::get<p::touch::Swipe>(profile.variants[0].controls[2]); }
p::touch::Button& button(P& profile) { return std::get<p::touch::Button>(profile.variants[0].controls[0]); }
// The index j is not checked. The rows use 0 and 1, so the first device layout needs at least two
// calibrations, and they must be for different axes or the fixture would itself be rejected as a
// duplicate.
p::AxisCalibration& calibration(P& profile, int j) { return profile.device_layouts[0].axis_calibrations[j]; }
// Replaces the whole sequence with count equal steps, not necessarily five.
void five_steps_of(P& profile, int count) {
  // Each step waits 2000 ms, the longest a single step may, so the limit on one step stays
  // satisfied and the total alone decides. Five steps add up to 10000 ms and pass; six add up to
  // 12000 ms and fail.
  combo(profile).steps.assign(count, {2000, p::sequence_output::AndroidKey{29, true}});
}

// This is the baseline for the other tests. If the fixture has a problem of its own, rows that
// expect "valid" fail and others may report that problem instead of theirs, so look at this result
// first.
TEST(ControlsValidation, TheFixtureIsValid) { EXPECT_EQ(verdict(valid_controls_profile()), "valid"); }

// Where a rule has a limit, rows tend to sit on it and just past it: a name of 128 bytes passes
// and one of 129 fails. A limit moved by one, or a < turned into <=, then shows up as a changed
// verdict. When a limit changes on purpose, both rows and the message text need to move with it.
TEST(ControlsValidation, EachRuleReportsItsPathAndMessageAndItsBoundsPass) {
  // Comparisons such as < and > are false for NaN, so a check written as "below the minimum or
  // above the maximum" would let it through; the NaN rows guard against that. Being constexpr, the
  // value can be read even in a lambda that captures nothing, as the "scale NaN" row does.
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  constexpr float inf = std::numeric_limits<float>::infinity();
  // One row: a label, a single edit to a fresh fixture, and the full text expected afterwards.
  struct Case {
    const char* what;
    // Edits the profile in place through the reference. std::function lets lambdas with and
    // without captures share one array.
    std::function<void(P&)> change;
    // Compared as a whole, so rewording a message or renaming a path segment in the validator
    // breaks the matching rows.
    std::string want;
  };
  // Some rows pin finer points. A duplicate is reported at the later entry, so index 1 rather than
  // 0. Layer ids must be unique across action sets, not just inside one. References are matched
  // exactly by case, so "Drive" does not find "drive", and by kind: "drive" names a set but is
  // refused as a layer, and "fire" names a button but is refused as a stick. A flat of -0.0 passes
  // because it compares equal to zero.
  const Case cases[] = {
      // the profile's own fields
      {"schema 2", [](P& x) { x.schema_version = 2; }, "schema_version: unsupported input profile schema 2; expected 1"},
      {"blank name", [](P& x) { x.name = "   "; }, "name: must not be empty"},
      {"no-break spaces", [](P& x) { x.name = "\u00a0\u00a0"; }, "name: must not be empty"},
      {"ideographic space", [](P& x) { x.name = "\u3000"; }, "name: must not be empty"},
      {"128 bytes", [](P& x) { x.name = std::string(128, 'a'); }, "valid"},
      {"129 bytes", [](P& x) { x.name = std::string(129, 'a'); }, "name: must be at most 128 bytes"},
      {"43 three-byte characters", [](P& x) { x.name = repeated("\u20ac", 43); }, "name: must be at most 128 bytes"},
      {"blanks count", [](P& x) { x.name = " a "; }, "valid"},
      {"revision 0", [](P& x) { x.revision = 0; }, "revision: must be non-zero"},
      {"no package", [](P& x) { x.package_name.reset(); }, "valid"},
      {"empty package", [](P& x) { x.package_name = ""; }, "package_name: must not be empty"},
      {"touch 15", [](P& x) { x.touch_controller = 15; }, "valid"},
      {"touch 16", [](P& x) { x.touch_controller = 16; }, "touch_controller: must be in the range 0..=15"},
      {"257 bindings", [](P& x) { x.bindings.resize(257, x.bindings[0]); }, "bindings: must contain at most 256 entries"},
      // action sets
      {"no action sets", [](P& x) { x.action_sets.clear(); }, "action_sets: must contain at least one action set"},
      {"blank set name", [](P& x) { x.action_sets[0].name = ""; }, "action_sets[0].name: must not be empty"},
      {"same set id", [](P& x) { x.action_sets[1].id = "drive"; }, "action_sets[1].id: duplicates another action set"},
      {"same layer id in two sets", [](P& x) { x.action_sets[1].layers[0].id = "boost"; },
       "action_sets[1].layers[0].id: duplicates another layer"},
      {"blank layer id", [](P& x) { x.action_sets[0].layers[0].id = "\t"; },
       "action_sets[0].layers[0].id: must not be empty"},
      {"active differs in case", [](P& x) { x.active_action_set = "Drive"; },
       "active_action_set: does not reference a declared action set"},
      // actions and their outputs
      {"same action id", [](P& x) { x.actions[1].id = "jump"; }, "actions[1].id: duplicates another action"},
      {"no outputs", [](P& x) { x.actions[0].outputs.clear(); }, "actions[0].outputs: must contain 1..=32 entries"},
      {"32 outputs", [](P& x) { x.actions[0].outputs.resize(32, p::output::AndroidKey{1}); }, "valid"},
      {"33 outputs", [](P& x) { x.actions[0].outputs.resize(33, p::output::AndroidKey{1}); },
       "actions[0].outputs: must contain 1..=32 entries"},
      {"key 0", [](P& x) { x.actions[0].outputs[0] = p::output::AndroidKey{0}; },
       "actions[0].outputs[0]: Android key code must be non-zero"},
      {"scale -4", [](P& x) { std::get<p::output::GamepadAxis>(x.actions[1].outputs[0]).scale = -4; }, "valid"},
      {"scale 4", [](P& x) { std::get<p::output::GamepadAxis>(x.actions[1].outputs[0]).scale = 4; }, "valid"},
      {"scale 4.5", [](P& x) { std::get<p::output::GamepadAxis>(x.actions[1].outputs[0]).scale = 4.5f; },
       "actions[1].outputs[0]: scale must be finite and in -4..=4"},
      {"scale NaN", [](P& x) { std::get<p::output::GamepadAxis>(x.actions[1].outputs[0]).scale = nan; },
       "actions[1].outputs[0]: scale must be finite and in -4..=4"},
      {"scroll infinite", [=](P& x) { std::get<p::output::Scroll>(x.actions[2].outputs[3]).scale = -inf; },
       "actions[2].outputs[3]: scale must be finite and in -4..=4"},
      {"touch output unnamed", [](P& x) { x.actions[2].outputs[0] = p::output::TouchButton{""}; },
       "actions[2].outputs[0]: must not be empty"},
      {"pointer button 2", [](P& x) { x.actions[2].outputs[2] = p::output::PointerButton{2}; },
       "actions[2].outputs[2]: only primary pointer button 1 is supported"},
      {"unnamed layer", [](P& x) { x.actions[3].outputs[1] = p::output::System{p::system_action::DeactivateLayer{" "}}; },
       "actions[3].outputs[1]: must not be empty"},
      {"empty sequence", [](P& x) { combo(x).steps.clear(); }, "actions[4].outputs[0]: sequence must contain 1..=32 steps"},
      {"33 steps", [](P& x) { combo(x).steps.resize(33, combo(x).steps[0]); },
       "actions[4].outputs[0]: sequence must contain 1..=32 steps"},
      {"2000 ms step", [](P& x) { combo(x).steps[2].delay_ms = 2000; }, "valid"},
      {"2001 ms step", [](P& x) { combo(x).steps[2].delay_ms = 2001; },
       "actions[4].outputs[0][2].delay_ms: must be at most 2000"},
      {"five 2000 ms steps", [](P& x) { five_steps_of(x, 5); }, "valid"},
      {"six 2000 ms steps", [](P& x) { five_steps_of(x, 6); },
       "actions[4].outputs[0]: total delay must be at most 10000"},
      {"step key 0", [](P& x) { combo(x).steps[0].output = p::sequence_output::AndroidKey{0, true}; },
       "actions[4].outputs[0][0].output: Android key code must be non-zero"},
      {"step touch unnamed", [](P& x) { combo(x).steps[2].output = p::sequence_output::TouchButton{"", true}; },
       "actions[4].outputs[0][2].output: must not be empty"},
      // controller assignments
      {"17 assignments",
       [](P& x) {
         // The fixture's own entries go first, so the count is exactly 17. The last entry has
         // player 16 and controller 16, both outside 0..=15, yet the expected message is about the
         // count, so the size of the list has to be checked before its entries.
         x.controller_assignments.clear();
         for (std::uint8_t i = 0; i < 17; ++i) x.controller_assignments.push_back({i, p::selector::Connection{i, 1}});
       },
       "controller_assignments: must contain at most 16 entries"},
      {"player 16", [](P& x) { x.controller_assignments[0].player = 16; },
       "controller_assignments[0].player: must be in the range 0..=15"},
      {"player twice", [](P& x) { x.controller_assignments[1].player = 0; },
       "controller_assignments[1].player: duplicates another player assignment"},
      {"blank persistent id", [](P& x) { x.controller_assignments[0].selector = p::selector::Persistent{""}; },
       "controller_assignments[0].selector.persistent_id: must not be empty"},
      {"controller 16", [](P& x) { x.controller_assignments[1].selector = p::selector::Connection{16, 7}; },
       "controller_assignments[1].selector.controller_id: must be in the range 0..=15"},
      {"generation 0", [](P& x) { x.controller_assignments[1].selector = p::selector::Connection{1, 0}; },
       "controller_assignments[1].selector.connection_generation: must be non-zero"},
      {"selector twice", [](P& x) { x.controller_assignments[1].selector = p::selector::Persistent{"pad-1"}; },
       "controller_assignments[1].selector: duplicates another controller selector"},
      // device layouts
      {"layout id twice", [](P& x) { x.device_layouts.push_back(x.device_layouts[0]); },
       "device_layouts[1].id: duplicates another device layout"},
      {"layout selector twice",
       [](P& x) {
         // The copy shares both id and selector with the original. The row above shows that the id
         // is reported first in that state.
         x.device_layouts.push_back(x.device_layouts[0]);
         // A new id takes the first duplicate out of the way, so the check on the selector is
         // reached.
         x.device_layouts[1].id = "pad-2";
       },
       "device_layouts[1].selector: duplicates another exact device selector"},
      {"blank name match", [](P& x) { x.device_layouts[0].name_contains = ""; },
       "device_layouts[0].name_contains: must not be empty"},
      {"layout generation 0", [](P& x) { x.device_layouts[0].selector = p::selector::Connection{2, 0}; },
       "device_layouts[0].selector.connection_generation: must be non-zero"},
      {"axis twice", [](P& x) { calibration(x, 1).axis = p::GamepadAxis::LeftX; },
       "device_layouts[0].axis_calibrations[1]: duplicates another calibration for this axis"},
      {"empty span", [](P& x) { calibration(x, 0).maximum = -1; },
       "device_layouts[0].axis_calibrations[0]: minimum and maximum must be finite and minimum < maximum"},
      {"flat -0.0", [](P& x) { calibration(x, 0).flat = -0.0f; }, "valid"},
      {"flat negative", [](P& x) { calibration(x, 0).flat = -0.01f; },
       "device_layouts[0].axis_calibrations[0]: flat must be finite and within the axis span"},
      {"flat beyond the span", [](P& x) { calibration(x, 0).flat = 2.01f; },
       "device_layouts[0].axis_calibrations[0]: flat must be finite and within the axis span"},
      {"curve 4", [](P& x) { calibration(x, 0).curve = 4; }, "valid"},
      {"curve below 0.1", [](P& x) { calibration(x, 0).curve = 0.09f; },
       "device_layouts[0].axis_calibrations[0]: curve must be in 0.1..=4"},
      // touch layouts
      {"shape twice",
       [](P& x) {
         // Both fields are set because the pair is what must be unique. That is also why the
         // expected path stops at "variants[1]" and names neither field.
         x.variants[1].orientation = p::LayoutOrientation::Landscape;
         x.variants[1].aspect = p::LayoutAspect::Standard;
       },
       "variants[1]: duplicates another orientation/aspect variant"},
      {"17 controls",
       [](P& x) {
         // Variant 1 already has a control, so sixteen more make 17. The ids run from b0 to b15
         // and the centre and radius are within range, which leaves the count as the rule being
         // broken.
         for (int i = 0; i < 16; ++i)
           x.variants[1].controls.push_back(p::touch::Button{"b" + std::to_string(i), {0.5f, 0.5f}, 0.1f});
       },
       "variants[1].controls: must contain at most 16 controls"},
      {"deadzone 0", [](P& x) { stick(x).deadzone = 0; }, "valid"},
      {"deadzone 1", [](P& x) { stick(x).deadzone = 1; }, "variants[0].controls[1]: stick deadzone must be in 0..<1"},
      {"stick curve 5", [](P& x) { stick(x).curve = 5; }, "variants[0].controls[1]: stick curve must be in 0.1..=4"},
      {"radius 0.005", [](P& x) { button(x).radius = 0.005f; }, "valid"},
      {"radius 0.5", [](P& x) { stick(x).radius = 0.5f; }, "valid"},
      {"radius 0.004", [](P& x) { button(x).radius = 0.004f; }, "variants[0].controls[0]: radius must be in 0.005..=0.5"},
      {"center (1, 1)", [](P& x) { button(x).center = {1, 1}; }, "valid"},
      {"center (1.01, 0.5)", [](P& x) { button(x).center = {1.01f, 0.5f}; },
       "variants[0].controls[0].center: coordinates must be finite and normalized to 0..=1"},
      {"swipe start NaN", [=](P& x) { swipe(x).start.y = nan; },
       "variants[0].controls[2].start: coordinates must be finite and normalized to 0..=1"},
      {"swipe nowhere", [](P& x) { swipe(x).end = swipe(x).start; },
       "variants[0].controls[2]: swipe start and end must differ"},
      {"swipe 50 ms", [](P& x) { swipe(x).duration_ms = 50; }, "valid"},
      {"swipe 5000 ms", [](P& x) { swipe(x).duration_ms = 5000; }, "valid"},
      {"swipe 49 ms", [](P& x) { swipe(x).duration_ms = 49; },
       "variants[0].controls[2].duration_ms: must be in 50..=5000"},
      {"swipe 5001 ms", [](P& x) { swipe(x).duration_ms = 5001; },
       "variants[0].controls[2].duration_ms: must be in 50..=5000"},
      {"control unnamed", [](P& x) { button(x).id = ""; }, "variants[0].controls[0].id: must not be empty"},
      {"control id twice", [](P& x) { stick(x).id = "fire"; },
       "variants[0].controls[1].id: duplicates another control in this variant"},
      {"control kind changes",
       [](P& x) { x.variants[1].controls[0] = p::touch::Stick{"fire", {0.5f, 0.5f}, 0.1f, 0.1f, 1.0f}; },
       "variants[1].controls[0].id: changes control kind between layout variants"},
      // bindings
      {"binding id twice", [](P& x) { x.bindings[1].id = "b-regular"; }, "bindings[1].id: duplicates another binding"},
      {"undeclared action", [](P& x) { x.bindings[0].action_id = "Jump"; },
       "bindings[0].action_id: does not reference a declared action"},
      {"undeclared set", [](P& x) { x.bindings[1].context = p::context::ActionSet{"race"}; },
       "bindings[1].context.action_set_id: does not reference a declared action set"},
      {"undeclared layer", [](P& x) { x.bindings[2].context = p::context::Layer{"drive"}; },
       "bindings[2].context.layer_id: does not reference a declared layer"},
      {"long press on the wheel, any threshold",
       [](P& x) {
         // A wheel is not a button control, so it may carry only a regular activator.
         x.bindings[1].source = p::physical::MouseWheel{true};
         // The threshold of 0 is also outside 100..=5000, but the kind of control is expected to
         // be reported first. Checking the threshold earlier would change this row's message.
         x.bindings[1].activator = p::activator::LongPress{0, false};
       },
       "bindings[1].activator: only button controls support non-regular activators"},
      {"toggle on an axis", [](P& x) { x.bindings[6].activator = p::activator::Toggle{}; },
       "bindings[6].activator: only button controls support non-regular activators"},
      {"threshold 100", [](P& x) { x.bindings[1].activator = p::activator::LongPress{100, false}; }, "valid"},
      {"threshold 5000", [](P& x) { x.bindings[1].activator = p::activator::LongPress{5000, false}; }, "valid"},
      {"threshold 99", [](P& x) { x.bindings[1].activator = p::activator::LongPress{99, false}; },
       "bindings[1].activator: long-press threshold must be in 100..=5000 ms"},
      {"double press 1000", [](P& x) { x.bindings[2].activator = p::activator::DoublePress{1000}; }, "valid"},
      {"double press 1001", [](P& x) { x.bindings[2].activator = p::activator::DoublePress{1001}; },
       "bindings[2].activator: double-press window must be in 100..=1000 ms"},
      {"chord 20 ms", [](P& x) { chord(x).window_ms = 20; }, "valid"},
      {"chord 500 ms", [](P& x) { chord(x).window_ms = 500; }, "valid"},
      {"chord 19 ms", [](P& x) { chord(x).window_ms = 19; }, "bindings[3].activator: chord window must be in 20..=500 ms"},
      {"chord alone", [](P& x) { chord(x).with.clear(); },
       "bindings[3].activator: chord must contain 1..=4 additional controls"},
      {"chord twice the same key", [](P& x) { chord(x).with[1] = p::physical::KeyboardKey{29}; },
       "bindings[3].activator: chord controls must be unique"},
      {"chord with a stick", [](P& x) { chord(x).with.push_back(p::physical::GamepadStick{p::GamepadStick::Left}); },
       "bindings[3].activator: chord members must be button controls"},
      {"chord with its source", [](P& x) { chord(x).with.push_back(p::physical::KeyboardKey{42}); },
       "bindings[3].activator: chord must not contain its source control"},
      {"turbo 1 Hz", [](P& x) { x.bindings[5].activator = p::activator::Turbo{1, true}; }, "valid"},
      {"turbo 30 Hz", [](P& x) { x.bindings[5].activator = p::activator::Turbo{30, false}; }, "valid"},
      {"turbo 0 Hz", [](P& x) { x.bindings[5].activator = p::activator::Turbo{0, false}; },
       "bindings[5].activator: turbo frequency must be in 1..=30 Hz"},
      {"turbo 31 Hz", [](P& x) { x.bindings[5].activator = p::activator::Turbo{31, false}; },
       "bindings[5].activator: turbo frequency must be in 1..=30 Hz"},
      // references of outputs
      {"stick output on a button", [](P& x) { x.actions[1].outputs[1] = p::output::TouchStick{"fire"}; },
       "actions[1].outputs[1]: does not reference a declared touch stick"},
      {"undeclared touch button", [](P& x) { x.actions[2].outputs[0] = p::output::TouchButton{"Fire"}; },
       "actions[2].outputs[0]: does not reference a declared touch button"},
      {"swipe output on a stick", [](P& x) { x.actions[2].outputs[1] = p::output::TouchSwipe{"stick"}; },
       "actions[2].outputs[1]: does not reference a declared touch swipe"},
      {"undeclared layer output", [](P& x) { x.actions[3].outputs[0] = p::output::System{p::system_action::ActivateLayer{"menu"}}; },
       "actions[3].outputs[0]: does not reference a declared action layer"},
      {"undeclared set output",
       [](P& x) { x.actions[3].outputs[2] = p::output::System{p::system_action::SwitchActionSet{"boost"}}; },
       "actions[3].outputs[2]: does not reference a declared action set"},
      {"step presses an undeclared button", [](P& x) { combo(x).steps[2].output = p::sequence_output::TouchButton{"stick", true}; },
       "actions[4].outputs[0].steps[2].output: does not reference a declared touch button"},
  };
  for (const Case& c : cases) {
    // A new profile for each row keeps one edit from leaking into the next, so rows can be added,
    // removed or reordered freely.
    P profile = valid_controls_profile();
    c.change(profile);
    // EXPECT_EQ lets the loop go on after a mismatch, so one run shows every failing row, and the
    // label tells which row it was.
    EXPECT_EQ(verdict(profile), c.want) << c.what;
  }
}

// Each profile here breaks more than one rule, and the expected text fixes which one wins.
// Reordering checks in the validator can fail this test even when each rule still works on its
// own.
TEST(ControlsValidation, TheFirstRuleInOrderDecides) {
  P schema = valid_controls_profile();
  schema.schema_version = 2;
  schema.name = "";
  schema.revision = 0;
  // Four rules are now broken: schema, name, revision and action sets. The schema version is
  // expected to win.
  schema.action_sets.clear();
  EXPECT_EQ(verdict(schema), "schema_version: unsupported input profile schema 2; expected 1");

  P counted = valid_controls_profile();
  counted.action_sets.clear();
  // Fills the list to exactly 256, the largest size allowed. The current size goes into each id,
  // so the added ids differ from one another and no duplicate is reported instead.
  while (counted.actions.size() < 256)
    counted.actions.push_back({"extra" + std::to_string(counted.actions.size()), "Extra", {p::output::AndroidKey{1}}});
  // With 256 actions the count is still acceptable, so the missing action sets are what gets
  // reported.
  EXPECT_EQ(verdict(counted), "action_sets: must contain at least one action set");
  // The 257th action breaks the limit while the action sets are still missing. The verdict
  // switches to the count, which shows that this size limit is checked before the rule that a set
  // must exist.
  counted.actions.push_back({"one-too-many", "Extra", {p::output::AndroidKey{1}}});
  EXPECT_EQ(verdict(counted), "actions: must contain at most 256 entries");

  P members = valid_controls_profile();
  // Five members are one too many. The keys differ from each other and from the source key 42, so
  // neither the uniqueness rule nor the source rule is broken as well.
  chord(members).with = {p::physical::KeyboardKey{1}, p::physical::KeyboardKey{2}, p::physical::KeyboardKey{3},
                         p::physical::KeyboardKey{4}, p::physical::KeyboardKey{5}};
  // A window of 5 ms is below the minimum of 20, giving the chord a second fault. The number of
  // members is expected to be reported ahead of the window.
  chord(members).window_ms = 5;
  EXPECT_EQ(verdict(members), "bindings[3].activator: chord must contain 1..=4 additional controls");
}

}  // namespace
}  // namespace korvo::launcher
