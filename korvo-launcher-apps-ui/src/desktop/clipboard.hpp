#pragma once

#include <expected>
#include <string>
#include <string_view>

namespace korvo::launcher {

// Puts the text on the desktop's clipboard with wl-copy (found on PATH, no arguments, the text on
// its standard input) and waits for it to end; there is no time-out. Worker threads only. The
// error is the text the user reads ("failed to start wl-copy: …", "wl-copy exited with …").
std::expected<void, std::string> copy_text_with_wl_copy(std::string_view text);

}  // namespace korvo::launcher
