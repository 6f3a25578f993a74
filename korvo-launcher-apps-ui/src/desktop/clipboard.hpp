#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <vector>

namespace korvo::launcher {

// The desktop program that takes a text on its standard input and owns the clipboard with it:
// wl-copy on Wayland, which needs a Wayland display, and `xclip -selection clipboard` on X11.
enum class ClipboardProgram { wl_copy, xclip };

// The program's command line, its name first; with a MIME type, the option that offers the text
// as that type (wl-copy's `--type`, xclip's `-t`).
std::vector<std::string> clipboard_command(ClipboardProgram program, std::string_view mime_type = {});

// Chooses the program for the window system Qt was started on ("xcb": xclip; any other: wl-copy).
// Start-up, once the platform is known; until then, and in tests, wl-copy is used.
void use_clipboard_of_platform(std::string_view qt_platform);
ClipboardProgram chosen_clipboard_program();

// Puts the text on the desktop's clipboard with the program (found on PATH, the text on its
// standard input) and waits for it to end; there is no time-out. Worker threads only. The error is
// the text the user reads ("failed to start wl-copy: …", "xclip exited with …").
std::expected<void, std::string> copy_text_to_clipboard(std::string_view text, ClipboardProgram program,
                                                        std::string_view mime_type = {});
// With the program chosen at start-up.
std::expected<void, std::string> copy_text_to_clipboard(std::string_view text);
// The same, offered as `mime_type` (a text/uri-list for a file) instead of plain text.
std::expected<void, std::string> copy_typed_text_to_clipboard(std::string_view text, std::string_view mime_type);

// The error dialog's heading of a copy that failed.
inline constexpr std::string_view copy_failed_heading = "Couldn't copy";

}  // namespace korvo::launcher
