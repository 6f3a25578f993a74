#pragma once

// The input profile: one set of game controls (which controller plays as which player, device
// layouts, on-screen touch layouts, action sets, actions and the bindings of physical controls
// to them) and the map that assigns profiles to apps. Both travel whole in admin messages and
// are imported and exported as files.
//
// Unlike the other protocol records, the records here refuse unknown members. The unions carry
// their variant in a tag member (`kind`, `scope` for BindingContext) that may stand anywhere in
// the object, and are written with the tag first. Every member is written, defaults included.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <variant>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/gamepad.hpp"
#include "korvo/protocol/json.hpp"
#include "korvo/protocol/uuid.hpp"

namespace korvo::protocol {

// ---- Values ----

// The identity of a profile; on the wire the bare UUID text.
struct ProfileId : Newtype<Uuid> {};

enum class GamepadVisibility { Auto, Hidden, Exposed };
enum class LayoutOrientation { Portrait, Landscape };
enum class LayoutAspect { Compact, Standard, Wide };

struct NormalizedPoint {
  float x = 0;
  float y = 0;
  friend bool operator==(const NormalizedPoint&, const NormalizedPoint&) = default;
};

// ---- Controllers and devices ----

namespace selector {
struct Persistent {
  std::string persistent_id;
  friend bool operator==(const Persistent&, const Persistent&) = default;
};
struct Connection {
  std::uint8_t controller_id = 0;
  std::uint64_t connection_generation = 0;
  friend bool operator==(const Connection&, const Connection&) = default;
};
}  // namespace selector
// One controller: by the id it keeps across connections, or by its current connection.
using ControllerSelector = std::variant<selector::Persistent, selector::Connection>;

struct ControllerAssignment {
  std::uint8_t player = 0;
  ControllerSelector selector;
  friend bool operator==(const ControllerAssignment&, const ControllerAssignment&) = default;
};

struct AxisCalibration {
  GamepadAxis axis = GamepadAxis::LeftX;
  float minimum = 0;
  float maximum = 0;
  float flat = 0;
  bool inverted = false;
  float curve = 1.0f;
  friend bool operator==(const AxisCalibration&, const AxisCalibration&) = default;
};

struct DeviceLayout {
  std::string id;
  std::string name;
  std::optional<std::uint16_t> vendor_id;
  std::optional<std::uint16_t> product_id;
  std::optional<std::string> name_contains;
  std::optional<ControllerSelector> selector;
  std::vector<AxisCalibration> axis_calibrations;
  friend bool operator==(const DeviceLayout&, const DeviceLayout&) = default;
};

namespace physical {
struct KeyboardKey {
  std::uint16_t key_code = 0;
  friend bool operator==(const KeyboardKey&, const KeyboardKey&) = default;
};
struct MouseButton {
  std::uint16_t button = 0;
  friend bool operator==(const MouseButton&, const MouseButton&) = default;
};
struct MouseWheel {
  bool horizontal = false;
  friend bool operator==(const MouseWheel&, const MouseWheel&) = default;
};
struct GamepadButton {
  protocol::GamepadButton button = protocol::GamepadButton::South;
  friend bool operator==(const GamepadButton&, const GamepadButton&) = default;
};
struct GamepadAxis {
  protocol::GamepadAxis axis = protocol::GamepadAxis::LeftX;
  friend bool operator==(const GamepadAxis&, const GamepadAxis&) = default;
};
struct GamepadStick {
  protocol::GamepadStick stick = protocol::GamepadStick::Left;
  friend bool operator==(const GamepadStick&, const GamepadStick&) = default;
};
}  // namespace physical
// One input of a physical device: the source of a binding, a member of a chord.
using PhysicalControl = std::variant<physical::KeyboardKey, physical::MouseButton, physical::MouseWheel,
                                     physical::GamepadButton, physical::GamepadAxis, physical::GamepadStick>;

// ---- Touch layouts ----

namespace touch {
struct Button {
  std::string id;
  NormalizedPoint center;
  float radius = 0;
  friend bool operator==(const Button&, const Button&) = default;
};
struct Stick {
  std::string id;
  NormalizedPoint center;
  float radius = 0;
  float deadzone = 0;
  float curve = 0;
  friend bool operator==(const Stick&, const Stick&) = default;
};
struct Swipe {
  std::string id;
  NormalizedPoint start;
  NormalizedPoint end;
  std::uint64_t duration_ms = 0;
  friend bool operator==(const Swipe&, const Swipe&) = default;
};
}  // namespace touch
using TouchControl = std::variant<touch::Button, touch::Stick, touch::Swipe>;

// The touch controls laid out for one orientation and aspect class.
struct LayoutVariant {
  LayoutOrientation orientation = LayoutOrientation::Portrait;
  LayoutAspect aspect = LayoutAspect::Compact;
  std::vector<TouchControl> controls;
  friend bool operator==(const LayoutVariant&, const LayoutVariant&) = default;
};

// ---- Outputs ----

namespace system_action {
struct ActivateLayer {
  std::string layer_id;
  friend bool operator==(const ActivateLayer&, const ActivateLayer&) = default;
};
struct DeactivateLayer {
  std::string layer_id;
  friend bool operator==(const DeactivateLayer&, const DeactivateLayer&) = default;
};
struct SwitchActionSet {
  std::string action_set_id;
  friend bool operator==(const SwitchActionSet&, const SwitchActionSet&) = default;
};
struct OpenSwitcher : UnitVariant {};
struct OpenControlsEditor : UnitVariant {};
}  // namespace system_action
using SystemAction = std::variant<system_action::ActivateLayer, system_action::DeactivateLayer,
                                  system_action::SwitchActionSet, system_action::OpenSwitcher,
                                  system_action::OpenControlsEditor>;

// What one step of a sequence presses (`pressed`) or releases.
namespace sequence_output {
struct AndroidKey {
  std::uint16_t key_code = 0;
  bool pressed = false;
  friend bool operator==(const AndroidKey&, const AndroidKey&) = default;
};
struct GamepadButton {
  protocol::GamepadButton button = protocol::GamepadButton::South;
  bool pressed = false;
  friend bool operator==(const GamepadButton&, const GamepadButton&) = default;
};
struct TouchButton {
  std::string control_id;
  bool pressed = false;
  friend bool operator==(const TouchButton&, const TouchButton&) = default;
};
}  // namespace sequence_output
using SequenceOutput =
    std::variant<sequence_output::AndroidKey, sequence_output::GamepadButton, sequence_output::TouchButton>;

struct SequenceStep {
  std::uint64_t delay_ms = 0;
  SequenceOutput output;
  friend bool operator==(const SequenceStep&, const SequenceStep&) = default;
};

namespace output {
struct AndroidKey {
  std::uint16_t key_code = 0;
  friend bool operator==(const AndroidKey&, const AndroidKey&) = default;
};
struct GamepadButton {
  protocol::GamepadButton button = protocol::GamepadButton::South;
  friend bool operator==(const GamepadButton&, const GamepadButton&) = default;
};
struct GamepadAxis {
  protocol::GamepadAxis axis = protocol::GamepadAxis::LeftX;
  float scale = 0;
  friend bool operator==(const GamepadAxis&, const GamepadAxis&) = default;
};
// The touch outputs name a touch control by its `id`.
struct TouchButton {
  std::string control_id;
  friend bool operator==(const TouchButton&, const TouchButton&) = default;
};
struct TouchStick {
  std::string control_id;
  friend bool operator==(const TouchStick&, const TouchStick&) = default;
};
struct TouchSwipe {
  std::string control_id;
  friend bool operator==(const TouchSwipe&, const TouchSwipe&) = default;
};
struct PointerButton {
  std::uint16_t button = 0;
  friend bool operator==(const PointerButton&, const PointerButton&) = default;
};
struct Scroll {
  bool horizontal = false;
  float scale = 0;
  friend bool operator==(const Scroll&, const Scroll&) = default;
};
struct System {
  SystemAction action;
  friend bool operator==(const System&, const System&) = default;
};
struct Sequence {
  std::vector<SequenceStep> steps;
  friend bool operator==(const Sequence&, const Sequence&) = default;
};
}  // namespace output
using ActionOutput = std::variant<output::AndroidKey, output::GamepadButton, output::GamepadAxis, output::TouchButton,
                                  output::TouchStick, output::TouchSwipe, output::PointerButton, output::Scroll,
                                  output::System, output::Sequence>;

// ---- Actions and bindings ----

struct ActionLayer {
  std::string id;
  std::string name;
  friend bool operator==(const ActionLayer&, const ActionLayer&) = default;
};

struct ActionSet {
  std::string id;
  std::string name;
  std::vector<ActionLayer> layers;
  friend bool operator==(const ActionSet&, const ActionSet&) = default;
};

struct ActionDefinition {
  std::string id;
  std::string name;
  std::vector<ActionOutput> outputs;
  friend bool operator==(const ActionDefinition&, const ActionDefinition&) = default;
};

// Where a binding applies: always, in one action set, or while one layer is active.
namespace context {
struct Base : UnitVariant {};
struct ActionSet {
  std::string action_set_id;
  friend bool operator==(const ActionSet&, const ActionSet&) = default;
};
struct Layer {
  std::string layer_id;
  friend bool operator==(const Layer&, const Layer&) = default;
};
}  // namespace context
using BindingContext = std::variant<context::Base, context::ActionSet, context::Layer>;

// How the source control has to be operated for the binding to act.
namespace activator {
struct Regular : UnitVariant {};
struct LongPress {
  std::uint64_t threshold_ms = 0;
  bool also_regular = false;
  friend bool operator==(const LongPress&, const LongPress&) = default;
};
struct DoublePress {
  std::uint64_t window_ms = 0;
  friend bool operator==(const DoublePress&, const DoublePress&) = default;
};
struct Chord {
  std::vector<PhysicalControl> with;
  std::uint64_t window_ms = 0;
  friend bool operator==(const Chord&, const Chord&) = default;
};
struct Toggle : UnitVariant {};
struct Turbo {
  std::uint8_t hz = 0;
  bool toggled = false;
  friend bool operator==(const Turbo&, const Turbo&) = default;
};
}  // namespace activator
using Activator = std::variant<activator::Regular, activator::LongPress, activator::DoublePress, activator::Chord,
                               activator::Toggle, activator::Turbo>;

// The ids are plain texts: `action_id` names an action, the context an action set or layer. They
// are carried as they are, never resolved here.
struct Binding {
  std::string id;
  PhysicalControl source;
  std::string action_id;
  BindingContext context;  // Base
  Activator activator;     // Regular
  friend bool operator==(const Binding&, const Binding&) = default;
};

// ---- The documents ----

struct InputProfile {
  std::uint32_t schema_version = 0;
  ProfileId id;
  std::uint64_t revision = 0;
  std::string name;
  std::optional<std::string> package_name;
  GamepadVisibility gamepad_visibility = GamepadVisibility::Auto;
  std::optional<std::uint8_t> touch_controller;
  std::vector<ControllerAssignment> controller_assignments;
  std::vector<DeviceLayout> device_layouts;
  std::vector<ActionSet> action_sets;
  std::string active_action_set;  // the id of an action set, not checked here
  std::vector<ActionDefinition> actions;
  std::vector<Binding> bindings;
  std::vector<LayoutVariant> variants;
  friend bool operator==(const InputProfile&, const InputProfile&) = default;
};

// Which profile each app uses: package name to profile id, in the byte order of the names.
struct ProfileAssignments {
  std::uint32_t schema_version = 0;
  std::uint64_t revision = 0;
  std::map<std::string, ProfileId> packages;
  friend bool operator==(const ProfileAssignments&, const ProfileAssignments&) = default;
};

// A whole profile document (an imported file, a managed profile): one profile, then nothing but
// whitespace ("trailing characters").
JsonResult<InputProfile> input_profile_from_json_slice(std::string_view document);
// The compact form is to_json(profile); this is the export form: two-space indentation, no line
// feed at the end.
std::string input_profile_to_pretty_json(const InputProfile& profile);

// ---- Descriptions ----

template <>
struct Describe<ProfileId> {
  static constexpr std::string_view name = "ProfileId";
};

template <>
struct Describe<GamepadVisibility> {
  static constexpr std::string_view name = "GamepadVisibility";
  static constexpr std::array variants = {variant("Auto", "auto"), variant("Hidden", "hidden"),
                                          variant("Exposed", "exposed")};
};
template <>
struct Describe<LayoutOrientation> {
  static constexpr std::string_view name = "LayoutOrientation";
  static constexpr std::array variants = {variant("Portrait", "portrait"), variant("Landscape", "landscape")};
};
template <>
struct Describe<LayoutAspect> {
  static constexpr std::string_view name = "LayoutAspect";
  static constexpr std::array variants = {variant("Compact", "compact"), variant("Standard", "standard"),
                                          variant("Wide", "wide")};
};

template <>
struct Describe<NormalizedPoint> {
  using T = NormalizedPoint;
  static constexpr std::string_view name = "NormalizedPoint";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members = std::tuple{required("x", &T::x), required("y", &T::y)};
};

template <>
struct Describe<selector::Persistent> {
  static constexpr std::string_view enum_name = "ControllerSelector";
  static constexpr std::string_view name = "Persistent";
  static constexpr auto members = std::tuple{required("persistent_id", &selector::Persistent::persistent_id)};
};
template <>
struct Describe<selector::Connection> {
  using T = selector::Connection;
  static constexpr std::string_view enum_name = "ControllerSelector";
  static constexpr std::string_view name = "Connection";
  static constexpr auto members = std::tuple{required("controller_id", &T::controller_id),
                                             required("connection_generation", &T::connection_generation)};
};
template <>
struct Describe<ControllerSelector> {
  static constexpr std::string_view name = "ControllerSelector";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {variant("Persistent", "persistent"), variant("Connection", "connection")};
};

template <>
struct Describe<ControllerAssignment> {
  using T = ControllerAssignment;
  static constexpr std::string_view name = "ControllerAssignment";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members = std::tuple{required("player", &T::player), required("selector", &T::selector)};
};

template <>
struct Describe<AxisCalibration> {
  using T = AxisCalibration;
  static constexpr std::string_view name = "AxisCalibration";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members =
      std::tuple{required("axis", &T::axis), required("minimum", &T::minimum),   required("maximum", &T::maximum),
                 required("flat", &T::flat), defaulted("inverted", &T::inverted), defaulted("curve", &T::curve)};
};

template <>
struct Describe<DeviceLayout> {
  using T = DeviceLayout;
  static constexpr std::string_view name = "DeviceLayout";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members = std::tuple{required("id", &T::id),
                                             required("name", &T::name),
                                             defaulted("vendor_id", &T::vendor_id),
                                             defaulted("product_id", &T::product_id),
                                             defaulted("name_contains", &T::name_contains),
                                             defaulted("selector", &T::selector),
                                             defaulted("axis_calibrations", &T::axis_calibrations)};
};

template <>
struct Describe<physical::KeyboardKey> {
  static constexpr std::string_view enum_name = "PhysicalControl";
  static constexpr std::string_view name = "KeyboardKey";
  static constexpr auto members = std::tuple{required("key_code", &physical::KeyboardKey::key_code)};
};
template <>
struct Describe<physical::MouseButton> {
  static constexpr std::string_view enum_name = "PhysicalControl";
  static constexpr std::string_view name = "MouseButton";
  static constexpr auto members = std::tuple{required("button", &physical::MouseButton::button)};
};
template <>
struct Describe<physical::MouseWheel> {
  static constexpr std::string_view enum_name = "PhysicalControl";
  static constexpr std::string_view name = "MouseWheel";
  static constexpr auto members = std::tuple{required("horizontal", &physical::MouseWheel::horizontal)};
};
template <>
struct Describe<physical::GamepadButton> {
  static constexpr std::string_view enum_name = "PhysicalControl";
  static constexpr std::string_view name = "GamepadButton";
  static constexpr auto members = std::tuple{required("button", &physical::GamepadButton::button)};
};
template <>
struct Describe<physical::GamepadAxis> {
  static constexpr std::string_view enum_name = "PhysicalControl";
  static constexpr std::string_view name = "GamepadAxis";
  static constexpr auto members = std::tuple{required("axis", &physical::GamepadAxis::axis)};
};
template <>
struct Describe<physical::GamepadStick> {
  static constexpr std::string_view enum_name = "PhysicalControl";
  static constexpr std::string_view name = "GamepadStick";
  static constexpr auto members = std::tuple{required("stick", &physical::GamepadStick::stick)};
};
template <>
struct Describe<PhysicalControl> {
  static constexpr std::string_view name = "PhysicalControl";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {
      variant("KeyboardKey", "keyboard_key"),     variant("MouseButton", "mouse_button"),
      variant("MouseWheel", "mouse_wheel"),       variant("GamepadButton", "gamepad_button"),
      variant("GamepadAxis", "gamepad_axis"),     variant("GamepadStick", "gamepad_stick")};
};

template <>
struct Describe<touch::Button> {
  using T = touch::Button;
  static constexpr std::string_view enum_name = "TouchControl";
  static constexpr std::string_view name = "Button";
  static constexpr auto members =
      std::tuple{required("id", &T::id), required("center", &T::center), required("radius", &T::radius)};
};
template <>
struct Describe<touch::Stick> {
  using T = touch::Stick;
  static constexpr std::string_view enum_name = "TouchControl";
  static constexpr std::string_view name = "Stick";
  static constexpr auto members =
      std::tuple{required("id", &T::id), required("center", &T::center), required("radius", &T::radius),
                 required("deadzone", &T::deadzone), required("curve", &T::curve)};
};
template <>
struct Describe<touch::Swipe> {
  using T = touch::Swipe;
  static constexpr std::string_view enum_name = "TouchControl";
  static constexpr std::string_view name = "Swipe";
  static constexpr auto members = std::tuple{required("id", &T::id), required("start", &T::start),
                                             required("end", &T::end), required("duration_ms", &T::duration_ms)};
};
template <>
struct Describe<TouchControl> {
  static constexpr std::string_view name = "TouchControl";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {variant("Button", "button"), variant("Stick", "stick"),
                                          variant("Swipe", "swipe")};
};

template <>
struct Describe<LayoutVariant> {
  using T = LayoutVariant;
  static constexpr std::string_view name = "LayoutVariant";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members = std::tuple{required("orientation", &T::orientation), required("aspect", &T::aspect),
                                             required("controls", &T::controls)};
};

template <>
struct Describe<system_action::ActivateLayer> {
  static constexpr std::string_view enum_name = "SystemAction";
  static constexpr std::string_view name = "ActivateLayer";
  static constexpr auto members = std::tuple{required("layer_id", &system_action::ActivateLayer::layer_id)};
};
template <>
struct Describe<system_action::DeactivateLayer> {
  static constexpr std::string_view enum_name = "SystemAction";
  static constexpr std::string_view name = "DeactivateLayer";
  static constexpr auto members = std::tuple{required("layer_id", &system_action::DeactivateLayer::layer_id)};
};
template <>
struct Describe<system_action::SwitchActionSet> {
  static constexpr std::string_view enum_name = "SystemAction";
  static constexpr std::string_view name = "SwitchActionSet";
  static constexpr auto members =
      std::tuple{required("action_set_id", &system_action::SwitchActionSet::action_set_id)};
};
template <>
struct Describe<SystemAction> {
  static constexpr std::string_view name = "SystemAction";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {
      variant("ActivateLayer", "activate_layer"), variant("DeactivateLayer", "deactivate_layer"),
      variant("SwitchActionSet", "switch_action_set"), variant("OpenSwitcher", "open_switcher"),
      variant("OpenControlsEditor", "open_controls_editor")};
};

template <>
struct Describe<sequence_output::AndroidKey> {
  using T = sequence_output::AndroidKey;
  static constexpr std::string_view enum_name = "SequenceOutput";
  static constexpr std::string_view name = "AndroidKey";
  static constexpr auto members = std::tuple{required("key_code", &T::key_code), required("pressed", &T::pressed)};
};
template <>
struct Describe<sequence_output::GamepadButton> {
  using T = sequence_output::GamepadButton;
  static constexpr std::string_view enum_name = "SequenceOutput";
  static constexpr std::string_view name = "GamepadButton";
  static constexpr auto members = std::tuple{required("button", &T::button), required("pressed", &T::pressed)};
};
template <>
struct Describe<sequence_output::TouchButton> {
  using T = sequence_output::TouchButton;
  static constexpr std::string_view enum_name = "SequenceOutput";
  static constexpr std::string_view name = "TouchButton";
  static constexpr auto members =
      std::tuple{required("control_id", &T::control_id), required("pressed", &T::pressed)};
};
template <>
struct Describe<SequenceOutput> {
  static constexpr std::string_view name = "SequenceOutput";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {variant("AndroidKey", "android_key"),
                                          variant("GamepadButton", "gamepad_button"),
                                          variant("TouchButton", "touch_button")};
};

template <>
struct Describe<SequenceStep> {
  using T = SequenceStep;
  static constexpr std::string_view name = "SequenceStep";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members = std::tuple{required("delay_ms", &T::delay_ms), required("output", &T::output)};
};

template <>
struct Describe<output::AndroidKey> {
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "AndroidKey";
  static constexpr auto members = std::tuple{required("key_code", &output::AndroidKey::key_code)};
};
template <>
struct Describe<output::GamepadButton> {
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "GamepadButton";
  static constexpr auto members = std::tuple{required("button", &output::GamepadButton::button)};
};
template <>
struct Describe<output::GamepadAxis> {
  using T = output::GamepadAxis;
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "GamepadAxis";
  static constexpr auto members = std::tuple{required("axis", &T::axis), required("scale", &T::scale)};
};
template <>
struct Describe<output::TouchButton> {
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "TouchButton";
  static constexpr auto members = std::tuple{required("control_id", &output::TouchButton::control_id)};
};
template <>
struct Describe<output::TouchStick> {
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "TouchStick";
  static constexpr auto members = std::tuple{required("control_id", &output::TouchStick::control_id)};
};
template <>
struct Describe<output::TouchSwipe> {
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "TouchSwipe";
  static constexpr auto members = std::tuple{required("control_id", &output::TouchSwipe::control_id)};
};
template <>
struct Describe<output::PointerButton> {
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "PointerButton";
  static constexpr auto members = std::tuple{required("button", &output::PointerButton::button)};
};
template <>
struct Describe<output::Scroll> {
  using T = output::Scroll;
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "Scroll";
  static constexpr auto members = std::tuple{required("horizontal", &T::horizontal), required("scale", &T::scale)};
};
template <>
struct Describe<output::System> {
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "System";
  static constexpr auto members = std::tuple{required("action", &output::System::action)};
};
template <>
struct Describe<output::Sequence> {
  static constexpr std::string_view enum_name = "ActionOutput";
  static constexpr std::string_view name = "Sequence";
  static constexpr auto members = std::tuple{required("steps", &output::Sequence::steps)};
};
template <>
struct Describe<ActionOutput> {
  static constexpr std::string_view name = "ActionOutput";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {
      variant("AndroidKey", "android_key"),     variant("GamepadButton", "gamepad_button"),
      variant("GamepadAxis", "gamepad_axis"),   variant("TouchButton", "touch_button"),
      variant("TouchStick", "touch_stick"),     variant("TouchSwipe", "touch_swipe"),
      variant("PointerButton", "pointer_button"), variant("Scroll", "scroll"),
      variant("System", "system"),              variant("Sequence", "sequence")};
};

template <>
struct Describe<ActionLayer> {
  using T = ActionLayer;
  static constexpr std::string_view name = "ActionLayer";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members = std::tuple{required("id", &T::id), required("name", &T::name)};
};
template <>
struct Describe<ActionSet> {
  using T = ActionSet;
  static constexpr std::string_view name = "ActionSet";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members =
      std::tuple{required("id", &T::id), required("name", &T::name), defaulted("layers", &T::layers)};
};
template <>
struct Describe<ActionDefinition> {
  using T = ActionDefinition;
  static constexpr std::string_view name = "ActionDefinition";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members =
      std::tuple{required("id", &T::id), required("name", &T::name), required("outputs", &T::outputs)};
};

template <>
struct Describe<context::ActionSet> {
  static constexpr std::string_view enum_name = "BindingContext";
  static constexpr std::string_view name = "ActionSet";
  static constexpr auto members = std::tuple{required("action_set_id", &context::ActionSet::action_set_id)};
};
template <>
struct Describe<context::Layer> {
  static constexpr std::string_view enum_name = "BindingContext";
  static constexpr std::string_view name = "Layer";
  static constexpr auto members = std::tuple{required("layer_id", &context::Layer::layer_id)};
};
template <>
struct Describe<BindingContext> {
  static constexpr std::string_view name = "BindingContext";
  static constexpr std::string_view tag_key = "scope";
  static constexpr std::array variants = {variant("Base", "base"), variant("ActionSet", "action_set"),
                                          variant("Layer", "layer")};
};

template <>
struct Describe<activator::LongPress> {
  using T = activator::LongPress;
  static constexpr std::string_view enum_name = "Activator";
  static constexpr std::string_view name = "LongPress";
  static constexpr auto members =
      std::tuple{required("threshold_ms", &T::threshold_ms), required("also_regular", &T::also_regular)};
};
template <>
struct Describe<activator::DoublePress> {
  static constexpr std::string_view enum_name = "Activator";
  static constexpr std::string_view name = "DoublePress";
  static constexpr auto members = std::tuple{required("window_ms", &activator::DoublePress::window_ms)};
};
template <>
struct Describe<activator::Chord> {
  using T = activator::Chord;
  static constexpr std::string_view enum_name = "Activator";
  static constexpr std::string_view name = "Chord";
  static constexpr auto members = std::tuple{required("with", &T::with), required("window_ms", &T::window_ms)};
};
template <>
struct Describe<activator::Turbo> {
  using T = activator::Turbo;
  static constexpr std::string_view enum_name = "Activator";
  static constexpr std::string_view name = "Turbo";
  static constexpr auto members = std::tuple{required("hz", &T::hz), required("toggled", &T::toggled)};
};
template <>
struct Describe<Activator> {
  static constexpr std::string_view name = "Activator";
  static constexpr std::string_view tag_key = "kind";
  static constexpr std::array variants = {variant("Regular", "regular"),          variant("LongPress", "long_press"),
                                          variant("DoublePress", "double_press"), variant("Chord", "chord"),
                                          variant("Toggle", "toggle"),            variant("Turbo", "turbo")};
};

template <>
struct Describe<Binding> {
  using T = Binding;
  static constexpr std::string_view name = "Binding";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members =
      std::tuple{required("id", &T::id), required("source", &T::source), required("action_id", &T::action_id),
                 defaulted("context", &T::context), defaulted("activator", &T::activator)};
};

template <>
struct Describe<InputProfile> {
  using T = InputProfile;
  static constexpr std::string_view name = "InputProfile";
  static constexpr bool deny_unknown_fields = true;
  // `package_name` may be left out of an object but must hold its place in the array form.
  static constexpr auto members = std::tuple{required("schema_version", &T::schema_version),
                                             required("id", &T::id),
                                             required("revision", &T::revision),
                                             required("name", &T::name),
                                             optional("package_name", &T::package_name),
                                             defaulted("gamepad_visibility", &T::gamepad_visibility),
                                             defaulted("touch_controller", &T::touch_controller),
                                             defaulted("controller_assignments", &T::controller_assignments),
                                             defaulted("device_layouts", &T::device_layouts),
                                             required("action_sets", &T::action_sets),
                                             required("active_action_set", &T::active_action_set),
                                             required("actions", &T::actions),
                                             required("bindings", &T::bindings),
                                             defaulted("variants", &T::variants)};
};

template <>
struct Describe<ProfileAssignments> {
  using T = ProfileAssignments;
  static constexpr std::string_view name = "ProfileAssignments";
  static constexpr bool deny_unknown_fields = true;
  static constexpr auto members = std::tuple{required("schema_version", &T::schema_version),
                                             required("revision", &T::revision), required("packages", &T::packages)};
};

}  // namespace korvo::protocol

