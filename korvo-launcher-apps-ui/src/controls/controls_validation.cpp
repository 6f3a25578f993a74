/*
 * Checks a whole input profile and returns the first broken rule as a field path plus a message,
 * or nothing when every rule holds. The checks run in a fixed order because the early ones fill
 * sets of declared ids that the later ones look names up in: bindings and output references come
 * last for that reason. The id sets hold views into the profile and live only for one call, so
 * nothing is kept between calls. Each helper returns as soon as it finds a problem, and its caller
 * passes that straight up, so a partly filled set is never used. Of two faults in one profile, the
 * order of the checks decides which one is reported.
 */
#include "controls_validation.hpp"

#include <cmath>
#include <cstdint>
#include <functional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include <fmt/format.h>

#include "korvo/support/utf8.hpp"

namespace korvo::launcher {

namespace {

namespace p = protocol;

using Problem = std::optional<ProfileValidationProblem>;
// The sets hold views of the profile's own texts: the profile outlives every walk.
using IdSet = std::unordered_set<std::string_view>;

// Bounds are inclusive unless a check says otherwise. Some messages format these constants, while
// others spell the bound out as text, such as "0..=15" or "0.1..=4"; a changed constant needs
// those texts changed with it.
constexpr std::uint32_t supported_schema = 1;
constexpr std::size_t max_actions = 256;
constexpr std::size_t max_bindings = 256;
constexpr std::size_t max_outputs = 32;
constexpr std::size_t max_sequence_steps = 32;
constexpr std::uint64_t max_step_delay_ms = 2000;
constexpr std::uint64_t max_sequence_delay_ms = 10000;
constexpr std::size_t max_assignments = 16;
constexpr std::size_t max_variant_controls = 16;
// Shared by the player slots, the connection controller ids and the profile's touch controller, so
// raising it moves all three. The player bit mask has 32 bits, which caps this value at 31.
constexpr unsigned max_player = 15;
constexpr float min_curve = 0.1f;
constexpr float max_curve = 4.0f;
constexpr float max_scale = 4.0f;
constexpr float min_radius = 0.005f;
constexpr float max_radius = 0.5f;
constexpr std::uint64_t min_swipe_ms = 50, max_swipe_ms = 5000;
constexpr std::uint64_t min_long_press_ms = 100, max_long_press_ms = 5000;
constexpr std::uint64_t min_double_press_ms = 100, max_double_press_ms = 1000;
constexpr std::uint64_t min_chord_window_ms = 20, max_chord_window_ms = 500;
constexpr std::size_t max_chord_members = 4;
constexpr unsigned min_turbo_hz = 1, max_turbo_hz = 30;

// One text for button and stick centers and for both swipe ends; the path tells which point is
// meant.
constexpr std::string_view coordinates_message = "coordinates must be finite and normalized to 0..=1";

// Copies the message, so a caller may pass a view of a temporary string.
Problem problem(std::string path, std::string_view message) {
  return ProfileValidationProblem{std::move(path), std::string(message)};
}

// Paths are only spelt out for the one problem that is reported.
template <class... Args>
Problem problem_at(std::string_view message, fmt::format_string<Args...> path, Args&&... args) {
  // The message is often a view of a fmt::format temporary in the caller. That temporary lives
  // until the caller's full expression ends, and problem() has copied it by then.
  return problem(fmt::format(path, std::forward<Args>(args)...), message);
}

// Both ends are allowed, and infinities fail one of the two comparisons.
bool unit_interval(float v) { return v >= 0.0f && v <= 1.0f; }  // NaN fails
// Written as two positive comparisons, so NaN gives false here too. Shared by stick curves and
// axis calibrations.
bool in_curve_range(float v) { return v >= min_curve && v <= max_curve; }

// One controller selector as a key; equal keys are the same controller.
struct SelectorKey {
  // 0 for a persistent selector, 1 for a connection. The fields of the other kind keep their
  // default values, so the defaulted comparison works over all four and keys of different kinds
  // are never equal.
  std::size_t kind;
  // A view of the selector's own string, so the key must not outlive the profile it was made from.
  std::string_view persistent_id;
  std::uint8_t controller_id = 0;
  std::uint64_t connection_generation = 0;
  friend bool operator==(const SelectorKey&, const SelectorKey&) = default;
};
// Turns either form of selector into one comparable key. For example, controller 2 on generation 5
// becomes {1, "", 2, 5}, which differs from controller 2 on generation 6.
SelectorKey selector_key(const p::ControllerSelector& selector) {
  if (const auto* persistent = std::get_if<p::selector::Persistent>(&selector))
    return {0, persistent->persistent_id};
  // std::get throws if the variant holds neither of the two forms, so a new selector form needs a
  // branch here and in validate_controller_selector.
  const auto& connection = std::get<p::selector::Connection>(selector);
  return {1, {}, connection.controller_id, connection.connection_generation};
}
// Must agree with the equality above: equal keys hash alike because each branch reads only fields
// that the comparison also covers.
struct SelectorKeyHash {
  std::size_t operator()(const SelectorKey& key) const {
    if (key.kind == 0) return std::hash<std::string_view>{}(key.persistent_id);
    // Controller 2 on generation 1 gives 1 * 31 + 2 + 1 = 34. Unsigned overflow for huge
    // generations merely wraps, and a collision costs time but not correctness, as the set still
    // compares the keys.
    return std::hash<std::uint64_t>{}(key.connection_generation * 31 + key.controller_id + 1);
  }
};
using SelectorSet = std::unordered_set<SelectorKey, SelectorKeyHash>;

// The order must match the order of the alternatives in TouchControl, because the layout check
// casts the variant's index straight to this type.
enum class ControlKind { Button, Stick, Swipe };
using ControlKinds = std::unordered_map<std::string_view, ControlKind>;

// Visits generically, so every alternative must have an id member that converts to a string view.
// The view points into the control and stays valid while the control does.
std::string_view control_id(const p::TouchControl& control) {
  return std::visit([](const auto& c) -> std::string_view { return c.id; }, control);
}

// Decides who may have a non-regular activator and who may be a chord member. A control of any
// other type gives false, so a new press-like type has to be added here before it can be used for
// either.
bool button_control(const p::PhysicalControl& control) {
  return std::holds_alternative<p::physical::KeyboardKey>(control) ||
         std::holds_alternative<p::physical::MouseButton>(control) ||
         std::holds_alternative<p::physical::GamepadButton>(control);
}

// Rules AS; gathers the action-set ids and the layer ids of all sets.
Problem validate_action_sets(const std::vector<p::ActionSet>& sets, IdSet& set_ids, IdSet& layer_ids) {
  // This also guarantees that the active action set has something to refer to.
  if (sets.empty()) return problem("action_sets", "must contain at least one action set");
  set_ids.reserve(sets.size());
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const p::ActionSet& set = sets[i];
    if (auto m = short_text_problem(set.id)) return problem_at(*m, "action_sets[{}].id", i);
    if (auto m = short_text_problem(set.name)) return problem_at(*m, "action_sets[{}].name", i);
    // Ids must be unique but names need not be: two sets may both be called "Default" if their ids
    // differ.
    if (!set_ids.insert(set.id).second) return problem_at("duplicates another action set", "action_sets[{}].id", i);
    for (std::size_t j = 0; j < set.layers.size(); ++j) {
      const p::ActionLayer& layer = set.layers[j];
      if (auto m = short_text_problem(layer.id)) return problem_at(*m, "action_sets[{}].layers[{}].id", i, j);
      if (auto m = short_text_problem(layer.name)) return problem_at(*m, "action_sets[{}].layers[{}].name", i, j);
      // The set is not cleared between action sets, so a layer id is unique in the whole profile.
      // If sets 0 and 1 each have a layer "aim", the second one is reported at action_sets[1].
      // References name a layer by its id alone, which would be ambiguous otherwise. Set ids are
      // kept apart, so a set and a layer may share an id.
      if (!layer_ids.insert(layer.id).second)
        return problem_at("duplicates another layer", "action_sets[{}].layers[{}].id", i, j);
    }
  }
  return std::nullopt;
}

// Rules AC for one output; `i`, `j` place it.
Problem validate_output(const p::ActionOutput& output, std::size_t i, std::size_t j) {
  namespace o = p::output;
  // Places a message at the output itself. Captures by reference, which is fine because it is only
  // called inside this function.
  auto at = [&](std::string_view message) { return problem_at(message, "actions[{}].outputs[{}]", i, j); };
  // Checks what can be judged from the output alone. Whether a named control, layer or set exists
  // is left to validate_output_references, since the controls have not been gathered at this
  // point. An output type without a branch here is accepted as it is.
  if (const auto* key = std::get_if<o::AndroidKey>(&output)) {
    if (key->key_code == 0) return at("Android key code must be non-zero");
  } else if (const auto* axis = std::get_if<o::GamepadAxis>(&output)) {
    // The negated form matters: with NaN the comparison is false, so the negation rejects it,
    // while a plain "greater than" test would let it through. Infinity is rejected as well; 0 and
    // negative scales down to -4 pass.
    if (!(std::fabs(axis->scale) <= max_scale)) return at("scale must be finite and in -4..=4");
  } else if (const auto* scroll = std::get_if<o::Scroll>(&output)) {
    if (!(std::fabs(scroll->scale) <= max_scale)) return at("scale must be finite and in -4..=4");
  } else if (const auto* touch = std::get_if<o::TouchButton>(&output)) {
    if (auto m = short_text_problem(touch->control_id)) return at(*m);
  } else if (const auto* stick = std::get_if<o::TouchStick>(&output)) {
    if (auto m = short_text_problem(stick->control_id)) return at(*m);
  } else if (const auto* swipe = std::get_if<o::TouchSwipe>(&output)) {
    if (auto m = short_text_problem(swipe->control_id)) return at(*m);
  } else if (const auto* pointer = std::get_if<o::PointerButton>(&output)) {
    if (pointer->button != 1) return at("only primary pointer button 1 is supported");
  } else if (const auto* system = std::get_if<o::System>(&output)) {
    namespace s = p::system_action;
    // At most one of the three tests below matches, since the action holds one alternative.
    // Actions that name no layer or set leave this empty and need no text check.
    std::optional<std::string_view> named;
    if (const auto* a = std::get_if<s::ActivateLayer>(&system->action)) named = a->layer_id;
    if (const auto* d = std::get_if<s::DeactivateLayer>(&system->action)) named = d->layer_id;
    if (const auto* w = std::get_if<s::SwitchActionSet>(&system->action)) named = w->action_set_id;
    if (named)
      if (auto m = short_text_problem(*named)) return at(*m);
  } else if (const auto* sequence = std::get_if<o::Sequence>(&output)) {
    const auto& steps = sequence->steps;
    // Tested before the walk, so the loop handles at most 32 steps and the sum below stays small.
    if (steps.empty() || steps.size() > max_sequence_steps)
      return at(fmt::format("sequence must contain 1..={} steps", max_sequence_steps));
    std::uint64_t total = 0;
    for (std::size_t k = 0; k < steps.size(); ++k) {
      const p::SequenceStep& step = steps[k];
      if (step.delay_ms > max_step_delay_ms)
        return problem_at(fmt::format("must be at most {}", max_step_delay_ms), "actions[{}].outputs[{}][{}].delay_ms",
                          i, j, k);
      // The sum is compared only after the loop, so a fault in a single step is reported ahead of
      // a total that is too long.
      total += step.delay_ms;  // at most 32 × 2000: no overflow
      // Same rule as for a key output on its own, repeated because sequence steps have their own
      // output types.
      if (const auto* key = std::get_if<p::sequence_output::AndroidKey>(&step.output); key && key->key_code == 0)
        return problem_at("Android key code must be non-zero", "actions[{}].outputs[{}][{}].output", i, j, k);
      if (const auto* touch = std::get_if<p::sequence_output::TouchButton>(&step.output))
        if (auto m = short_text_problem(touch->control_id))
          return problem_at(*m, "actions[{}].outputs[{}][{}].output", i, j, k);
    }
    // Tighter than the per-step limits together: five steps of 2000 ms give 10000 and pass, while
    // a sixth brings 12000 and fails even though each step is within its own limit.
    if (total > max_sequence_delay_ms) return at(fmt::format("total delay must be at most {}", max_sequence_delay_ms));
  }
  return std::nullopt;
}

// Rules AC; gathers the action ids.
Problem validate_actions(const std::vector<p::ActionDefinition>& actions, IdSet& action_ids) {
  // The caller has already capped the number of actions, so this reservation is bounded. The same
  // holds for the bindings.
  action_ids.reserve(actions.size());
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const p::ActionDefinition& action = actions[i];
    if (auto m = short_text_problem(action.id)) return problem_at(*m, "actions[{}].id", i);
    if (auto m = short_text_problem(action.name)) return problem_at(*m, "actions[{}].name", i);
    if (!action_ids.insert(action.id).second) return problem_at("duplicates another action", "actions[{}].id", i);
    // An action without outputs is refused rather than treated as one that does nothing. The limit
    // is tested before the outputs are walked.
    if (action.outputs.empty() || action.outputs.size() > max_outputs)
      return problem_at(fmt::format("must contain 1..={} entries", max_outputs), "actions[{}].outputs", i);
    for (std::size_t j = 0; j < action.outputs.size(); ++j)
      if (auto found = validate_output(action.outputs[j], i, j)) return found;
  }
  return std::nullopt;
}

