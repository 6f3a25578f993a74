/*
 * Checks how profiles turn into the texts and rows of the controls sheet, with no window or
 * daemon. The first tests pin single descriptions, the next ones the rows that combine them, and
 * the last one the whole page: sorting, the assigned profile and the labels. Separators, plurals
 * and fallbacks are part of the expected strings, so a change of wording in the model shows here.
 */
#include <gtest/gtest.h>

#include <string>

#include "controls_fixture.hpp"
#include "controls_model.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
using B = p::GamepadButton;
using A = p::GamepadAxis;

// Inner capitals and digits have to survive: only the first letter of a word is raised.
TEST(ControlsModel, DisplayNamesCapitaliseTheWireWords) {
  EXPECT_EQ(display_name(B::PaddleRight2), "PaddleRight2");
  EXPECT_EQ(display_name(B::DpadUp), "DpadUp");
  EXPECT_EQ(display_name(A::HatX), "HatX");
  EXPECT_EQ(display_name(A::RightTrigger), "RightTrigger");
  EXPECT_EQ(display_name(p::GamepadStick::Right), "Right");
  EXPECT_EQ(display_name(p::LayoutAspect::Wide), "Wide");
  EXPECT_EQ(display_name(p::GamepadVisibility::Exposed), "Exposed");
}

TEST(ControlsModel, DescriptionsReadAsTheEditorShowsThem) {
  namespace o = p::output;
  namespace a = p::activator;
  namespace so = p::sequence_output;
  // Each pair holds the produced text and the wanted one. The chord names two further controls and
  // counts three, since the bound control itself belongs to it. Scales and calibration values
  // carry two decimals, ids are shown raw, and an empty sequence leaves its label with the blank
  // after the colon.
  const std::pair<std::string, std::string> cases[] = {
      {describe_physical_control(p::physical::KeyboardKey{62}), "Keyboard key 62"},
      {describe_physical_control(p::physical::MouseButton{3}), "Mouse button 3"},
      {describe_physical_control(p::physical::MouseWheel{true}), "Horizontal wheel"},
      {describe_physical_control(p::physical::MouseWheel{false}), "Vertical wheel"},
      {describe_physical_control(p::physical::GamepadButton{B::LeftShoulder}), "Gamepad LeftShoulder"},
      {describe_physical_control(p::physical::GamepadAxis{A::LeftY}), "Gamepad LeftY"},
      {describe_physical_control(p::physical::GamepadStick{p::GamepadStick::Left}), "Gamepad Left stick"},
      {describe_activator(a::Regular{}), "Regular"},
      {describe_activator(a::LongPress{400, true}), "Long press 400 ms + regular"},
      {describe_activator(a::LongPress{400, false}), "Long press 400 ms"},
      {describe_activator(a::DoublePress{250}), "Double press 250 ms"},
      {describe_activator(a::Chord{{p::physical::KeyboardKey{1}, p::physical::KeyboardKey{2}}, 150}),
       "Chord (3 controls, 150 ms)"},
      {describe_activator(a::Toggle{}), "Toggle"},
      {describe_activator(a::Turbo{10, true}), "Turbo 10 Hz · toggled"},
      {describe_activator(a::Turbo{30, false}), "Turbo 30 Hz"},
      {describe_binding_context(p::context::Base{}), "Always"},
      {describe_binding_context(p::context::ActionSet{"drive"}), "Set drive"},
      {describe_binding_context(p::context::Layer{"boost"}), "Layer boost"},
      {describe_action_output(o::AndroidKey{66}), "Android key 66"},
      {describe_action_output(o::GamepadButton{B::South}), "Gamepad South"},
      {describe_action_output(o::GamepadAxis{A::LeftX, 1.5f}), "Gamepad LeftX × 1.50"},
      {describe_action_output(o::TouchButton{"fire"}), "Touch button fire"},
      {describe_action_output(o::TouchStick{"stick"}), "Touch stick stick"},
      {describe_action_output(o::TouchSwipe{"up"}), "Touch swipe up"},
      {describe_action_output(o::PointerButton{1}), "Pointer button 1"},
      {describe_action_output(o::Scroll{false, -1.0f}), "Vertical scroll × -1.00"},
      {describe_action_output(o::Scroll{true, 0.05f}), "Horizontal scroll × 0.05"},
      {describe_action_output(o::System{p::system_action::ActivateLayer{"boost"}}), "Activate layer boost"},
      {describe_action_output(o::System{p::system_action::DeactivateLayer{"boost"}}), "Deactivate layer boost"},
      {describe_action_output(o::System{p::system_action::SwitchActionSet{"menu"}}), "Switch action set menu"},
      {describe_action_output(o::System{p::system_action::OpenSwitcher{}}), "Open switcher"},
      {describe_action_output(o::System{p::system_action::OpenControlsEditor{}}), "Open controls editor"},
      {describe_action_output(o::Sequence{}), "Sequence: "},
      {describe_action_output(o::Sequence{{{5, so::AndroidKey{29, true}},
                                           {9, so::GamepadButton{B::North, false}},
                                           {0, so::TouchButton{"fire", true}}}}),
       "Sequence: key 29 down, North up, fire down"},
      {describe_axis_calibration({A::LeftX, -1.0f, 1.0f, 0.05f, true, 1.0f}),
       "LeftX: -1.00…1.00, flat 0.05, curve 1.00, inverted"},
      {describe_axis_calibration({A::HatY, 0.0f, 255.0f, 0.0f, false, 0.5f}), "HatY: 0.00…255.00, flat 0.00, curve 0.50"},
  };
  // EXPECT goes on after a mismatch, so one run lists all the wrong descriptions.
  for (const auto& [got, want] : cases) EXPECT_EQ(got, want);
}

