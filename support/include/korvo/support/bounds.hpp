#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace korvo {

// `bound`, or the shorter one that `text` names in decimal milliseconds: how a test meets a silent
// peer or a hung tool in a moment instead of minutes. Any other text (none, empty, not a number,
// zero, not shorter) leaves `bound`, so the knob can only ever shorten a wait.
std::chrono::milliseconds shortened_bound(std::optional<std::string_view> text, std::chrono::milliseconds bound);

// "120 s", "250 ms": a bound as the messages that name it show it.
std::string bound_text(std::chrono::milliseconds bound);

}  // namespace korvo
