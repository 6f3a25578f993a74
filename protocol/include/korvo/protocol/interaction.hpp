/*
 * Pairs each plain record with a Describe specialisation whose tuple binds JSON names to fields;
 * the generic codec walks that tuple both to read and to write. Tuple order is the order in which
 * members are written and the order expected when a record arrives as a JSON array, while an
 * object may bring its keys in any order. A field without an entry in the tuple is neither read
 * nor written, so the struct and its description have to change together. The macro at the end
 * names the types whose codec is compiled in one .cpp file.
 */
#pragma once

// Answers to interaction prompts, and the gamepads: their descriptions, input and rumble steps.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/enums.hpp"
#include "korvo/protocol/json.hpp"

namespace korvo::protocol {

struct InteractionChooserCandidate {
  std::string candidate_id;
  std::string label;
  ChooserCandidateSource source = ChooserCandidateSource::KorvoApp;
  friend bool operator==(const InteractionChooserCandidate&, const InteractionChooserCandidate&) = default;
};

// The Allow default serves only records built in code: decision is required in the description, so
// JSON without it fails with a missing field error instead of reading as Allow.
// selected_candidate_id ends up empty both when the member is absent and when it is null.
struct InteractionResponse {
  std::uint64_t interaction_id = 0;
  InteractionDecision decision = InteractionDecision::Allow;
  std::optional<std::string> selected_candidate_id;
  bool remember_choice = false;
  friend bool operator==(const InteractionResponse&, const InteractionResponse&) = default;
};

struct GamepadButtonEvent {
  std::uint8_t controller_id = 0;
  // Travels by name, not by number: the reader takes a string, or an object of one member whose
  // key is the name and whose value is null.
  GamepadButton button = GamepadButton::South;
  bool pressed = false;
  std::uint64_t event_time_nanos = 0;
  friend bool operator==(const GamepadButtonEvent&, const GamepadButtonEvent&) = default;
};

// Every axis of one controller at one instant; never a subset.
struct GamepadAxesEvent {
  std::uint8_t controller_id = 0;
  float left_x = 0;
  float left_y = 0;
  float right_x = 0;
  float right_y = 0;
  float left_trigger = 0;
  float right_trigger = 0;
  float hat_x = 0;
  float hat_y = 0;
  std::uint64_t event_time_nanos = 0;
  // Compares the floats with ==, so two events that hold NaN in the same axis are unequal, while
  // 0.0 and -0.0 are equal.
  friend bool operator==(const GamepadAxesEvent&, const GamepadAxesEvent&) = default;
};

struct GamepadAxisCapability {
  GamepadAxis axis = GamepadAxis::LeftX;
  // Reading checks an integer against the field's type: 65535 fits here, while 65536, -1 and 1.5
  // each give an error.
  std::uint16_t flat = 0;
  friend bool operator==(const GamepadAxisCapability&, const GamepadAxisCapability&) = default;
};

struct HostGamepadDevice {
  std::uint8_t controller_id = 0;
  std::optional<std::string> persistent_id;
  std::uint64_t connection_generation = 0;
  std::string name;
  std::uint16_t vendor_id = 0;
  std::uint16_t product_id = 0;
  std::vector<GamepadButton> supported_buttons;
  std::vector<GamepadAxisCapability> axes;
  bool is_external = true;  // a description that leaves it out is of an external pad
  bool supports_rumble = false;
  friend bool operator==(const HostGamepadDevice&, const HostGamepadDevice&) = default;
};

struct GamepadRumbleStep {
  std::uint16_t strong_magnitude = 0;
  std::uint16_t weak_magnitude = 0;
  // One step lasts at most 65535 ms, about 65.5 s. A value of 70000 is refused on reading, whereas
  // a plain cast in code would wrap it to 4464.
  std::uint16_t duration_ms = 0;
  friend bool operator==(const GamepadRumbleStep&, const GamepadRumbleStep&) = default;
};

template <>
struct Describe<InteractionChooserCandidate> {
  using T = InteractionChooserCandidate;
  static constexpr std::string_view name = "InteractionChooserCandidate";
  static constexpr auto members = std::tuple{required("candidate_id", &T::candidate_id), required("label", &T::label),
                                             required("source", &T::source)};
};

template <>
struct Describe<InteractionResponse> {
  using T = InteractionResponse;
  static constexpr std::string_view name = "InteractionResponse";
  // remember_choice is last and required, so the array form needs all four places. An answer
  // without a candidate has null in the third; leaving that place out puts the boolean where a
  // text or null is expected, which is an error.
  static constexpr auto members =
      std::tuple{required("interaction_id", &T::interaction_id), required("decision", &T::decision),
                 optional("selected_candidate_id", &T::selected_candidate_id),
                 required("remember_choice", &T::remember_choice)};
};

template <>
struct Describe<GamepadButtonEvent> {
  using T = GamepadButtonEvent;
  static constexpr std::string_view name = "GamepadButtonEvent";
  static constexpr auto members = std::tuple{required("controller_id", &T::controller_id),
                                             required("button", &T::button), required("pressed", &T::pressed),
                                             required("event_time_nanos", &T::event_time_nanos)};
};

template <>
struct Describe<GamepadAxesEvent> {
  using T = GamepadAxesEvent;
  static constexpr std::string_view name = "GamepadAxesEvent";
  // All ten members are required, so an event without hat_y is an error and does not read as an
  // axis at 0.
  static constexpr auto members = std::tuple{
      required("controller_id", &T::controller_id),
      required("left_x", &T::left_x),
      required("left_y", &T::left_y),
      required("right_x", &T::right_x),
      required("right_y", &T::right_y),
      required("left_trigger", &T::left_trigger),
      required("right_trigger", &T::right_trigger),
      required("hat_x", &T::hat_x),
      required("hat_y", &T::hat_y),
      required("event_time_nanos", &T::event_time_nanos)};
};

template <>
struct Describe<GamepadAxisCapability> {
  using T = GamepadAxisCapability;
  static constexpr std::string_view name = "GamepadAxisCapability";
  static constexpr auto members = std::tuple{required("axis", &T::axis), required("flat", &T::flat)};
};

template <>
struct Describe<HostGamepadDevice> {
  using T = HostGamepadDevice;
  static constexpr std::string_view name = "HostGamepadDevice";
  // Members left out keep the struct's initialisers, but of the defaulted ones only persistent_id
  // may be null: a null axes fails, since a list must open with a bracket. In array form the
  // second and third places must still be filled, because the required name follows them. The
  // array [5] passes over indexes 1 and 2 and fails at 3; the shortest one that reads has six
  // elements, up to product_id.
  static constexpr auto members = std::tuple{
      required("controller_id", &T::controller_id),
      defaulted("persistent_id", &T::persistent_id),
      defaulted("connection_generation", &T::connection_generation),
      required("name", &T::name),
      required("vendor_id", &T::vendor_id),
      required("product_id", &T::product_id),
      defaulted("supported_buttons", &T::supported_buttons),
      defaulted("axes", &T::axes),
      defaulted("is_external", &T::is_external),
      defaulted("supports_rumble", &T::supports_rumble)};
};

template <>
struct Describe<GamepadRumbleStep> {
  using T = GamepadRumbleStep;
  static constexpr std::string_view name = "GamepadRumbleStep";
  static constexpr auto members =
      std::tuple{required("strong_magnitude", &T::strong_magnitude), required("weak_magnitude", &T::weak_magnitude),
                 required("duration_ms", &T::duration_ms)};
};

}  // namespace korvo::protocol

