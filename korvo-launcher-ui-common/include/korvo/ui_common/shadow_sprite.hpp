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

// The drop shadow of a box, blurred by a Gaussian of sigma blur / 2 (the blur length of a box
// shadow) and cut at 3 sigma, its `reach` (rounded up), in the colour `rgb` (0xRRGGBB) with the
// shadow's coverage as alpha. As a nine-slice sprite: square, 2 slice + 1 on a side, where slice is
// 2 reach + the corner radius rounded up; drawn with borders of `slice` over the box grown by
// reach on each side, it casts the shadow of any box at least 2 (slice - reach) on a side. A
// square box (radius 0) blurs exactly as its two sides do; blur 0 and radius 0 give a reach of 0
// and one opaque pixel.
struct BoxShadowSprite {
  RgbaBitmap image;
  std::uint32_t reach = 0;
  std::uint32_t slice = 0;
};
BoxShadowSprite render_box_shadow_sprite(std::uint32_t blur, float corner_radius = 0, std::uint32_t rgb = 0);

// The same shadow whole, for a box too small for the slices: (width + 2 reach) x (height + 2
// reach), the box lying from reach on; its slice is 0. The radius is at most half the box's
// shorter side.
BoxShadowSprite render_box_shadow(std::uint32_t width, std::uint32_t height, float corner_radius, std::uint32_t blur,
                                  std::uint32_t rgb = 0);

// size x size RGBA, white, its alpha falling smoothly from the centre to a wavy outline.
std::vector<std::uint8_t> render_glow_sprite(std::uint32_t size);

}  // namespace korvo::ui_common