// Rules SE; `path` is the selector field's.
Problem validate_controller_selector(const p::ControllerSelector& selector, const std::function<std::string()>& path) {
  // Takes the path as a callable so that the text is built only when a problem is found. Shared by
  // the controller assignments and the device layouts, which differ only in the path they pass.
  if (const auto* persistent = std::get_if<p::selector::Persistent>(&selector)) {
    if (auto m = short_text_problem(persistent->persistent_id)) return problem(path() + ".persistent_id", *m);
    return std::nullopt;
  }
  const auto& connection = std::get<p::selector::Connection>(selector);
  // Callers run this before they build the selector's key, so the keys that reach a set have a
  // controller id of at most 15 and a non-zero generation.
  if (connection.controller_id > max_player) return problem(path() + ".controller_id", "must be in the range 0..=15");
  if (connection.connection_generation == 0) return problem(path() + ".connection_generation", "must be non-zero");
  return std::nullopt;
}

// Rules CA.
Problem validate_controller_assignments(const std::vector<p::ControllerAssignment>& assignments) {
  // Bounds the reservation below. With 16 player slots and no slot used twice, a longer list could
  // not pass anyway.
  if (assignments.size() > max_assignments)
    return problem("controller_assignments", "must contain at most 16 entries");
  std::uint32_t players = 0;  // bit n: player n is taken
  SelectorSet selectors;
  selectors.reserve(assignments.size());
  for (std::size_t i = 0; i < assignments.size(); ++i) {
    const p::ControllerAssignment& assignment = assignments[i];
    // Must come before the shift below: shifting a 32-bit value by 32 or more is undefined
    // behaviour.
    if (assignment.player > max_player)
      return problem_at("must be in the range 0..=15", "controller_assignments[{}].player", i);
    // Player 3 gives bit 8; if that bit is already set, an earlier entry has taken the slot.
    const std::uint32_t bit = 1u << assignment.player;
    if ((players & bit) != 0)
      return problem_at("duplicates another player assignment", "controller_assignments[{}].player", i);
    players |= bit;
    auto path = [i] { return fmt::format("controller_assignments[{}].selector", i); };
    if (auto found = validate_controller_selector(assignment.selector, path)) return found;
    // A controller can serve only one player. The selector is validated first, so a malformed one
    // is reported as such and not as a duplicate. A persistent and a connection selector never
    // count as duplicates here, even if they mean the same device.
    if (!selectors.insert(selector_key(assignment.selector)).second)
      return problem_at("duplicates another controller selector", "controller_assignments[{}].selector", i);
  }
  return std::nullopt;
}