// The types whose readers and writers records_interaction.cpp compiles.
#define KORVO_PROTOCOL_INTERACTION_TYPES(X)                    \
  X(korvo::protocol::InteractionChooserCandidate)              \
  X(std::vector<korvo::protocol::InteractionChooserCandidate>) \
  X(korvo::protocol::InteractionResponse)                      \
  X(korvo::protocol::GamepadButtonEvent)                       \
  X(std::vector<korvo::protocol::GamepadButton>)               \
  X(korvo::protocol::GamepadAxesEvent)                         \
  X(korvo::protocol::GamepadAxisCapability)                    \
  X(std::vector<korvo::protocol::GamepadAxisCapability>)       \
  X(korvo::protocol::HostGamepadDevice)                        \
  X(std::vector<korvo::protocol::HostGamepadDevice>)           \
  X(korvo::protocol::GamepadRumbleStep)                        \
  X(std::vector<korvo::protocol::GamepadRumbleStep>)
// Has to follow the descriptions above and stand outside the namespace, since it expands to
// explicit instantiation declarations with qualified names. Each expansion brings its own
// semicolon. The vectors are listed beside their elements because a list is read through its own
// json_read_into, as HostGamepadDevice does for its buttons and axes.
KORVO_PROTOCOL_INTERACTION_TYPES(KORVO_JSON_EXTERN_TYPE)
