#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace korvo {

struct Utf8Char {
  char32_t code_point;
  std::size_t length;
};

// The well-formed UTF-8 character at `pos` (no overlong forms, no surrogates), or none.
std::optional<Utf8Char> utf8_decode(std::string_view text, std::size_t pos);
void utf8_append(std::string& out, char32_t code_point);
bool utf8_valid(std::string_view text);
// Where a text stops being UTF-8: the length of its well-formed beginning, and the length of the
// ill-formed sequence after it (its longest well-formed beginning, at least one byte), or none when
// the text ends inside a sequence that more bytes could still have completed.
struct Utf8Error {
  std::size_t valid_up_to = 0;
  std::optional<std::size_t> error_len;
};
std::optional<Utf8Error> utf8_error(std::string_view text);
// "invalid utf-8 sequence of {} bytes from index {}", or "incomplete utf-8 byte sequence from
// index {}".
std::string utf8_error_text(const Utf8Error& error);
// Each ill-formed sequence (its longest well-formed beginning) becomes one U+FFFD, as a path or
// argument is shown when it cannot be shown as it is.
std::string utf8_lossy(std::string_view text);

// The text as a terminal may be shown it: each control character (C0, DEL, C1) written the way
// the protocol's text forms write it (\0, \t, \n, \r, else \u{hex}), so that outside text
// can neither start a line of its own nor drive the terminal. A byte 0x80 to 0x9F outside any
// character, a C1 control to an 8-bit terminal, becomes \x{hex}; every other byte stays.
// LineBreaks::Keep leaves line feeds, carriage returns and tabs: a report's own layout;
// LineBreaks::KeepTabs leaves tabs alone, for a line that stays one line.
enum class LineBreaks { Escape, Keep, KeepTabs };
std::string escape_control_characters(std::string_view text, LineBreaks breaks = LineBreaks::Escape);

// True for a code point that a quoted one-line rendering writes as \u{hex}: the unprintable
// ones (controls, format characters, separators and spaces but the ASCII space, surrogates,
// private use, unassigned) and the grapheme-extending ones (combining marks), which would
// otherwise join the character before them. One rule for every text form of the system.
bool unicode_needs_escape(char32_t code_point);

// The text without leading and trailing Unicode white space (ASCII blanks, NEL, NBSP, the
// U+2000 spaces, line and paragraph separators, ideographic space…). Ill-formed bytes stay.
std::string_view trim_unicode_whitespace(std::string_view text);
bool unicode_whitespace(char32_t code_point);
// The text in lower case by Unicode's context-free mappings ("İ" gives "i̇"; a final sigma stays
// "σ"). Ill-formed bytes stay as they are.
std::string unicode_lower(std::string_view text);

// The text with A–Z in lower case and every other byte as it is.
std::string ascii_lower(std::string_view text);

// The pieces between runs of Unicode white space, none of them empty.
std::vector<std::string_view> split_unicode_whitespace(std::string_view text);

}  // namespace korvo
