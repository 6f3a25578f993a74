/*
 * Paints 256 x 256 straight-alpha RGBA squares with a linear gradient cut to the squircle shape.
 * For each pixel, apply_icon_material projects the centre onto the gradient direction, looks up
 * the colour there and scales its alpha by the mask; the three material functions are fixed stop
 * lists fed through it.
 */
#include "korvo/ui_common/icon_material.hpp"

#include <algorithm>
#include <cmath>

#include "korvo/ui_common/icon.hpp"

namespace korvo::ui_common {

namespace {

constexpr std::uint32_t side = 256;

std::uint8_t channel_byte(float value) {
  return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0F, 255.0F));
}

Rgba4 colour_of(const GradientStop& stop) { return {stop.red, stop.green, stop.blue, stop.alpha}; }

// Needs at least one stop, in ascending position. Stops sharing a position never divide by zero: t
// has already passed the previous stop, so the interval reached is wider than zero.
Rgba4 colour_at(std::span<const GradientStop> stops, float t) {
  if (t <= stops.front().position) return colour_of(stops.front());
  for (std::size_t k = 1; k < stops.size(); ++k) {
    if (t <= stops[k].position) {
      const float f = (t - stops[k - 1].position) / (stops[k].position - stops[k - 1].position);
      return icon_material_gather4(colour_of(stops[k - 1]), colour_of(stops[k]), f);
    }
  }
  return colour_of(stops.back());
}

}  // namespace

Rgba4 icon_material_gather4(const Rgba4& lower, const Rgba4& upper, float f) {
  Rgba4 out{};
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = lower[i] + (upper[i] - lower[i]) * f;
  return out;
}

std::vector<std::uint8_t> apply_icon_material(std::span<const GradientStop> stops, float angle_degrees) {
  std::vector<std::uint8_t> out(std::size_t{side} * side * 4);
  if (stops.empty()) return out;
  // Stops after the fifth are ignored.
  stops = stops.first(std::min<std::size_t>(stops.size(), 5));
  // Without a mask all coverage is zero, so the result is fully transparent.
  const std::vector<std::uint8_t> mask = squircle_mask(side, side).value_or(std::vector<std::uint8_t>(side * side));

  const float theta = angle_degrees * 0.017453292F;
  const float s = std::sin(theta);
  const float c = std::cos(theta);
  // Dividing by |c| + |s| makes t run from 0 to 1 between opposite corners at any angle. At 180
  // degrees t is v + 0.5, top to bottom.
  const float d = std::abs(c) + std::abs(s);
  for (std::uint32_t i = 0; i < side * side; ++i) {
    const float u = (static_cast<float>(i % side) + 0.5F) / side - 0.5F;
    const float v = (static_cast<float>(i / side) + 0.5F) / side - 0.5F;
    const float t = (u * s - v * c) / d + 0.5F;
    const Rgba4 colour = colour_at(stops, t);
    std::uint8_t* p = &out[std::size_t{i} * 4];
    p[0] = channel_byte(colour[0] * 255.0F);
    p[1] = channel_byte(colour[1] * 255.0F);
    p[2] = channel_byte(colour[2] * 255.0F);
    p[3] = channel_byte(static_cast<float>(mask[i]) * colour[3] / 255.0F * 255.0F);
  }
  return out;
}

std::vector<std::uint8_t> icon_gloss_material() {
  // The tint turns from white to black between 0.05 and 0.5, where alpha is 0, so the change is
  // invisible.
  constexpr std::array<GradientStop, 5> stops{{
      {0.0F, 1, 1, 1, 0.12F},
      {0.05F, 1, 1, 1, 0.0F},
      {0.5F, 0, 0, 0, 0.0F},
      {0.72F, 0, 0, 0, 0.1F},
      {1.0F, 0, 0, 0, 0.38F},
  }};
  return apply_icon_material(stops, 180);
}

std::vector<std::uint8_t> icon_highlight_material() {
  constexpr std::array<GradientStop, 2> stops{{{0.0F, 1, 1, 1, 0.1F}, {0.08F, 1, 1, 1, 0.0F}}};
  return apply_icon_material(stops, 180);
}

std::vector<std::uint8_t> icon_shade_material() {
  constexpr std::array<GradientStop, 2> stops{{{0.0F, 0, 0, 0, 0.0F}, {1.0F, 0, 0, 0, 1.0F}}};
  return apply_icon_material(stops, 157);
}

}  // namespace korvo::ui_common