// Rules DL.
Problem validate_device_layouts(const p::InputProfile& profile) {
  // Checks each layout's texts, then its optional selector, then its calibrations. Both ids and
  // selectors must be unique across all layouts.
  const auto& layouts = profile.device_layouts;
  IdSet ids;
  ids.reserve(layouts.size());
  SelectorSet selectors;  // apart from the assignments' selectors
  for (std::size_t i = 0; i < layouts.size(); ++i) {
    const p::DeviceLayout& layout = layouts[i];
    if (auto m = short_text_problem(layout.id)) return problem_at(*m, "device_layouts[{}].id", i);
    if (auto m = short_text_problem(layout.name)) return problem_at(*m, "device_layouts[{}].name", i);
    if (!ids.insert(layout.id).second) return problem_at("duplicates another device layout", "device_layouts[{}].id", i);
    // Absent is fine, but a present text must not be blank. Several layouts may carry the same
    // text; only ids and exact selectors have to differ.
    if (layout.name_contains)
      if (auto m = short_text_problem(*layout.name_contains)) return problem_at(*m, "device_layouts[{}].name_contains", i);
    // Layouts without a selector skip the duplicate test, so any number of them may exist side by
    // side.
    if (layout.selector) {
      auto path = [i] { return fmt::format("device_layouts[{}].selector", i); };
      if (auto found = validate_controller_selector(*layout.selector, path)) return found;
      if (!selectors.insert(selector_key(*layout.selector)).second)
        return problem_at("duplicates another exact device selector", "device_layouts[{}].selector", i);
    }
    // Declared inside the loop so that it starts empty for each layout: the same axis may be
    // calibrated once in every layout.
    unsigned axes = 0;  // bit n: axis n is calibrated in this layout
    for (std::size_t j = 0; j < layout.axis_calibrations.size(); ++j) {
      const p::AxisCalibration& c = layout.axis_calibrations[j];
      auto at = [&](std::string_view message) {
        return problem_at(message, "device_layouts[{}].axis_calibrations[{}]", i, j);
      };
      // Relies on the axis enumerators being numbered from 0 and staying below the bit width of
      // unsigned.
      const unsigned bit = 1u << static_cast<unsigned>(c.axis);
      if ((axes & bit) != 0) return at("duplicates another calibration for this axis");
      axes |= bit;
      // The strict comparison keeps the span above zero. Finiteness is tested on its own because
      // an infinite bound could still satisfy the ordering.
      if (!(std::isfinite(c.minimum) && std::isfinite(c.maximum) && c.minimum < c.maximum))
        return at("minimum and maximum must be finite and minimum < maximum");
      // With bounds -1 and 1 the span is 2, so a flat of 2 passes and 2.1 fails. The bounds must
      // be checked first, or the subtraction could give NaN. Very large finite bounds can make the
      // span infinite, and then flat only has to be finite and not negative.
      const float span = c.maximum - c.minimum;  // in single precision, as the bound is meant
      if (!(std::isfinite(c.flat) && c.flat >= 0.0f && c.flat <= span))  // -0.0 >= 0 holds
        return at("flat must be finite and within the axis span");
      if (!in_curve_range(c.curve)) return at("curve must be in 0.1..=4");
    }
  }
  return std::nullopt;
}

