/*
 * Turns input profiles, the assignment table and the host's gamepads into the texts and rows of
 * the controls page. build_controls_page sorts the profiles, makes one option of each and builds
 * the editor rows and JSON for the assigned one alone. The row functions take their wording from
 * the describe functions, which in turn use display_name for protocol enums. Nothing is kept
 * between calls: each result depends on the arguments only, so a change of wording here shows at
 * the next load.
 */
#include "controls_model.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <variant>

#include <fmt/format.h>

#include "korvo/protocol/enum_names.hpp"
#include "korvo/protocol/finite_numbers.hpp"
#include "korvo/protocol/json.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;
using EditorRow = controls::ControlsEditorListItem;

// Scales and calibration values: fixed point, two decimals.
std::string two_decimals(float value) { return fmt::format("{:.2f}", value); }

// The separator goes before every item but the first, so an empty range gives an empty string and
// a single item stands without a separator.
template <class Range, class Describe>
std::string joined(const Range& items, std::string_view separator, Describe describe) {
  std::string out;
  bool first = true;
  for (const auto& item : items) {
    if (!first) out += separator;
    out += describe(item);
    first = false;
  }
  return out;
}

std::string pressed_word(bool pressed) { return pressed ? "down" : "up"; }

// One row per item, in the order of the items. The builder is called with the item alone, which is
// why builders that also need the profile are wrapped in lambdas by the caller.
template <class Items, class Build>
std::vector<EditorRow> rows(const Items& items, Build build) {
  std::vector<EditorRow> out;
  out.reserve(items.size());
  for (const auto& item : items) out.push_back(build(item));
  return out;
}

// Falls back to the raw id when no set carries it, so the label still shows what the profile
// refers to. The first set with a matching id wins.
std::string active_action_set_label(const p::InputProfile& profile) {
  for (const p::ActionSet& set : profile.action_sets)
    if (set.id == profile.active_action_set) return set.name;
  return profile.active_action_set;
}

// The export form; empty when a number JSON cannot carry would make the writer fail.
std::string profile_json(const p::InputProfile& profile) {
  // A profile stopped here still gets its rows, which are built separately; only the JSON text
  // stays empty.
  if (p::first_non_finite_number(profile)) return {};
  return p::input_profile_to_pretty_json(profile);
}

ControlsProfileDetails profile_details(const p::InputProfile& profile,
                                       const std::vector<p::HostGamepadDevice>& gamepads) {
  ControlsProfileDetails details;
  details.name = profile.name;
  details.gamepad_visibility_label = display_name(profile.gamepad_visibility);
  details.touch_controller_label = touch_controller_label(profile.touch_controller);
  details.active_action_set_label = active_action_set_label(profile);
  details.binding_rows = rows(profile.bindings, [&](const p::Binding& b) { return binding_row(b, profile); });
  details.action_rows = rows(profile.actions, action_row);
  details.action_set_rows = rows(profile.action_sets, [&](const p::ActionSet& s) { return action_set_row(s, profile); });
  // These rows follow the gamepads passed in, not the profile's assignments: an assignment whose
  // controller is not in the list gets no row.
  details.controller_rows = rows(gamepads, [&](const p::HostGamepadDevice& d) { return controller_row(d, profile); });
  details.device_layout_rows = rows(profile.device_layouts, device_layout_row);
  details.variant_rows = rows(profile.variants, variant_row);
  return details;
}

}  // namespace

ControlsPageData build_controls_page(std::string package_name, std::vector<p::InputProfile> profiles,
                                     const p::ProfileAssignments& assignments,
                                     const std::vector<p::HostGamepadDevice>& gamepads, std::uint64_t generation) {
  std::optional<p::Uuid> assigned;
  // Stays empty when the package has no entry, and then no option is selected and no details are
  // built.
  if (auto found = assignments.packages.find(package_name); found != assignments.packages.end())
    assigned = found->second.value;

  // The id breaks ties between equal names, so the chooser's order does not depend on the order in
  // which the profiles arrived. Comparing bytes puts "Zoo" before "alpha", since 'Z' is 0x5A and
  // 'a' is 0x61.
  std::stable_sort(profiles.begin(), profiles.end(), [](const p::InputProfile& a, const p::InputProfile& b) {
    if (a.name != b.name) return a.name < b.name;  // bytes, as unsigned
    return a.id.value.bytes < b.id.value.bytes;
  });

  ControlsPageData page;
  // Moved only now, because the lookup in the assignments above still needed the name.
  page.package_name = std::move(package_name);
  page.generation = generation;
  // Stands until the loop meets the assigned profile, so it also remains when the assigned id
  // matches none of the profiles.
  page.assigned_profile_name = std::string(no_profile_label);
  page.profile_options.reserve(profiles.size());
  for (const p::InputProfile& profile : profiles) {
    const bool selected = assigned && profile.id.value == *assigned;
    // Details are built once. Should two profiles share the assigned id, both options are marked
    // selected, but the first in sorted order supplies the details, the name and the JSON.
    if (selected && !page.details) {
      page.details = profile_details(profile, gamepads);
      page.assigned_profile_name = profile.name;
      page.profile_json = profile_json(profile);
    }
    page.profile_options.push_back({profile.id.value.to_string(), profile.name, input_profile_summary(profile), selected});
  }
  return page;
}

