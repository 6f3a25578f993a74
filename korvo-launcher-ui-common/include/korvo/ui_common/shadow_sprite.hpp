#pragma once

// The soft sprites behind the tiles, rendered once at start-up: the drop shadow (a blurred
// squircle) and the glow (a white blob with a wavy outline, tinted per accent colour).

#include <cstdint>
#include <vector>

#include "korvo/ui_common/icon.hpp"

namespace korvo::ui_common {

inline constexpr std::uint32_t sprite_size = 256;
// The launcher draws the shadow sprite this many times the tile's side.
inline constexpr float shadow_sprite_scale = 1.6F;

// 256 x 256 RGBA, black: a 160 px squircle at (48, 48) blurred by a Gaussian of sigma 13 px.
std::vector<std::uint8_t> render_shadow_sprite();

// The drop shadow of a rectangular box, black, blurred by a Gaussian of sigma blur / 2 (the blur
// length of a box shadow) and cut at 3 sigma, its `reach` (rounded up). The sprite is square,
// 4 reach + 1 on a side, the box filling it from reach to 3 reach + 1: drawn as nine slices with
// borders of 2 reach over the box grown by reach on each side, it casts the shadow of any box at
// least 2 reach on a side. Blur 0 gives a reach of 0 and one opaque pixel.
struct BoxShadowSprite {
  RgbaBitmap image;
  std::uint32_t reach = 0;
};
BoxShadowSprite render_box_shadow_sprite(std::uint32_t blur);

// size x size RGBA, white, its alpha falling smoothly from the centre to a wavy outline.
std::vector<std::uint8_t> render_glow_sprite(std::uint32_t size);

}  // namespace korvo::ui_common
