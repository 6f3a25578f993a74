// The tile materials, the blur, the shadow sprite and the glow sprite.

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <numbers>
#include <vector>

#include "korvo/ui_common/blur.hpp"
#include "korvo/ui_common/icon.hpp"
#include "korvo/ui_common/icon_material.hpp"
#include "korvo/ui_common/shadow_sprite.hpp"

namespace korvo::ui_common {
namespace {

constexpr std::size_t side = 256;

struct Px {
  int r, g, b, a;
  friend bool operator==(const Px&, const Px&) = default;
};

Px at(const std::vector<std::uint8_t>& image, std::size_t x, std::size_t y) {
  const std::uint8_t* p = &image[(y * side + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

TEST(IconMaterial, TheThreePresetsAreCutToTheSquircle) {
  const std::vector<std::uint8_t> mask = *squircle_mask(side, side);
  for (const auto& [name, image] : {std::pair{"gloss", icon_gloss_material()}, std::pair{"highlight", icon_highlight_material()},
                                    std::pair{"shade", icon_shade_material()}}) {
    SCOPED_TRACE(name);
    ASSERT_EQ(image.size(), side * side * 4);
    for (std::size_t i = 0; i < side * side; ++i)
      if (mask[i] == 0) {
        ASSERT_EQ(image[i * 4 + 3], 0) << i;
      }
    EXPECT_EQ(at(image, 0, 0).a, 0);
    EXPECT_EQ(at(image, 255, 255).a, 0);
  }
}

TEST(IconMaterial, SamplePixels) {
  // Highlight: row 19 still has t = 0.0762, a colour alpha of 0.00475, one step; from row 20
  // t passes 0.08 and the last stop, white at alpha 0, applies.
  const auto highlight = icon_highlight_material();
  EXPECT_EQ(at(highlight, 128, 19), (Px{255, 255, 255, 1}));
  EXPECT_EQ(at(highlight, 128, 1), (Px{255, 255, 255, 24}));  // t = 0.0059: 0.0927 x 255
  for (std::size_t y = 20; y < side; ++y)
    for (std::size_t x = 0; x < side; ++x) ASSERT_EQ(at(highlight, x, y).a, 0) << x << "," << y;

  // Gloss: black at 0.378 in the last row (t = 0.998), clear around the middle.
  const auto gloss = icon_gloss_material();
  EXPECT_EQ(at(gloss, 128, 255), (Px{0, 0, 0, 96}));
  for (std::size_t y = 13; y <= 128; ++y) EXPECT_EQ(at(gloss, 128, y).a, 0) << y;
  EXPECT_EQ(at(gloss, 128, 129).a, 1);
  EXPECT_LT(at(gloss, 128, 180).a, at(gloss, 128, 220).a);
  EXPECT_EQ(at(gloss, 128, 2), (Px{255, 255, 255, 25}));  // t = 0.0098: white at 0.0966

  // Shade: black, darker towards the bottom right at 157 degrees.
  const auto shade = icon_shade_material();
  for (std::size_t i = 0; i < side * side; ++i) ASSERT_EQ(shade[i * 4] + shade[i * 4 + 1] + shade[i * 4 + 2], 0);
  EXPECT_LT(at(shade, 64, 64).a, at(shade, 128, 128).a);
  EXPECT_LT(at(shade, 128, 128).a, at(shade, 192, 192).a);
  EXPECT_LT(at(shade, 192, 64).a, at(shade, 64, 192).a);  // t 0.299 at the top right, 0.701 bottom left
  EXPECT_NEAR(at(shade, 128, 128).a, 128, 1);
}

TEST(IconMaterial, StopsAndGather) {
  EXPECT_EQ(icon_material_gather4({0, 0.5F, 1, 1}, {1, 0.5F, 0, 0}, 0.25F), (Rgba4{0.25F, 0.5F, 0.75F, 0.75F}));
  // Before the first stop its colour, after the last the last's.
  const std::array<GradientStop, 2> inner{{{0.25F, 1, 0, 0, 1}, {0.75F, 0, 0, 1, 1}}};
  const auto image = apply_icon_material(inner, 180);
  EXPECT_EQ(at(image, 128, 10), (Px{255, 0, 0, 255}));
  EXPECT_EQ(at(image, 128, 245), (Px{0, 0, 255, 255}));
  EXPECT_EQ(at(image, 128, 127).r, 128);  // t 0.498: f = 0.496
}

TEST(Blur, KernelsAndEdges) {
  const std::vector<float> plane{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};  // 4 x 3
  const std::vector<float> one{1};
  const std::vector<float> centred{0, 1, 0};
  EXPECT_EQ(separable_blur_plane(plane, 4, 3, one), plane);
  EXPECT_EQ(separable_blur_plane(plane, 4, 3, centred), plane);
  EXPECT_EQ(separable_blur_plane(plane, 4, 3, {}), std::vector<float>(12, 0.0F));
  EXPECT_TRUE(separable_blur_plane(plane, 0, 3, one).empty());
  EXPECT_TRUE(separable_blur_plane(plane, 4, 0, one).empty());

  // Weight l takes the sample l - 1 away: [1, 0, 0] moves everything one pixel right and down,
  // and nothing enters from beyond the edges.
  const std::vector<float> shifted = separable_blur_plane(plane, 4, 3, std::vector<float>{1, 0, 0});
  EXPECT_EQ(shifted, (std::vector<float>{0, 0, 0, 0, 0, 1, 2, 3, 0, 5, 6, 7}));
  // Weights past the edges are lost, not renormalised.
  const std::vector<float> box = separable_blur_plane(std::vector<float>(9, 1.0F), 3, 3, std::vector<float>{1, 1, 1});
  EXPECT_EQ(box, (std::vector<float>{4, 6, 4, 6, 9, 6, 4, 6, 4}));
}

TEST(Blur, GaussianWeights) {
  const std::vector<float> w = gaussian_weights(0, 2, 1, 1);
  ASSERT_EQ(w.size(), 3U);
  EXPECT_FLOAT_EQ(w[0], std::exp(-1.0F));
  EXPECT_FLOAT_EQ(w[1], 1.0F);
  EXPECT_FLOAT_EQ(w[2], std::exp(-1.0F));
  // The shadow's kernel: sigma 13 px cut at 26, normalised.
  std::vector<float> kernel = gaussian_weights(0, 52, 26, 338);
  ASSERT_EQ(kernel.size(), 53U);
  float sum = 0;
  for (float k : kernel) sum += k;
  EXPECT_NEAR(kernel[26] / sum, 0.0320, 0.0001);
  EXPECT_NEAR(kernel[0] / sum, 0.00433, 0.00001);
  EXPECT_EQ(kernel[0], kernel[52]);
}

TEST(ShadowSprite, BlurredSquircle) {
  const auto sprite = render_shadow_sprite();
  ASSERT_EQ(sprite.size(), side * side * 4);
  for (std::size_t y = 0; y < side; ++y) {
    for (std::size_t x = 0; x < side; ++x) {
      const Px p = at(sprite, x, y);
      ASSERT_EQ(p.r + p.g + p.b, 0);
      if (x < 22 || y < 22 || x > 233 || y > 233) {
        ASSERT_EQ(p.a, 0) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(at(sprite, 128, 128).a, 255);
  EXPECT_GT(at(sprite, 30, 128).a, 0);
  EXPECT_EQ(at(sprite, 128, 60).a, at(sprite, 128, 195).a);
}

TEST(BoxShadowSprite, ABlurredBoxWhoseMiddleIsOpaqueAndWhoseEdgeFallsToNothing) {
  const BoxShadowSprite sprite = render_box_shadow_sprite(35);  // sigma 17.5
  ASSERT_EQ(sprite.reach, 53u);
  const std::uint32_t n = 4 * 53 + 1;
  ASSERT_EQ(sprite.image.width, n);
  ASSERT_EQ(sprite.image.height, n);
  auto alpha = [&](std::uint32_t x, std::uint32_t y) { return sprite.image.pixels[(std::size_t{y} * n + x) * 4 + 3]; };
  EXPECT_EQ(alpha(2 * 53, 2 * 53), 255);  // the stretched middle
  EXPECT_EQ(alpha(0, 2 * 53), 0);
  // About half at the box's edge and a quarter at its corner (the edge pixel is the box's own).
  EXPECT_NEAR(alpha(53, 2 * 53), 130, 1);
  EXPECT_NEAR(alpha(53, 53), 67, 1);
  for (std::uint32_t x = 1; x <= 2 * 53; ++x) ASSERT_GE(alpha(x, 2 * 53), alpha(x - 1, 2 * 53)) << x;
  for (std::uint32_t x = 0; x < n; ++x) ASSERT_EQ(alpha(x, 2 * 53), alpha(2 * 53, x)) << x;
  const BoxShadowSprite sharp = render_box_shadow_sprite(0);
  EXPECT_EQ(sharp.reach, 0u);
  EXPECT_EQ(sharp.image.pixels, (std::vector<std::uint8_t>{0, 0, 0, 255}));
}

// A rounded box's sprite: its straight edges blur as the square box's do, its corners less
// (the arc leaves their corner out), in the colour asked for; a box too small for slices is
// rendered whole, its shadow as round as the box.
TEST(BoxShadowSprite, RoundedCornersBlurLessAndSmallBoxesComeWhole) {
  const BoxShadowSprite square = render_box_shadow_sprite(30);
  const BoxShadowSprite rounded = render_box_shadow_sprite(30, 20, 0x3ea6ff);
  ASSERT_EQ(rounded.reach, 45u);
  ASSERT_EQ(rounded.slice, 2 * 45u + 20);
  const std::uint32_t n = 2 * rounded.slice + 1;
  ASSERT_EQ(rounded.image.width, n);
  ASSERT_EQ(rounded.image.height, n);
  EXPECT_EQ(square.slice, 2 * 45u);
  const auto pixel = [](const BoxShadowSprite& sprite, std::uint32_t x, std::uint32_t y) {
    return &sprite.image.pixels[(std::size_t{y} * sprite.image.width + x) * 4];
  };
  // Down the middle column, the same fall as the square box's, from nothing to opaque.
  for (std::uint32_t y = 0; y <= 2 * 45; ++y)
    EXPECT_NEAR(pixel(rounded, rounded.slice, y)[3], pixel(square, 2 * 45, y)[3], 1) << y;
  EXPECT_EQ(pixel(rounded, rounded.slice, rounded.slice)[3], 255);
  EXPECT_EQ(pixel(rounded, 0, rounded.slice)[3], 0);
  // At the box's corner the square box casts a quarter; the rounded one clearly less.
  EXPECT_NEAR(pixel(square, 45, 45)[3], 64, 3);
  EXPECT_LT(int(pixel(rounded, 45, 45)[3]), int(pixel(square, 45, 45)[3]) - 8);
  for (std::uint32_t x = 0; x < n; ++x) {
    ASSERT_EQ(pixel(rounded, x, 60)[3], pixel(rounded, n - 1 - x, 60)[3]) << x;
    ASSERT_EQ(pixel(rounded, x, 60)[3], pixel(rounded, 60, x)[3]) << x;
  }
  const std::uint8_t* tinted = pixel(rounded, rounded.slice, rounded.slice);
  EXPECT_EQ((std::vector<int>{tinted[0], tinted[1], tinted[2]}), (std::vector<int>{0x3e, 0xa6, 0xff}));

  // A 7 x 7 dot with a blur of 8: (7 + 24) square, round, never opaque, nothing at its edge.
  const BoxShadowSprite dot = render_box_shadow(7, 7, 3.5F, 8);
  ASSERT_EQ(dot.reach, 12u);
  EXPECT_EQ(dot.slice, 0u);
  ASSERT_EQ(dot.image.width, 31u);
  const int centre = pixel(dot, 15, 15)[3];
  EXPECT_GT(centre, 40);
  EXPECT_LT(centre, 255);
  for (std::uint32_t i = 0; i < 31; ++i) {
    EXPECT_EQ(pixel(dot, i, 0)[3], 0) << i;
    EXPECT_EQ(pixel(dot, 0, i)[3], 0) << i;
  }
  // Along the diagonal the glow fades sooner than along an axis: it is a disc's, not a square's.
  EXPECT_LT(pixel(dot, 15 - 8, 15 - 8)[3], pixel(dot, 15 - 8, 15)[3]);
}

TEST(GlowSprite, WhiteBlobWithAWavyOutline) {
  const auto glow = render_glow_sprite(side);
  ASSERT_EQ(glow.size(), side * side * 4);
  for (std::size_t y = 0; y < side; ++y) {
    for (std::size_t x = 0; x < side; ++x) {
      const Px p = at(glow, x, y);
      ASSERT_EQ(p.r + p.g + p.b, 3 * 255);
      const double dx = (x + 0.5) / 128 - 1, dy = (y + 0.5) / 128 - 1;
      if (std::hypot(dx, dy) >= 0.995) {
        ASSERT_EQ(p.a, 0) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(at(glow, 127, 127).a, 255);
  EXPECT_EQ(at(glow, 128, 128).a, 255);
  // The outline radius depends on the angle: at r = 0.75 the blob is gone in some directions
  // and still there in others.
  int gone = 0, there = 0;
  for (int k = 0; k < 360; ++k) {
    const double theta = k * std::numbers::pi / 180;
    const auto x = static_cast<std::size_t>(128 + 0.75 * 128 * std::cos(theta));
    const auto y = static_cast<std::size_t>(128 + 0.75 * 128 * std::sin(theta));
    (at(glow, x, y).a == 0 ? gone : there) += 1;
  }
  EXPECT_GT(gone, 0);
  EXPECT_GT(there, 0);
  EXPECT_EQ(render_glow_sprite(3).size(), 36U);
  EXPECT_TRUE(render_glow_sprite(0).empty());
}

TEST(GlowSprite, TintedOncePerColour) {
  const RgbaBitmap white{2, 1, {255, 255, 255, 10, 255, 255, 255, 200}};
  EXPECT_EQ(tinted(white, 0x102030), (RgbaBitmap{2, 1, {0x30, 0x20, 0x10, 10, 0x30, 0x20, 0x10, 200}}));
  // A QImage in any format comes back straight, its alpha kept.
  const QImage premultiplied = to_qimage(white).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const QImage image = tinted(premultiplied, 0x102030);
  ASSERT_EQ(image.format(), QImage::Format_RGBA8888);
  EXPECT_EQ(image.pixelColor(0, 0), QColor(0x30, 0x20, 0x10, 10));
  EXPECT_EQ(image.pixelColor(1, 0), QColor(0x30, 0x20, 0x10, 200));
}

}  // namespace
}  // namespace korvo::ui_common