// The types whose readers, writers and text forms the group compiles (input_profile.cpp,
// input_profile_text.cpp); the groups that carry a profile use them from there.
#define KORVO_INPUT_PROFILE_TYPES(X)                     \
  X(korvo::protocol::GamepadButton)                      \
  X(korvo::protocol::GamepadAxis)                        \
  X(korvo::protocol::GamepadStick)                       \
  X(korvo::protocol::ProfileId)                          \
  X(korvo::protocol::GamepadVisibility)                  \
  X(korvo::protocol::LayoutOrientation)                  \
  X(korvo::protocol::LayoutAspect)                       \
  X(korvo::protocol::ControllerSelector)                 \
  X(korvo::protocol::ControllerAssignment)               \
  X(korvo::protocol::AxisCalibration)                    \
  X(korvo::protocol::DeviceLayout)                       \
  X(korvo::protocol::PhysicalControl)                    \
  X(korvo::protocol::TouchControl)                       \
  X(korvo::protocol::LayoutVariant)                      \
  X(korvo::protocol::ActionOutput)                       \
  X(korvo::protocol::ActionLayer)                        \
  X(korvo::protocol::ActionSet)                          \
  X(korvo::protocol::ActionDefinition)                   \
  X(korvo::protocol::BindingContext)                     \
  X(korvo::protocol::Activator)                          \
  X(korvo::protocol::Binding)                            \
  X(korvo::protocol::InputProfile)                       \
  X(std::optional<korvo::protocol::InputProfile>)        \
  X(std::vector<korvo::protocol::InputProfile>)          \
  X(korvo::protocol::ProfileAssignments)

#define KORVO_INPUT_PROFILE_EXTERN(...) KORVO_JSON_EXTERN(__VA_ARGS__);
KORVO_INPUT_PROFILE_TYPES(KORVO_INPUT_PROFILE_EXTERN)
#undef KORVO_INPUT_PROFILE_EXTERN