// Rules GE for a button or stick at variants[i].controls[j].
Problem validate_touch_control_geometry(std::size_t i, std::size_t j, const p::NormalizedPoint& center, float radius) {
  // Only the center has to lie in the unit square. A control with its center at (0, 0) and a
  // radius of 0.5 passes, although its circle reaches beyond the edge.
  if (!unit_interval(center.x) || !unit_interval(center.y))
    return problem_at(coordinates_message, "variants[{}].controls[{}].center", i, j);
  // Negated so that a NaN radius is rejected.
  if (!(radius >= min_radius && radius <= max_radius))
    return problem_at("radius must be in 0.005..=0.5", "variants[{}].controls[{}]", i, j);
  return std::nullopt;
}

// Applies the rules of the control's own kind. For a stick the deadzone and the curve come before
// the geometry, so they are reported first when several values are wrong. Ids are left to the
// caller.
Problem validate_control_kind_rules(const p::TouchControl& control, std::size_t i, std::size_t j) {
  if (const auto* button = std::get_if<p::touch::Button>(&control))
    return validate_touch_control_geometry(i, j, button->center, button->radius);
  if (const auto* stick = std::get_if<p::touch::Stick>(&control)) {
    // The upper end is open: a deadzone of exactly 1 is refused, 0.99 is accepted. NaN fails
    // through the negation.
    if (!(stick->deadzone >= 0.0f && stick->deadzone < 1.0f))
      return problem_at("stick deadzone must be in 0..<1", "variants[{}].controls[{}]", i, j);
    if (!in_curve_range(stick->curve))
      return problem_at("stick curve must be in 0.1..=4", "variants[{}].controls[{}]", i, j);
    return validate_touch_control_geometry(i, j, stick->center, stick->radius);
  }
  // The last remaining kind; std::get throws if a control of a new kind gets here without a branch
  // of its own.
  const auto& swipe = std::get<p::touch::Swipe>(control);
  if (!unit_interval(swipe.start.x) || !unit_interval(swipe.start.y))
    return problem_at(coordinates_message, "variants[{}].controls[{}].start", i, j);
  if (!unit_interval(swipe.end.x) || !unit_interval(swipe.end.y))
    return problem_at(coordinates_message, "variants[{}].controls[{}].end", i, j);
  // An exact comparison: any difference in either coordinate is enough, and no minimum distance is
  // demanded.
  if (swipe.start.x == swipe.end.x && swipe.start.y == swipe.end.y)
    return problem_at("swipe start and end must differ", "variants[{}].controls[{}]", i, j);
  if (swipe.duration_ms < min_swipe_ms || swipe.duration_ms > max_swipe_ms)
    return problem_at(fmt::format("must be in {}..={}", min_swipe_ms, max_swipe_ms),
                      "variants[{}].controls[{}].duration_ms", i, j);
  return std::nullopt;
}

