/*
 * Renders shadow and glow sprites as RGBA bytes whose shape lies in the alpha channel. The shadows
 * build a float coverage plane, blur it with a normalised Gaussian and convert it to alpha; a
 * square-cornered box takes a shortcut through one blurred edge, and the glow is computed directly
 * from a formula. Box shadows share reach_of, so margin, kernel size and slice must all follow
 * from the same reach.
 */
#include "korvo/ui_common/shadow_sprite.hpp"

#include <algorithm>
#include <cmath>
#include <functional>

#include "korvo/ui_common/blur.hpp"
#include "korvo/ui_common/icon.hpp"

namespace korvo::ui_common {

namespace {

constexpr std::uint32_t shadow_squircle_side = 160;
constexpr std::uint32_t shadow_squircle_at = 48;

// Clamped before the cast, since converting an out-of-range float to a byte is undefined.
std::uint8_t alpha_byte(float value) { return static_cast<std::uint8_t>(std::clamp(std::round(value), 0.0F, 255.0F)); }

}  // namespace

std::vector<std::uint8_t> render_shadow_sprite() {
  // Holds mask values of 0 to 255, not 0 to 1, so the blurred result goes to alpha_byte unscaled.
  // If the mask fails, the plane stays zero and the sprite is transparent.
  std::vector<float> plane(std::size_t{sprite_size} * sprite_size);
  if (const auto mask = squircle_mask(shadow_squircle_side, shadow_squircle_side)) {
    for (std::uint32_t y = 0; y < shadow_squircle_side; ++y)
      for (std::uint32_t x = 0; x < shadow_squircle_side; ++x)
        plane[std::size_t{shadow_squircle_at + y} * sprite_size + shadow_squircle_at + x] =
            (*mask)[std::size_t{y} * shadow_squircle_side + x];
  }
  // A Gaussian of sigma 13 px (2 * 13^2 = 338), cut at 2 sigma, normalised.
  std::vector<float> kernel = gaussian_weights(0, 52, 26, 338);
  float sum = 0;
  for (const float w : kernel) sum += w;
  for (float& w : kernel) w /= sum;

  const std::vector<float> blurred = separable_blur_plane(plane, sprite_size, sprite_size, kernel);
  std::vector<std::uint8_t> out(blurred.size() * 4);
  // Only alpha is written; the colour bytes stay 0, which makes the shadow black.
  for (std::size_t i = 0; i < blurred.size(); ++i) out[i * 4 + 3] = alpha_byte(blurred[i]);
  return out;
}

namespace {

// Three sigma, with sigma half the blur, rounded up: blur 5 gives 7.5, so 8 pixels.
std::uint32_t reach_of(std::uint32_t blur) {
  return static_cast<std::uint32_t>(std::ceil(3.0F * static_cast<float>(blur) / 2.0F));
}

// The blur's normalised kernel, 2 reach + 1 weights.
std::vector<float> shadow_kernel(std::uint32_t blur) {
  const std::uint32_t reach = reach_of(blur);
  const float sigma = static_cast<float>(blur) / 2.0F;
  // Blur 0 has sigma 0, which would put a zero divisor in the Gaussian; a single weight of 1
  // leaves the plane unchanged instead.
  std::vector<float> kernel =
      reach == 0 ? std::vector<float>{1.0F} : gaussian_weights(0, 2 * reach, reach, 2.0F * sigma * sigma);
  float sum = 0;
  for (const float w : kernel) sum += w;
  for (float& w : kernel) w /= sum;
  return kernel;
}

// Expects coverage in 0 to 1 and rgb packed as 0xRRGGBB. Every pixel gets the full colour, even at
// alpha 0, so the result is not premultiplied.
RgbaBitmap coloured(std::uint32_t width, std::uint32_t height, std::uint32_t rgb,
                    const std::function<float(std::uint32_t, std::uint32_t)>& coverage) {
  RgbaBitmap image{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &image.pixels[(std::size_t{y} * width + x) * 4];
      p[0] = static_cast<std::uint8_t>(rgb >> 16);
      p[1] = static_cast<std::uint8_t>(rgb >> 8);
      p[2] = static_cast<std::uint8_t>(rgb);
      p[3] = alpha_byte(255.0F * coverage(x, y));
    }
  return image;
}

}  // namespace

BoxShadowSprite render_box_shadow(std::uint32_t width, std::uint32_t height, float corner_radius, std::uint32_t blur,
                                  std::uint32_t rgb) {
  const std::uint32_t reach = reach_of(blur);
  // A margin of one reach on each side holds the whole tail of the blur.
  const std::uint32_t w = width + 2 * reach;
  const std::uint32_t h = height + 2 * reach;
  // The box's coverage of each pixel from the distance of its centre to the rounded outline.
  const float r = std::clamp(corner_radius, 0.0F, static_cast<float>(std::min(width, height)) / 2.0F);
  const float cx = static_cast<float>(w) / 2.0F;
  const float cy = static_cast<float>(h) / 2.0F;
  // Half sizes of the box left after taking the radius off each side; the clamp on r keeps them
  // from going negative.
  const float inner_x = static_cast<float>(width) / 2.0F - r;
  const float inner_y = static_cast<float>(height) / 2.0F - r;
  std::vector<float> plane(std::size_t{w} * h);
  for (std::uint32_t y = 0; y < h; ++y)
    for (std::uint32_t x = 0; x < w; ++x) {
      const float qx = std::abs(static_cast<float>(x) + 0.5F - cx) - inner_x;
      const float qy = std::abs(static_cast<float>(y) + 0.5F - cy) - inner_y;
      // Signed distance to the outline, negative inside. For a 10 x 10 box with radius 2 and blur
      // 0, the corner pixel has qx = qy = 1.5, so 2.12 - 2 = 0.12 and a coverage of about 0.38.
      const float outside = std::hypot(std::max(qx, 0.0F), std::max(qy, 0.0F)) + std::min(std::max(qx, qy), 0.0F) - r;
      plane[std::size_t{y} * w + x] = std::clamp(0.5F - outside, 0.0F, 1.0F);
    }
  const std::vector<float> blurred = separable_blur_plane(plane, w, h, shadow_kernel(blur));
  return {coloured(w, h, rgb, [&](std::uint32_t x, std::uint32_t y) { return blurred[std::size_t{y} * w + x]; }), reach,
          0};
}

BoxShadowSprite render_box_shadow_sprite(std::uint32_t blur, float corner_radius, std::uint32_t rgb) {
  const std::uint32_t reach = reach_of(blur);
  const auto corner = static_cast<std::uint32_t>(std::ceil(std::max(corner_radius, 0.0F)));
  // Counted from the sprite's edge: the outer margin, the corner, then one more reach in which the
  // corner still affects the blur.
  const std::uint32_t slice = 2 * reach + corner;
  if (corner > 0) {
    // The smallest box whose middle row and column lie beyond the corners' reach.
    const std::uint32_t box = 2 * (corner + reach) + 1;
    // The sprite comes out 2 * slice + 1 wide, leaving one middle row and column. Blur 4 and
    // radius 5.5 give reach 6, corner 6, slice 18, box 25 and side 37.
    BoxShadowSprite sprite = render_box_shadow(box, box, corner_radius, blur, rgb);
    sprite.slice = slice;
    return sprite;
  }
  // A box of 2 * reach + 1 between two margins of reach, again 2 * slice + 1 in all. With blur 0
  // this is a single opaque pixel.
  const std::uint32_t side = 4 * reach + 1;
  const std::vector<float> kernel = shadow_kernel(blur);
  // A square box blurs as its two sides do: the sprite is the product of one blurred edge across
  // and one down.
  std::vector<float> edge(side);
  for (std::uint32_t x = 0; x < side; ++x)
    for (std::uint32_t l = 0; l < kernel.size(); ++l) {
      // Signed 64-bit, because the position is negative for kernel taps left of the sprite.
      const std::int64_t at = std::int64_t{x} + l - reach;
      // Adds up the weights that land on the box. The middle pixel, x = 2 * reach, collects all of
      // them and so reaches full coverage.
      if (at >= reach && at < 3 * std::int64_t{reach} + 1) edge[x] += kernel[l];
    }
  return {coloured(side, side, rgb, [&](std::uint32_t x, std::uint32_t y) { return edge[x] * edge[y]; }), reach, slice};
}

std::vector<std::uint8_t> render_glow_sprite(std::uint32_t size) {
  std::vector<std::uint8_t> out(std::size_t{size} * size * 4);
  const auto n = static_cast<float>(size);
  for (std::uint32_t j = 0; j < size; ++j) {
    for (std::uint32_t k = 0; k < size; ++k) {
      const float y = (static_cast<float>(j) + 0.5F) / n * 2.0F - 1.0F;
      const float x = (static_cast<float>(k) + 0.5F) / n * 2.0F - 1.0F;
      const float theta = std::atan2(y, x);
      const float r = std::sqrt(x * x + y * y);
      // Whole multiples of theta make the wavy outline join up where atan2 jumps from pi to -pi.
      // The waves add at most 0.155, so the radius stays between 0.685 and 0.995: never zero as a
      // divisor, and inside the square.
      const float outline = 0.84F + 0.07F * std::sin(3.0F * theta + 1.1F) + 0.05F * std::sin(5.0F * theta + 2.7F) +
                            0.035F * std::sin(7.0F * theta + 4.2F);
      const float v = std::clamp(1.0F - r / outline, 0.0F, 1.0F);
      // A smooth step, squared below for a softer falloff: v = 0.5 gives s = 0.5 and alpha 0.25 *
      // 255, rounded to 64.
      const float s = v * v * (3.0F - 2.0F * v);
      std::uint8_t* p = &out[(std::size_t{j} * size + k) * 4];
      p[0] = p[1] = p[2] = 255;
      p[3] = alpha_byte(s * s * 255.0F);
    }
  }
  return out;
}

}  // namespace korvo::ui_common