TEST(ControlsModel, SummaryCountsInPluralsAndTheWidestTouchLayout) {
  p::InputProfile profile = valid_controls_profile();
  // The two layouts hold three and one controls; the larger count is shown, not the sum of 4.
  EXPECT_EQ(input_profile_summary(profile), "7 bindings · 3 touch zones · Player 1 · gamepad Auto");
  // The count's noun does not change with the number here: one binding still reads "1 bindings".
  profile.bindings.resize(1);
  profile.variants.clear();
  // No touch controller means that any may drive the touch controls, not player 0.
  profile.touch_controller.reset();
  profile.gamepad_visibility = p::GamepadVisibility::Hidden;
  EXPECT_EQ(input_profile_summary(profile), "1 bindings · 0 touch zones · Any controller · gamepad Hidden");
}

TEST(ControlsModel, RowsOfEveryList) {
  using Row = controls::ControlsEditorListItem;
  p::InputProfile profile = valid_controls_profile();
  // The row shows the action's name, "Fire", found through the binding's action id.
  EXPECT_EQ(binding_row(profile.bindings[1], profile),
            (Row{"b-long", "Mouse button 1 → Fire", "Long press 400 ms + regular · Set drive", "Activator", "Remove", false}));
  p::Binding orphan = profile.bindings[0];
  orphan.action_id = "gone";
  // When no action has the id, the id itself stands in for the name.
  EXPECT_EQ(binding_row(orphan, profile).title, "Keyboard key 62 → gone");

  // Several outputs are joined with " + "; an action without outputs has an empty detail.
  EXPECT_EQ(action_row(profile.actions[1]), (Row{"steer", "Steer", "Gamepad LeftX × 1.50 + Touch stick stick"}));
  EXPECT_EQ(action_row({"idle", "Idle", {}}).detail, "");

  // The active set has no button text, since there is nothing to activate; an inactive set offers
  // "Activate".
  EXPECT_EQ(action_set_row(profile.action_sets[0], profile), (Row{"drive", "Drive", "Layers: Boost", "", "", true}));
  EXPECT_EQ(action_set_row({"menu", "Menu", {}}, profile), (Row{"menu", "Menu", "No layers", "Activate", "", false}));

  p::HostGamepadDevice pad;
  pad.name = "Pad";
  pad.controller_id = 0;
  pad.persistent_id = "pad-1";
  pad.vendor_id = 0x12ab;
  pad.product_id = 0x0c3f;
  // The row's id is the selector as JSON. The sheet hands this text back when the row's button is
  // pressed, so it has to parse as a selector again. Vendor and product ids are shown as four hex
  // digits. The pad matches the fixture's assignment of player 0, hence "P1".
  EXPECT_EQ(controller_row(pad, profile), (Row{R"({"kind":"persistent","persistent_id":"pad-1"})", "Pad",
                                               "slot 0 · 12ab:0c3f · persistent identity", "P1 · next", "", true}));
  p::HostGamepadDevice session;
  session.name = "Other";
  session.controller_id = 3;
  session.connection_generation = 9;
  session.vendor_id = 0x45e;
  session.product_id = 0x2;
  // Without a persistent id the selector is the slot plus the connection generation, which
  // identifies one connection only. 0x2 is padded to "0002".
  EXPECT_EQ(controller_row(session, profile),
            (Row{R"({"kind":"connection","controller_id":3,"connection_generation":9})", "Other",
                 "slot 3 · 045e:0002 · session identity; reassign after reconnect", "Assign", "", false}));
  // Two assignments of one selector: the first decides.
  profile.controller_assignments = {{4, p::selector::Connection{3, 9}}, {2, p::selector::Connection{3, 9}}};
  // The first entry holds player 4, shown from 1 as "P5"; the second would have given "P3".
  EXPECT_EQ(controller_row(session, profile).primary_action, "P5 · next");

  // Calibrations are joined with a middle dot, and "inverted" appears only where it is set.
  EXPECT_EQ(device_layout_row(profile.device_layouts[0]).detail,
            "LeftX: -1.00…1.00, flat 0.05, curve 1.00 · RightY: 0.00…1.00, flat 1.00, curve 0.10, inverted");
  // A layout without calibrations gets a sentence instead of an empty detail.
  EXPECT_EQ(device_layout_row({"kbd", "Keyboard"}),
            (Row{"kbd", "Keyboard", "Device match configured; default axis normalization"}));

  EXPECT_EQ(variant_row(profile.variants[0]), (Row{"Landscape:Standard", "Landscape · Standard", "3 touch zones"}));
  // Here the noun does follow the number, unlike in the profile summary.
  EXPECT_EQ(variant_row(profile.variants[1]).detail, "1 touch zone");
  EXPECT_EQ(variant_row({}).detail, "0 touch zones");
}

