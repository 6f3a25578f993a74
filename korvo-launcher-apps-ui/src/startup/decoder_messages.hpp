#pragma once

#include <string_view>

namespace korvo::launcher {

// The image decoders' own messages (libpng's warnings through Qt, the JPEG, GIF and ICO
// readers') come once for every icon they meet, so a few hundred broken icons would fill the log.
// From now on each distinct decoder message is written the first time only; its repeats, and
// every message past the first few kinds, are left out. Other messages pass as before.
void quiet_image_decoder_messages();

// Whether a message of this logging category is an image decoder's.
bool image_decoder_category(std::string_view category);

}  // namespace korvo::launcher
