#pragma once

#include <string>
#include <string_view>

#include "korvo/error_tracking/event.hpp"

namespace korvo {

// The text as it may leave the process: a text naming a credential is replaced as a whole,
// token values of protocol text forms are masked, the home directory becomes "$HOME" and the
// crash-report endpoint "[redacted dsn]".
std::string scrub_error_text(std::string_view text);

// The filter every event passes before it is queued: personal parts removed, free texts scrubbed.
error_tracking::Event scrub_error_event(error_tracking::Event event);

namespace error_tracking {
// scrub_error_text with the home directory and endpoint given instead of read (empty: none).
std::string scrub_text_with(std::string_view text, std::string_view home, std::string_view dsn);
Event scrub_event_with(Event event, std::string_view home, std::string_view dsn);
}  // namespace error_tracking

}  // namespace korvo