// ---- Display names ----

std::string display_name(std::string_view wire_name) {
  // Walks the name once: an underscore is dropped and marks the next character as a word start.
  // "left_stick" becomes "LeftStick", with no space between the words.
  std::string out;
  out.reserve(wire_name.size());
  bool word_start = true;
  for (char c : wire_name) {
    if (c == '_') {
      word_start = true;
      continue;
    }
    // Plain ASCII arithmetic, independent of the locale. Digits, capitals and bytes beyond ASCII
    // pass unchanged, yet still end the word start, so "slot_2x" gives "Slot2x".
    out += word_start && c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    word_start = false;
  }
  return out;
}

// The enum overloads all go through the wire name, so a label follows the protocol's spelling and
// needs no table of its own here.
std::string display_name(p::GamepadButton button) { return display_name(p::enum_wire_name(button)); }
std::string display_name(p::GamepadAxis axis) { return display_name(p::enum_wire_name(axis)); }
std::string display_name(p::GamepadStick stick) { return display_name(p::enum_wire_name(stick)); }
std::string display_name(p::LayoutOrientation orientation) { return display_name(p::enum_wire_name(orientation)); }
std::string display_name(p::LayoutAspect aspect) { return display_name(p::enum_wire_name(aspect)); }
std::string display_name(p::GamepadVisibility visibility) { return display_name(p::enum_wire_name(visibility)); }

std::string touch_controller_label(std::optional<std::uint8_t> touch_controller) {
  if (!touch_controller) return "Any controller";
  // Stored from 0 and shown from 1. The sum is done in unsigned, not in eight bits, so a stored
  // 255 reads "Player 256" and does not wrap to 0.
  return fmt::format("Player {}", static_cast<unsigned>(*touch_controller) + 1);
}

// ---- Descriptions ----

std::string describe_physical_control(const p::PhysicalControl& control) {
  namespace c = p::physical;
  if (const auto* key = std::get_if<c::KeyboardKey>(&control)) return fmt::format("Keyboard key {}", key->key_code);
  if (const auto* mouse = std::get_if<c::MouseButton>(&control)) return fmt::format("Mouse button {}", mouse->button);
  if (const auto* wheel = std::get_if<c::MouseWheel>(&control))
    return wheel->horizontal ? "Horizontal wheel" : "Vertical wheel";
  if (const auto* button = std::get_if<c::GamepadButton>(&control)) return "Gamepad " + display_name(button->button);
  if (const auto* axis = std::get_if<c::GamepadAxis>(&control)) return "Gamepad " + display_name(axis->axis);
  // The last kind is fetched with std::get, which throws std::bad_variant_access for any other
  // alternative. A new kind of control therefore needs its own branch above this line.
  return "Gamepad " + display_name(std::get<c::GamepadStick>(control).stick) + " stick";
}

std::string describe_activator(const p::Activator& activator) {
  namespace a = p::activator;
  // With a threshold of 500 and also_regular set, this reads "Long press 500 ms + regular".
  if (const auto* hold = std::get_if<a::LongPress>(&activator))
    return fmt::format("Long press {} ms{}", hold->threshold_ms, hold->also_regular ? " + regular" : "");
  if (const auto* twice = std::get_if<a::DoublePress>(&activator))
    return fmt::format("Double press {} ms", twice->window_ms);
  // Two entries in `with` and a window of 50 give "Chord (3 controls, 50 ms)".
  if (const auto* chord = std::get_if<a::Chord>(&activator))  // the binding's own source counts
    return fmt::format("Chord ({} controls, {} ms)", chord->with.size() + 1, chord->window_ms);
  if (std::holds_alternative<a::Toggle>(activator)) return "Toggle";
  if (const auto* turbo = std::get_if<a::Turbo>(&activator))
    return fmt::format("Turbo {} Hz{}", static_cast<unsigned>(turbo->hz), turbo->toggled ? " · toggled" : "");
  // Whatever matched no branch above reads as "Regular", so a new activator type would take this
  // wording without a compile error until it gets a branch.
  return "Regular";
}

