#pragma once

// The tiles' gradient overlays: linear gradients cut to the squircle, 256 x 256 RGBA (straight
// alpha), rendered once at start-up.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace korvo::ui_common {

// A colour stop: position along the gradient axis (0..1), then red, green, blue, alpha (0..1).
struct GradientStop {
  float position = 0;
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 0;
};

using Rgba4 = std::array<float, 4>;

// lower + (upper - lower) * f, channel by channel.
Rgba4 icon_material_gather4(const Rgba4& lower, const Rgba4& upper, float f);

// The 262,144 bytes of a 256 x 256 image of the gradient at `angle_degrees` (180 runs top to
// bottom), its alpha multiplied by the squircle mask. Takes 2 to 5 stops of strictly increasing
// position; only the first five are read.
std::vector<std::uint8_t> apply_icon_material(std::span<const GradientStop> stops, float angle_degrees);

// The three presets: the sheen over app images and letter tiles, the sheen of the neutral glyph
// tile, and the shade that darkens a generated tile.
std::vector<std::uint8_t> icon_gloss_material();
std::vector<std::uint8_t> icon_highlight_material();
std::vector<std::uint8_t> icon_shade_material();

}  // namespace korvo::ui_common