// Rules LV; gathers the kind of every control id, over all variants.
Problem validate_layout_variant_controls(const p::InputProfile& profile, ControlKinds& kinds) {
  const auto& variants = profile.variants;
  // Needs no separate limit on the number of variants, as each one must claim a bit of its own.
  unsigned shapes = 0;  // bit: orientation × aspect seen
  IdSet ids;
  for (std::size_t i = 0; i < variants.size(); ++i) {
    const p::LayoutVariant& variant = variants[i];
    // Orientation 1 with aspect 2 gives 1 * 3 + 2 = 5, so bit 32. The numbering stays unique only
    // while aspect values are 0 to 2; a further aspect needs a larger factor, or two different
    // shapes would share a bit.
    const unsigned bit = 1u << (static_cast<unsigned>(variant.orientation) * 3 + static_cast<unsigned>(variant.aspect));
    if ((shapes & bit) != 0) return problem_at("duplicates another orientation/aspect variant", "variants[{}]", i);
    shapes |= bit;
    if (variant.controls.size() > max_variant_controls)
      return problem_at(fmt::format("must contain at most {} controls", max_variant_controls), "variants[{}].controls",
                        i);
    // Ids are unique within a variant only. The same id in another variant is the same control
    // laid out for a different shape, which is why the kinds are collected across variants
    // instead.
    ids.clear();
    for (std::size_t j = 0; j < variant.controls.size(); ++j) {
      const p::TouchControl& control = variant.controls[j];
      if (auto found = validate_control_kind_rules(control, i, j)) return found;
      const std::string_view id = control_id(control);
      if (auto m = short_text_problem(id)) return problem_at(*m, "variants[{}].controls[{}].id", i, j);
      if (!ids.insert(id).second)
        return problem_at("duplicates another control in this variant", "variants[{}].controls[{}].id", i, j);
      // The index of the active alternative is the kind, given that both lists are in the same
      // order.
      const auto kind = static_cast<ControlKind>(control.index());
      // emplace leaves an existing entry alone, so the first variant that declares an id fixes its
      // kind. If "fire" is a button in variant 0 and a stick in variant 1, the problem is reported
      // at variant 1. Outputs refer to a control by id and kind, so one id must not mean two
      // kinds.
      if (auto [it, added] = kinds.emplace(id, kind); !added && it->second != kind)
        return problem_at("changes control kind between layout variants", "variants[{}].controls[{}].id", i, j);
    }
  }
  return std::nullopt;
}

