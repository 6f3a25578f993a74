#pragma once

// The soft sprites behind the tiles, rendered once at start-up: the drop shadow (a blurred
// squircle) and the glow (a white blob with a wavy outline, tinted per accent colour).

#include <cstdint>
#include <vector>

namespace korvo::ui_common {

inline constexpr std::uint32_t sprite_size = 256;
// The launcher draws the shadow sprite this many times the tile's side.
inline constexpr float shadow_sprite_scale = 1.6F;

// 256 x 256 RGBA, black: a 160 px squircle at (48, 48) blurred by a Gaussian of sigma 13 px.
std::vector<std::uint8_t> render_shadow_sprite();

// size x size RGBA, white, its alpha falling smoothly from the centre to a wavy outline.
std::vector<std::uint8_t> render_glow_sprite(std::uint32_t size);

}  // namespace korvo::ui_common
