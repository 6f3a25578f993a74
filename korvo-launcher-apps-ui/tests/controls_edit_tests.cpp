/*
 * Checks the profile edits behind the controls sheet without a daemon or a window. Apart from the
 * template names, the tests take the valid fixture profile, run edits on it through one helper
 * that yields "ok" or the error text, and then look at the profile. The edits change the profile
 * in place, so the steps inside a test build on one another and their order matters.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "controls_edit.hpp"
#include "controls_fixture.hpp"
#include "controls_validation.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
namespace e = controls_edit;

// Folds the result into one string, so that success and the exact refusal are compared the same
// way.
std::string outcome(p::InputProfile& profile, const ControlsEdit& edit) {
  auto done = prepare_edited_profile(profile, edit);
  return done ? "ok" : done.error();
}

TEST(ControlsEdit, RenameTrimsAndRefusesABlankName) {
  p::InputProfile profile = valid_controls_profile();
  // U+3000 is the ideographic space: trimming covers more than ASCII blanks. One accepted edit
  // takes the fixture's revision from 1 to 2.
  EXPECT_EQ(outcome(profile, e::RenameProfile{"\u3000 Rally \t"}), "ok");
  EXPECT_EQ(profile.name, "Rally");
  EXPECT_EQ(profile.revision, 2u);
  EXPECT_EQ(outcome(profile, e::RenameProfile{"   "}), "Profile name must not be empty");
  // One byte over the limit of 128.
  EXPECT_EQ(outcome(profile, e::RenameProfile{std::string(129, 'x')}), "name: must be at most 128 bytes");
}

TEST(ControlsEdit, CyclesStepThroughTheirValuesAndWrap) {
  p::InputProfile profile = valid_controls_profile();
  std::vector<p::GamepadVisibility> seen;
  // Three steps make a full round from the fixture's Auto back to Auto.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(outcome(profile, e::CycleGamepadVisibility{}), "ok");
    seen.push_back(profile.gamepad_visibility);
  }
  using V = p::GamepadVisibility;
  EXPECT_EQ(seen, (std::vector<V>{V::Hidden, V::Exposed, V::Auto}));

  profile.touch_controller.reset();
  // From no controller the first step gives 0, so the sixteenth gives 15; one more wraps to none.
  for (int i = 0; i < 16; ++i) ASSERT_EQ(outcome(profile, e::CycleTouchController{}), "ok");
  EXPECT_EQ(profile.touch_controller, 15);
  ASSERT_EQ(outcome(profile, e::CycleTouchController{}), "ok");
  EXPECT_FALSE(profile.touch_controller);

  namespace a = p::activator;
  std::vector<std::size_t> kinds;
  for (int i = 0; i < 5; ++i) {
    // The loop starts and ends at Regular, so the binding is unchanged for the steps below.
    ASSERT_EQ(outcome(profile, e::CycleBindingActivator{"b-regular"}), "ok");
    kinds.push_back(profile.bindings[0].activator.index());
  }
  EXPECT_EQ(profile.bindings[0].activator, p::Activator(a::Regular{}));
  // These are positions in the activator variant. Index 3, the chord, is skipped: a cycle could
  // not supply the other controls a chord needs.
  EXPECT_EQ(kinds, (std::vector<std::size_t>{1, 2, 4, 5, 0}));  // long press, double press, toggle, turbo, regular
  // Leaving a long press drops its 400 ms; the next kind starts with its own default of 250 ms.
  ASSERT_EQ(outcome(profile, e::CycleBindingActivator{"b-long"}), "ok");
  EXPECT_EQ(profile.bindings[1].activator, p::Activator(a::DoublePress{250}));
  // A chord is not reached by cycling, but it can be left: it goes back to Regular.
  ASSERT_EQ(outcome(profile, e::CycleBindingActivator{"b-chord"}), "ok");
  EXPECT_EQ(profile.bindings[3].activator, p::Activator(a::Regular{}));
  ASSERT_EQ(outcome(profile, e::CycleBindingActivator{"b-toggle"}), "ok");
  EXPECT_EQ(profile.bindings[4].activator, p::Activator(a::Turbo{10, false}));
  // Binding ids are matched with their case.
  EXPECT_EQ(outcome(profile, e::CycleBindingActivator{"B-regular"}), "Unknown binding: B-regular");
  // Only buttons take other activators: the check refuses the result.
  EXPECT_EQ(outcome(profile, e::CycleBindingActivator{"b-axis"}),
            "bindings[6].activator: only button controls support non-regular activators");
}

TEST(ControlsEdit, ActiveActionSetCyclesInListOrderAndIsSetByExactId) {
  p::InputProfile profile = valid_controls_profile();
  // Added last and made active, so the first step has to wrap from the end of the list to "drive".
  profile.action_sets.push_back({"race", "Race", {}});
  profile.active_action_set = "race";
  ASSERT_EQ(outcome(profile, e::CycleActiveActionSet{}), "ok");
  EXPECT_EQ(profile.active_action_set, "drive");
  ASSERT_EQ(outcome(profile, e::CycleActiveActionSet{}), "ok");
  EXPECT_EQ(profile.active_action_set, "menu");

  p::InputProfile single = valid_controls_profile();
  // Only "drive" is left, so the references to "menu" have to go as well or the profile would no
  // longer be valid: the binding on its layer "pause" moves to the base context, and the "system"
  // action loses its switch.
  single.action_sets.resize(1);
  single.bindings[2].context = p::context::Base{};
  single.actions[3].outputs.resize(2);  // no switch to the removed set
  // The only set follows itself. The edit still counts as done and raises the revision from 1 to
  // 2.
  ASSERT_EQ(outcome(single, e::CycleActiveActionSet{}), "ok");
  EXPECT_EQ(single.active_action_set, "drive");
  EXPECT_EQ(single.revision, 2u);

  p::InputProfile undeclared = valid_controls_profile();
  undeclared.active_action_set = "gone";
  EXPECT_EQ(outcome(undeclared, e::CycleActiveActionSet{}), "Active action set is not declared");
  // Set again so that the next check does not rest on what the refused edit left behind.
  undeclared.active_action_set = "gone";
  EXPECT_EQ(outcome(undeclared, e::SetActiveActionSet{"Menu"}), "Unknown action set: Menu");
  // Setting by id works even when the current active set is undeclared, which cycling refuses.
  ASSERT_EQ(outcome(undeclared, e::SetActiveActionSet{"menu"}), "ok");
  EXPECT_EQ(undeclared.active_action_set, "menu");
}

TEST(ControlsEdit, RemovingABindingTakesItsActionAndTouchControlsOnlyWhenNothingElseUsesThem) {
  // One of two bindings of an action: only the binding goes.
  p::InputProfile profile = valid_controls_profile();
  // "b-long" still triggers "fire", so the five actions stay.
  ASSERT_EQ(outcome(profile, e::RemoveBinding{"b-turbo"}), "ok");
  EXPECT_EQ(profile.bindings.size(), 6u);
  EXPECT_EQ(profile.actions.size(), 5u);

  // The last binding of "steer": the action and its stick go, in every variant.
  ASSERT_EQ(outcome(profile, e::RemoveBinding{"b-toggle"}), "ok");
  // "b-toggle" and "b-axis" were the two bindings of "steer"; the action goes with the second of
  // them.
  ASSERT_EQ(outcome(profile, e::RemoveBinding{"b-axis"}), "ok");
  EXPECT_EQ(profile.actions.size(), 4u);
  EXPECT_EQ(profile.variants[0].controls.size(), 2u);  // fire and swipe stay

  // "fire" is also pressed by the combo's sequence: removing the last binding of the "fire"
  // action takes its swipe but leaves the button, and the profile stays valid.
  ASSERT_EQ(outcome(profile, e::RemoveBinding{"b-long"}), "ok");
  EXPECT_EQ(profile.actions.size(), 3u);
  ASSERT_EQ(profile.variants[0].controls.size(), 1u);
  EXPECT_EQ(std::get<p::touch::Button>(profile.variants[0].controls[0]).id, "fire");
  // The portrait variant holds just the "fire" button, which stays there for the same reason.
  EXPECT_EQ(profile.variants[1].controls.size(), 1u);
  EXPECT_FALSE(validate_input_profile(profile));

  EXPECT_EQ(outcome(profile, e::RemoveBinding{"b-long"}), "Unknown binding: b-long");
}

TEST(ControlsEdit, ControllersMoveToTheNextFreePlayerAndDropOffPastTheLast) {
  const p::ControllerSelector first = p::selector::Persistent{"pad-1"};  // player 0
  const p::ControllerSelector third = p::selector::Connection{5, 3};
  p::InputProfile profile = valid_controls_profile();
  auto players = [&] {
    std::vector<std::pair<int, p::ControllerSelector>> out;
    for (const auto& a : profile.controller_assignments) out.emplace_back(a.player, a.selector);
    return out;
  };
  // An unassigned controller gets the lowest free player: 0 and 1 are taken, so it gets 2.
  ASSERT_EQ(outcome(profile, e::CycleControllerPlayer{third}), "ok");
  EXPECT_EQ(profile.controller_assignments.back().player, 2);
  // An assigned controller looks upwards from its own player: from 0 past 1 and 2 to 3. Player 0
  // is free afterwards.
  ASSERT_EQ(outcome(profile, e::CycleControllerPlayer{first}), "ok");  // 1 and 2 are taken
  EXPECT_EQ(players(), (std::vector<std::pair<int, p::ControllerSelector>>{
                           {1, p::selector::Connection{1, 7}}, {2, third}, {3, first}}));

  profile.controller_assignments = {{15, first}};
  // Nothing lies above player 15, so the assignment is dropped rather than wrapped to 0.
  ASSERT_EQ(outcome(profile, e::CycleControllerPlayer{first}), "ok");
  EXPECT_TRUE(profile.controller_assignments.empty());

  profile.controller_assignments.clear();
  for (std::uint8_t i = 0; i < 16; ++i) profile.controller_assignments.push_back({i, p::selector::Connection{i, 1}});
  const auto full = profile.controller_assignments;
  const auto revision = profile.revision;
  // With all sixteen players taken a new controller finds no place. The list stays as it is, yet
  // the edit succeeds and the revision rises.
  ASSERT_EQ(outcome(profile, e::CycleControllerPlayer{third}), "ok");
  EXPECT_EQ(profile.controller_assignments, full);
  EXPECT_EQ(profile.revision, revision + 1);
}

TEST(ControlsEdit, TheLastRevisionCannotBeRaised) {
  p::InputProfile profile = valid_controls_profile();
  // One more would wrap the unsigned counter to 0, so the edit has to be refused.
  profile.revision = std::numeric_limits<std::uint64_t>::max();
  EXPECT_EQ(outcome(profile, e::CycleGamepadVisibility{}), "Profile revision cannot be incremented");
}

TEST(ControlsEdit, TemplatesByTheirExactNames) {
  EXPECT_EQ(parse_controls_template("keyboard_mouse"), p::InputProfileTemplate::KeyboardMouse);
  EXPECT_EQ(parse_controls_template("touch_single_stick"), p::InputProfileTemplate::TouchSingleStick);
  EXPECT_EQ(parse_controls_template("Blank").error(), "Unknown controls template: Blank");
  // Unlike a profile's name, a template name is not trimmed.
  EXPECT_EQ(parse_controls_template("blank ").error(), "Unknown controls template: blank ");
}

}  // namespace
}  // namespace korvo::launcher