// Checks the activator against the binding's source as well as its own numbers. A regular
// activator has no limits and suits any source, so it returns before the button test.
Problem validate_activator(const p::Binding& binding, std::size_t i) {
  namespace a = p::activator;
  auto at = [i](std::string_view message) { return problem_at(message, "bindings[{}].activator", i); };
  const p::Activator& activator = binding.activator;
  if (std::holds_alternative<a::Regular>(activator)) return std::nullopt;
  if (!button_control(binding.source)) return at("only button controls support non-regular activators");
  if (const auto* hold = std::get_if<a::LongPress>(&activator)) {
    if (hold->threshold_ms < min_long_press_ms || hold->threshold_ms > max_long_press_ms)
      return at("long-press threshold must be in 100..=5000 ms");
  } else if (const auto* twice = std::get_if<a::DoublePress>(&activator)) {
    if (twice->window_ms < min_double_press_ms || twice->window_ms > max_double_press_ms)
      return at("double-press window must be in 100..=1000 ms");
  } else if (const auto* chord = std::get_if<a::Chord>(&activator)) {
    const auto& with = chord->with;
    // The members come on top of the source, so a chord spans two to five controls in total.
    if (with.empty() || with.size() > max_chord_members) return at("chord must contain 1..=4 additional controls");
    if (chord->window_ms < min_chord_window_ms || chord->window_ms > max_chord_window_ms)
      return at("chord window must be in 20..=500 ms");
    // Compares every pair instead of using a set: with at most four members that is six
    // comparisons, and the controls need no hash.
    for (std::size_t m = 0; m < with.size(); ++m)
      for (std::size_t n = m + 1; n < with.size(); ++n)
        if (with[m] == with[n]) return at("chord controls must be unique");
    for (const p::PhysicalControl& member : with)
      if (!button_control(member)) return at("chord members must be button controls");
    // The source takes part in the chord already, so listing it again would ask for the same
    // control twice.
    for (const p::PhysicalControl& member : with)
      if (member == binding.source) return at("chord must not contain its source control");
  } else if (const auto* turbo = std::get_if<a::Turbo>(&activator)) {
    if (turbo->hz < min_turbo_hz || turbo->hz > max_turbo_hz)
      return at(fmt::format("turbo frequency must be in {}..={} Hz", min_turbo_hz, max_turbo_hz));
  }
  return std::nullopt;
}