// Shows the ids of sets and layers, not their names, because the profile that could resolve them
// is not passed in.
std::string describe_binding_context(const p::BindingContext& context) {
  if (const auto* set = std::get_if<p::context::ActionSet>(&context)) return "Set " + set->action_set_id;
  if (const auto* layer = std::get_if<p::context::Layer>(&context)) return "Layer " + layer->layer_id;
  return "Always";
}

std::string describe_action_output(const p::ActionOutput& output) {
  namespace o = p::output;
  namespace s = p::system_action;
  if (const auto* key = std::get_if<o::AndroidKey>(&output)) return fmt::format("Android key {}", key->key_code);
  if (const auto* button = std::get_if<o::GamepadButton>(&output)) return "Gamepad " + display_name(button->button);
  if (const auto* axis = std::get_if<o::GamepadAxis>(&output))
    return fmt::format("Gamepad {} × {}", display_name(axis->axis), two_decimals(axis->scale));
  if (const auto* touch = std::get_if<o::TouchButton>(&output)) return "Touch button " + touch->control_id;
  if (const auto* stick = std::get_if<o::TouchStick>(&output)) return "Touch stick " + stick->control_id;
  if (const auto* swipe = std::get_if<o::TouchSwipe>(&output)) return "Touch swipe " + swipe->control_id;
  if (const auto* pointer = std::get_if<o::PointerButton>(&output)) return fmt::format("Pointer button {}", pointer->button);
  if (const auto* scroll = std::get_if<o::Scroll>(&output))
    return fmt::format("{} scroll × {}", scroll->horizontal ? "Horizontal" : "Vertical", two_decimals(scroll->scale));
  // System wraps a second variant, so it is taken apart here. The closing return serves whichever
  // action the tests above leave over.
  if (const auto* system = std::get_if<o::System>(&output)) {
    if (const auto* on = std::get_if<s::ActivateLayer>(&system->action)) return "Activate layer " + on->layer_id;
    if (const auto* off = std::get_if<s::DeactivateLayer>(&system->action)) return "Deactivate layer " + off->layer_id;
    if (const auto* sw = std::get_if<s::SwitchActionSet>(&system->action)) return "Switch action set " + sw->action_set_id;
    if (std::holds_alternative<s::OpenSwitcher>(system->action)) return "Open switcher";
    return "Open controls editor";
  }
  // The steps keep their order, as in "Sequence: key 4 down, key 4 up". std::get throws if the
  // output is of a kind not tested above.
  return "Sequence: " + joined(std::get<o::Sequence>(output).steps, ", ", describe_sequence_step);
}

// Each step names its direction, because press and release are separate steps of a sequence.
std::string describe_sequence_step(const p::SequenceStep& step) {
  namespace so = p::sequence_output;
  if (const auto* key = std::get_if<so::AndroidKey>(&step.output))
    return fmt::format("key {} {}", key->key_code, pressed_word(key->pressed));
  if (const auto* button = std::get_if<so::GamepadButton>(&step.output))
    return display_name(button->button) + " " + pressed_word(button->pressed);
  const auto& touch = std::get<so::TouchButton>(step.output);
  return touch.control_id + " " + pressed_word(touch.pressed);
}

std::string describe_axis_calibration(const p::AxisCalibration& c) {
  // The rounding is for display only. A minimum of -1, a maximum of 1, a flat of 0.1 and a curve
  // of 1 read "-1.00…1.00, flat 0.10, curve 1.00" after the axis name.
  return fmt::format("{}: {}…{}, flat {}, curve {}{}", display_name(c.axis), two_decimals(c.minimum),
                     two_decimals(c.maximum), two_decimals(c.flat), two_decimals(c.curve),
                     c.inverted ? ", inverted" : "");
}

std::string input_profile_summary(const p::InputProfile& profile) {
  std::size_t zones = 0;
  // Takes the largest variant, not the sum: variants with 4 and 6 controls count as 6 zones, and a
  // profile without variants as 0.
  for (const p::LayoutVariant& variant : profile.variants) zones = std::max(zones, variant.controls.size());
  // The words stay plural for every count.
  return fmt::format("{} bindings · {} touch zones · {} · gamepad {}", profile.bindings.size(), zones,
                     touch_controller_label(profile.touch_controller), display_name(profile.gamepad_visibility));
}

