#pragma once

// Input events a client injects into a display session: one ControlMessage per event.

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "korvo/protocol/describe.hpp"
#include "korvo/protocol/json.hpp"

namespace korvo::protocol {

enum class PointerPhase { Move, Down, Up, Cancel };

struct PointerEvent {
  float x = 0;
  float y = 0;
  float display_x = 0;
  float display_y = 0;
  PointerPhase phase = PointerPhase::Move;
  bool primary_button_down = false;
  friend bool operator==(const PointerEvent&, const PointerEvent&) = default;
};

struct KeyModifiers {
  bool shift = false;
  bool alt = false;
  bool ctrl = false;
  bool meta = false;
  friend bool operator==(const KeyModifiers&, const KeyModifiers&) = default;
};

struct KeyEvent {
  std::uint16_t key_code = 0;
  KeyModifiers modifiers;
  bool pressed = false;
  friend bool operator==(const KeyEvent&, const KeyEvent&) = default;
};

struct TextInputEvent {
  std::string text;
  friend bool operator==(const TextInputEvent&, const TextInputEvent&) = default;
};

struct ScrollEvent {
  float x = 0;
  float y = 0;
  float display_x = 0;
  float display_y = 0;
  float delta_x = 0;
  float delta_y = 0;
  KeyModifiers modifiers;
  friend bool operator==(const ScrollEvent&, const ScrollEvent&) = default;
};

// A touch contact as it travels: the display coordinates may be left out, together.
struct WireEvent {
  std::uint8_t pointer_id = 0;
  float x = 0;
  float y = 0;
  std::optional<float> display_x;
  std::optional<float> display_y;
  PointerPhase phase = PointerPhase::Move;
  float pressure = 0;
  float major = 0;
  friend bool operator==(const WireEvent&, const WireEvent&) = default;
};

// One contact of a multi-touch gesture, every coordinate known. Read through WireEvent; written
// with all eight members.
struct TouchPointerEvent {
  std::uint8_t pointer_id = 0;
  float x = 0;
  float y = 0;
  float display_x = 0;
  float display_y = 0;
  PointerPhase phase = PointerPhase::Move;
  float pressure = 0;
  float major = 0;
  friend bool operator==(const TouchPointerEvent&, const TouchPointerEvent&) = default;
};

// Both display coordinates as given, both taken from x and y when left out, and refused when
// only one is given ("touch display coordinates must be paired", unplaced).
JsonStatus touch_pointer_event_from_wire(WireEvent&& wire, TouchPointerEvent& out);

namespace editor_command {
struct CommitText : Newtype<std::string> {};
struct DeleteBackward : Newtype<std::uint16_t> {};
struct DeleteForward : Newtype<std::uint16_t> {};
}  // namespace editor_command
using EditorCommand =
    std::variant<editor_command::CommitText, editor_command::DeleteBackward, editor_command::DeleteForward>;

namespace control_message {
struct Pointer : Newtype<PointerEvent> {};
struct Key : Newtype<KeyEvent> {};
struct TextInput : Newtype<TextInputEvent> {};
struct EditorCommand : Newtype<protocol::EditorCommand> {};
struct Scroll : Newtype<ScrollEvent> {};
struct TouchPointer : Newtype<TouchPointerEvent> {};
struct TouchFrame : UnitVariant {};
}  // namespace control_message
using ControlMessage =
    std::variant<control_message::Pointer, control_message::Key, control_message::TextInput,
                 control_message::EditorCommand, control_message::Scroll, control_message::TouchPointer,
                 control_message::TouchFrame>;

template <>
struct Describe<PointerPhase> {
  static constexpr std::string_view name = "PointerPhase";
  static constexpr std::array variants = {variant("Move"), variant("Down"), variant("Up"), variant("Cancel")};
};

template <>
struct Describe<PointerEvent> {
  using T = PointerEvent;
  static constexpr std::string_view name = "PointerEvent";
  static constexpr auto members = std::tuple{
      required("x", &T::x),
      required("y", &T::y),
      defaulted("display_x", &T::display_x),
      defaulted("display_y", &T::display_y),
      required("phase", &T::phase),
      required("primary_button_down", &T::primary_button_down)};
};

template <>
struct Describe<KeyModifiers> {
  using T = KeyModifiers;
  static constexpr std::string_view name = "KeyModifiers";
  static constexpr auto members = std::tuple{required("shift", &T::shift), required("alt", &T::alt),
                                             required("ctrl", &T::ctrl), required("meta", &T::meta)};
};

template <>
struct Describe<KeyEvent> {
  using T = KeyEvent;
  static constexpr std::string_view name = "KeyEvent";
  static constexpr auto members = std::tuple{required("key_code", &T::key_code), required("modifiers", &T::modifiers),
                                             required("pressed", &T::pressed)};
};

template <>
struct Describe<TextInputEvent> {
  using T = TextInputEvent;
  static constexpr std::string_view name = "TextInputEvent";
  static constexpr auto members = std::tuple{required("text", &T::text)};
};

template <>
struct Describe<ScrollEvent> {
  using T = ScrollEvent;
  static constexpr std::string_view name = "ScrollEvent";
  static constexpr auto members = std::tuple{
      required("x", &T::x),
      required("y", &T::y),
      defaulted("display_x", &T::display_x),
      defaulted("display_y", &T::display_y),
      required("delta_x", &T::delta_x),
      required("delta_y", &T::delta_y),
      required("modifiers", &T::modifiers)};
};

template <>
struct Describe<WireEvent> {
  using T = WireEvent;
  static constexpr std::string_view name = "WireEvent";
  static constexpr auto members = std::tuple{
      required("pointer_id", &T::pointer_id),
      required("x", &T::x),
      required("y", &T::y),
      optional("display_x", &T::display_x),
      optional("display_y", &T::display_y),
      required("phase", &T::phase),
      required("pressure", &T::pressure),
      required("major", &T::major)};
};

template <>
struct Describe<TouchPointerEvent> {
  using T = TouchPointerEvent;
  static constexpr std::string_view name = "TouchPointerEvent";
  using wire_form = WireEvent;
  static JsonStatus from_wire(WireEvent&& wire, T& out) { return touch_pointer_event_from_wire(std::move(wire), out); }
  static constexpr auto members = std::tuple{
      required("pointer_id", &T::pointer_id),
      required("x", &T::x),
      required("y", &T::y),
      required("display_x", &T::display_x),
      required("display_y", &T::display_y),
      required("phase", &T::phase),
      required("pressure", &T::pressure),
      required("major", &T::major)};
};

template <>
struct Describe<EditorCommand> {
  static constexpr std::string_view name = "EditorCommand";
  static constexpr std::array variants = {variant("CommitText"), variant("DeleteBackward"), variant("DeleteForward")};
};

template <>
struct Describe<ControlMessage> {
  static constexpr std::string_view name = "ControlMessage";
  static constexpr std::array variants = {variant("Pointer"),       variant("Key"),    variant("TextInput"),
                                          variant("EditorCommand"), variant("Scroll"), variant("TouchPointer"),
                                          variant("TouchFrame")};
};

}  // namespace korvo::protocol

// The types whose readers and writers records_events.cpp compiles.
#define KORVO_PROTOCOL_EVENTS_TYPES(X) \
  X(korvo::protocol::PointerPhase)      \
  X(korvo::protocol::PointerEvent)      \
  X(korvo::protocol::KeyModifiers)      \
  X(korvo::protocol::KeyEvent)          \
  X(korvo::protocol::TextInputEvent)    \
  X(korvo::protocol::ScrollEvent)       \
  X(korvo::protocol::WireEvent)         \
  X(korvo::protocol::TouchPointerEvent) \
  X(korvo::protocol::EditorCommand)     \
  X(korvo::protocol::ControlMessage)
KORVO_PROTOCOL_EVENTS_TYPES(KORVO_JSON_EXTERN_TYPE)
