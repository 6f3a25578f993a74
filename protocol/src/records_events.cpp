// The readers and writers of the input events, compiled once.
#include "korvo/protocol/json_codec.hpp"
#include "korvo/protocol/events.hpp"

namespace korvo::protocol {

JsonStatus touch_pointer_event_from_wire(WireEvent&& wire, TouchPointerEvent& out) {
  if (wire.display_x.has_value() != wire.display_y.has_value())
    return json_fail(json_error_custom("touch display coordinates must be paired"));
  out.pointer_id = wire.pointer_id;
  out.x = wire.x;
  out.y = wire.y;
  out.display_x = wire.display_x.value_or(wire.x);
  out.display_y = wire.display_y.value_or(wire.y);
  out.phase = wire.phase;
  out.pressure = wire.pressure;
  out.major = wire.major;
  return {};
}

}  // namespace korvo::protocol

KORVO_PROTOCOL_EVENTS_TYPES(KORVO_JSON_INSTANTIATE_TYPE)
