// The resampler's two builds, each called by name, and the premultiplication's byte orders
// agree exactly.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "resample.hpp"

namespace korvo::ui_common::detail {
namespace {

std::vector<std::uint8_t> noise(std::size_t bytes, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> out(bytes);
  for (auto& b : out) b = static_cast<std::uint8_t>(random());
  return out;
}

TEST(Resample, TheAvx2BuildGivesTheSameBytesAsThePortableOne) {
#if defined(__x86_64__)
  if (!resample_wide_available()) GTEST_SKIP() << "this CPU has no AVX2: only the portable build runs here";
  struct Case {
    std::uint32_t width, height, to_width, to_height;
    bool area;
  };
  // Odd widths leave a pixel for the scalar tail; the area windows are short, Lanczos' long.
  for (const Case c : {Case{513, 301, 256, 256, false}, Case{7, 9, 3, 4, false}, Case{2000, 1000, 1024, 512, true},
                       Case{301, 77, 100, 25, true}, Case{1, 1, 1, 1, false}}) {
    SCOPED_TRACE(::testing::Message() << c.width << "x" << c.height << " -> " << c.to_width << "x" << c.to_height);
    const std::vector<std::uint8_t> source = noise(std::size_t{c.width} * c.height * 4, c.width);
    const PixelView view{c.width, c.height, source.data(), std::size_t{c.width} * 4, {0, 1, 2, 3}};
    const RowReader read = [&](std::uint32_t y, float* row) {
      premultiplied_row(view.pixel(0, y), c.width, view.order, row);
    };
    const auto xw = c.area ? area_weights(c.width, c.to_width) : lanczos3_weights(c.width, c.to_width);
    const auto yw = c.area ? area_weights(c.height, c.to_height) : lanczos3_weights(c.height, c.to_height);
    std::vector<std::uint8_t> wide(std::size_t{c.to_width} * c.to_height * 4);
    std::vector<std::uint8_t> portable(wide.size());
    resample_avx2(c.width, read, xw, yw, wide.data(), std::size_t{c.to_width} * 4);
    resample_portable(c.width, read, xw, yw, portable.data(), std::size_t{c.to_width} * 4);
    EXPECT_EQ(wide, portable);
  }
#else
  GTEST_SKIP() << "no AVX2 build on this architecture";
#endif
}

TEST(Resample, EveryByteOrderPremultipliesAlike) {
  // 7 pixels: one vector step of four and a scalar tail of three. The first two orders have
  // their own vector paths, the last goes through the generic loop.
  constexpr std::uint32_t count = 7;
  const std::vector<std::uint8_t> rgba = noise(count * 4, 7);
  std::vector<float> expected(count * 4);
  for (std::uint32_t x = 0; x < count; ++x) {
    const float alpha = static_cast<float>(rgba[x * 4 + 3]) * (1.0F / 255.0F);
    for (std::uint32_t c = 0; c < 3; ++c) expected[x * 4 + c] = static_cast<float>(rgba[x * 4 + c]) * (1.0F / 255.0F) * alpha;
    expected[x * 4 + 3] = alpha;
  }
  for (const std::array<std::uint8_t, 4> order :
       {std::array<std::uint8_t, 4>{0, 1, 2, 3}, {2, 1, 0, 3}, {1, 2, 3, 0}}) {
    std::vector<std::uint8_t> bytes(rgba.size());
    for (std::uint32_t x = 0; x < count; ++x)
      for (std::uint32_t c = 0; c < 4; ++c) bytes[x * 4 + order[c]] = rgba[x * 4 + c];
    std::vector<float> row(count * 4);
    premultiplied_row(bytes.data(), count, order, row.data());
    EXPECT_EQ(row, expected) << int{order[0]} << int{order[1]} << int{order[2]} << int{order[3]};
  }
}

}  // namespace
}  // namespace korvo::ui_common::detail