// A copy of the fixture under another name and id. The id has to be a valid UUID, since the parse
// result is dereferenced unchecked.
p::InputProfile named(std::string name, std::string_view id) {
  p::InputProfile profile = valid_controls_profile();
  profile.name = std::move(name);
  profile.id = p::ProfileId{{*p::Uuid::parse(id)}};
  return profile;
}

// Marks the selected option with a star, so order and selection are compared in one list.
std::vector<std::string> option_names(const ControlsPageData& page) {
  std::vector<std::string> out;
  for (const auto& option : page.profile_options) out.push_back(option.name + (option.selected ? "*" : ""));
  return out;
}

// The input is out of order on purpose. "Rac" is a prefix of "Racing" and comes first, the two
// "Racing" entries are ordered by their ids ending in 2 and 3, and "racing" is last because "r"
// (0x72) sorts after "R" (0x52).
TEST(ControlsModel, ThePageSortsByNameBytesThenIdAndShowsTheAssignedProfile) {
  const std::vector<p::InputProfile> profiles = {
      named("racing", "00000000-0000-0000-0000-000000000001"), named("Racing", "00000000-0000-0000-0000-000000000003"),
      named("Racing", "00000000-0000-0000-0000-000000000002"), named("Rac", "00000000-0000-0000-0000-000000000004")};
  p::ProfileAssignments assignments;
  // Written without hyphens: the same id as the hyphenated one, since the parsed value is compared
  // and not its spelling.
  assignments.packages["com.example.racer"] = p::ProfileId{{*p::Uuid::parse("00000000000000000000000000000003")}};
  p::HostGamepadDevice pad;
  pad.name = "Pad";

  ControlsPageData page = build_controls_page("com.example.racer", profiles, assignments, {pad}, 7);
  EXPECT_EQ(page.generation, 7u);
  EXPECT_EQ(option_names(page), (std::vector<std::string>{"Rac", "Racing", "Racing*", "racing"}));
  // The id goes out in the hyphenated form, whatever form the assignment was read from.
  EXPECT_EQ(page.profile_options[2].profile_id, "00000000-0000-0000-0000-000000000003");
  EXPECT_EQ(page.profile_options[2].summary, "7 bindings · 3 touch zones · Player 1 · gamepad Auto");
  EXPECT_EQ(page.assigned_profile_name, "Racing");
  // profiles[1] is the one whose id ends in 3. Its twin of the same name would give other JSON, so
  // the name alone cannot have picked it.
  EXPECT_EQ(page.profile_json, p::input_profile_to_pretty_json(profiles[1]));
  ASSERT_TRUE(page.details);
  EXPECT_EQ(page.details->gamepad_visibility_label, "Auto");
  EXPECT_EQ(page.details->touch_controller_label, "Player 1");
  // The label is the set's name, not its id "drive".
  EXPECT_EQ(page.details->active_action_set_label, "Drive");
  EXPECT_EQ(page.details->binding_rows.size(), 7u);
  EXPECT_EQ(page.details->action_set_rows.size(), 2u);
  ASSERT_EQ(page.details->controller_rows.size(), 1u);
  EXPECT_EQ(page.details->controller_rows[0].title, "Pad");
  EXPECT_EQ(page.details->variant_rows.size(), 2u);

  // Labels of the assigned profile's other values.
  std::vector<p::InputProfile> edited = profiles;
  // The highest player index, shown from 1 as 16.
  edited[1].touch_controller = 15;
  // No such set is declared, so the label falls back to the raw id.
  edited[1].active_action_set = "nowhere";
  edited[1].gamepad_visibility = p::GamepadVisibility::Exposed;
  page = build_controls_page("com.example.racer", edited, assignments, {}, 8);
  EXPECT_EQ(page.details->touch_controller_label, "Player 16");
  EXPECT_EQ(page.details->active_action_set_label, "nowhere");
  EXPECT_EQ(page.details->gamepad_visibility_label, "Exposed");

  // No assignment, or one naming a profile that is gone: no details.
  for (const char* package : {"com.example.other", "com.example.racer"}) {
    // The same assignment serves both rounds: the first asks for an app it does not mention, the
    // second for the app it names, but with an id that none of the profiles has.
    p::ProfileAssignments missing;
    missing.packages["com.example.racer"] = p::ProfileId{{*p::Uuid::parse("00000000-0000-0000-0000-0000000000ff")}};
    page = build_controls_page(package, profiles, missing, {pad}, 9);
    // The chooser still lists the four profiles, with none marked, so that one can be picked.
    EXPECT_EQ(option_names(page), (std::vector<std::string>{"Rac", "Racing", "Racing", "racing"})) << package;
    EXPECT_EQ(page.assigned_profile_name, "No profile");
    EXPECT_EQ(page.profile_json, "");
    EXPECT_FALSE(page.details);
  }
}

}  // namespace
}  // namespace korvo::launcher