// Rules BI.
Problem validate_bindings(const p::InputProfile& profile, const IdSet& action_ids, const IdSet& set_ids,
                          const IdSet& layer_ids) {
  // Relies on the id sets being complete, so it runs after the action sets and the actions. Only
  // binding ids have to be unique: two bindings may share a source, a context and an action.
  const auto& bindings = profile.bindings;
  IdSet ids;
  ids.reserve(bindings.size());
  for (std::size_t i = 0; i < bindings.size(); ++i) {
    const p::Binding& binding = bindings[i];
    if (auto m = short_text_problem(binding.id)) return problem_at(*m, "bindings[{}].id", i);
    if (!ids.insert(binding.id).second) return problem_at("duplicates another binding", "bindings[{}].id", i);
    // Also catches a blank action id, since no blank id ever enters the set.
    if (!action_ids.contains(binding.action_id))
      return problem_at("does not reference a declared action", "bindings[{}].action_id", i);
    // Only contexts that name a set or a layer are looked up; any other context passes without a
    // reference to check.
    if (const auto* set = std::get_if<p::context::ActionSet>(&binding.context); set && !set_ids.contains(set->action_set_id))
      return problem_at("does not reference a declared action set", "bindings[{}].context.action_set_id", i);
    if (const auto* layer = std::get_if<p::context::Layer>(&binding.context); layer && !layer_ids.contains(layer->layer_id))
      return problem_at("does not reference a declared layer", "bindings[{}].context.layer_id", i);
    if (auto found = validate_activator(binding, i)) return found;
  }
  return std::nullopt;
}

// An unknown id and an id of another kind both give false, so the caller reports the two cases
// with the same message.
bool names_kind(const ControlKinds& kinds, std::string_view id, ControlKind kind) {
  auto found = kinds.find(id);
  return found != kinds.end() && found->second == kind;
}