// ---- Rows ----

controls::ControlsEditorListItem binding_row(const p::Binding& binding, const p::InputProfile& profile) {
  // A view suffices, since it points into the binding or the profile and both outlive this call.
  // The id stays as the label when no action carries it.
  std::string_view action_label = binding.action_id;
  for (const p::ActionDefinition& action : profile.actions) {
    if (action.id == binding.action_id) {
      action_label = action.name;
      break;
    }
  }
  return {.key = binding.id,
          .title = fmt::format("{} → {}", describe_physical_control(binding.source), action_label),
          .detail = describe_activator(binding.activator) + " · " + describe_binding_context(binding.context),
          .primary_action = "Activator",
          .secondary_action = "Remove"};
}

controls::ControlsEditorListItem action_row(const p::ActionDefinition& action) {
  // No button labels are set, so these rows only inform. An action without outputs has an empty
  // detail.
  return {.key = action.id, .title = action.name, .detail = joined(action.outputs, " + ", describe_action_output)};
}

controls::ControlsEditorListItem action_set_row(const p::ActionSet& set, const p::InputProfile& profile) {
  // The active set gets the mark in place of the button, so a row offers "Activate" only where
  // that would change something.
  const bool active = set.id == profile.active_action_set;
  return {.key = set.id,
          .title = set.name,
          .detail = set.layers.empty() ? "No layers"
                                       : "Layers: " + joined(set.layers, ", ", [](const p::ActionLayer& l) { return l.name; }),
          .primary_action = active ? "" : "Activate",
          .active = active};
}

p::ControllerSelector gamepad_selector(const p::HostGamepadDevice& device) {
  // The connection form includes the generation, so it equals only a selector made for that same
  // connection. The persistent form leaves the connection out and still matches after a reconnect.
  if (device.persistent_id) return p::selector::Persistent{*device.persistent_id};
  return p::selector::Connection{device.controller_id, device.connection_generation};
}

controls::ControlsEditorListItem controller_row(const p::HostGamepadDevice& device, const p::InputProfile& profile) {
  const p::ControllerSelector selector = gamepad_selector(device);
  const p::ControllerAssignment* assignment = nullptr;
  // Whole selectors are compared, built by the same function that makes the row's key. The first
  // matching assignment decides the player shown.
  for (const p::ControllerAssignment& a : profile.controller_assignments) {
    if (a.selector == selector) {
      assignment = &a;
      break;
    }
  }
  // The key is the selector as JSON, so two pads of the same name still have distinct keys. Vendor
  // and product are padded to four hex digits, 0x12 showing as "0012"; the slot is the stored
  // number, not counted from 1.
  EditorRow row{
      .key = p::to_json(selector),
      .title = device.name,
      .detail = fmt::format("slot {} · {:04x}:{:04x} · {}", static_cast<unsigned>(device.controller_id), device.vendor_id,
                            device.product_id,
                            device.persistent_id ? "persistent identity" : "session identity; reassign after reconnect")};
  if (assignment) {
    // A stored player of 0 reads "P1 · next", the same counting from 1 as touch_controller_label.
    row.primary_action = fmt::format("P{} · next", static_cast<unsigned>(assignment->player) + 1);
    row.active = true;
  } else {
    row.primary_action = "Assign";
  }
  return row;
}

controls::ControlsEditorListItem device_layout_row(const p::DeviceLayout& layout) {
  return {.key = layout.id,
          .title = layout.name,
          .detail = layout.axis_calibrations.empty() ? "Device match configured; default axis normalization"
                                                     : joined(layout.axis_calibrations, " · ", describe_axis_calibration)};
}

controls::ControlsEditorListItem variant_row(const p::LayoutVariant& variant) {
  const std::string orientation = display_name(variant.orientation);
  const std::string aspect = display_name(variant.aspect);
  const std::size_t zones = variant.controls.size();
  // The key is built from the displayed words, so changing display_name changes it too. Variants
  // that agree in orientation and aspect share one key.
  return {.key = orientation + ":" + aspect,
          .title = orientation + " · " + aspect,
          .detail = fmt::format("{} touch zone{}", zones, zones == 1 ? "" : "s")};
}

}  // namespace korvo::launcher