// Rules RE.
Problem validate_output_references(const p::InputProfile& profile, const IdSet& set_ids, const IdSet& layer_ids,
                                   const ControlKinds& kinds) {
  namespace o = p::output;
  namespace s = p::system_action;
  // A second walk over the outputs, now that every set, layer and control is known. The kinds
  // cover all variants together, so a control declared in just one of them satisfies a reference,
  // even if the other variants lack it.
  for (std::size_t i = 0; i < profile.actions.size(); ++i) {
    const auto& outputs = profile.actions[i].outputs;
    for (std::size_t j = 0; j < outputs.size(); ++j) {
      const p::ActionOutput& output = outputs[j];
      auto at = [&](std::string_view message) { return problem_at(message, "actions[{}].outputs[{}]", i, j); };
      if (const auto* button = std::get_if<o::TouchButton>(&output)) {
        if (!names_kind(kinds, button->control_id, ControlKind::Button)) return at("does not reference a declared touch button");
      } else if (const auto* stick = std::get_if<o::TouchStick>(&output)) {
        if (!names_kind(kinds, stick->control_id, ControlKind::Stick)) return at("does not reference a declared touch stick");
      } else if (const auto* swipe = std::get_if<o::TouchSwipe>(&output)) {
        if (!names_kind(kinds, swipe->control_id, ControlKind::Swipe)) return at("does not reference a declared touch swipe");
      } else if (const auto* system = std::get_if<o::System>(&output)) {
        if (const auto* on = std::get_if<s::ActivateLayer>(&system->action); on && !layer_ids.contains(on->layer_id))
          return at("does not reference a declared action layer");
        if (const auto* off = std::get_if<s::DeactivateLayer>(&system->action); off && !layer_ids.contains(off->layer_id))
          return at("does not reference a declared action layer");
        if (const auto* sw = std::get_if<s::SwitchActionSet>(&system->action); sw && !set_ids.contains(sw->action_set_id))
          return at("does not reference a declared action set");
      } else if (const auto* sequence = std::get_if<o::Sequence>(&output)) {
        for (std::size_t k = 0; k < sequence->steps.size(); ++k) {
          const auto* touch = std::get_if<p::sequence_output::TouchButton>(&sequence->steps[k].output);
          // Steps of other types have no control to look up; the pointer is null for them and the
          // step passes.
          if (touch && !names_kind(kinds, touch->control_id, ControlKind::Button))
            return problem_at("does not reference a declared touch button", "actions[{}].outputs[{}].steps[{}].output",
                              i, j, k);
        }
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// Copies both texts, so the result does not depend on the lifetime of the arguments.
ProfileValidationProblem profile_validation_error(std::string_view path, std::string_view message) {
  return {std::string(path), std::string(message)};
}

// Gives the shared rule for ids and names: not blank and at most 128 bytes. The returned view
// points to a string literal and stays valid for good. Surrounding whitespace is neither removed
// nor refused, so "  a" passes and remains a different id from "a".
std::optional<std::string_view> short_text_problem(std::string_view text) {
  // A text that starts with a printable ASCII character is not blank; most ids do.
  const bool printable_start = !text.empty() && text.front() > ' ' && text.front() < 0x7F;
  // A first byte outside ASCII fails the quick test whether char is signed or not, so such texts
  // take the slower Unicode trim. An empty text also lands here and is reported as empty.
  if (!printable_start && trim_unicode_whitespace(text).empty()) return "must not be empty";
  // Counts bytes, not characters: 43 characters of three UTF-8 bytes each make 129 and fail, while
  // 42 make 126 and pass.
  if (text.size() > 128) return "must be at most 128 bytes";
  return std::nullopt;
}

std::optional<ProfileValidationProblem> validate_input_profile(const p::InputProfile& profile) {
  // Comes first because the remaining rules describe this one schema; a profile of another version
  // is reported as that and not by some field that differs.
  if (profile.schema_version != supported_schema)
    return problem("schema_version", fmt::format("unsupported input profile schema {}; expected {}",
                                                 profile.schema_version, supported_schema));
  if (auto m = short_text_problem(profile.name)) return problem("name", *m);
  if (profile.revision == 0) return problem("revision", "must be non-zero");
  if (profile.package_name)
    if (auto m = short_text_problem(*profile.package_name)) return problem("package_name", *m);
  if (profile.touch_controller && *profile.touch_controller > max_player)
    return problem("touch_controller", "must be in the range 0..=15");
  // The two size limits are tested before any walk, which bounds the work and the reservations
  // that follow.
  if (profile.actions.size() > max_actions)
    return problem("actions", fmt::format("must contain at most {} entries", max_actions));
  if (profile.bindings.size() > max_bindings)
    return problem("bindings", fmt::format("must contain at most {} entries", max_bindings));

  // Filled by the next calls and then only read. Their entries point into the profile, which is
  // const and outlives them.
  IdSet set_ids, layer_ids, action_ids;
  if (auto found = validate_action_sets(profile.action_sets, set_ids, layer_ids)) return found;
  // Needs the complete set of ids, so it follows the call above. An empty value fails as well,
  // because no declared id can be blank.
  if (!set_ids.contains(profile.active_action_set))
    return problem("active_action_set", "does not reference a declared action set");
  if (auto found = validate_actions(profile.actions, action_ids)) return found;
  if (auto found = validate_controller_assignments(profile.controller_assignments)) return found;
  if (auto found = validate_device_layouts(profile)) return found;
  // Must be filled from the layouts before the output references are checked, or every touch
  // output would seem to name an undeclared control.
  ControlKinds kinds;
  if (auto found = validate_layout_variant_controls(profile, kinds)) return found;
  if (auto found = validate_bindings(profile, action_ids, set_ids, layer_ids)) return found;
  // The last check, so its answer is the final one: an empty result means that all rules hold.
  return validate_output_references(profile, set_ids, layer_ids, kinds);
}

}  // namespace korvo::launcher
