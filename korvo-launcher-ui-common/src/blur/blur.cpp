/*
 * Blurs one float channel in two passes, along the rows and then down the columns, so k taps cost
 * 2k multiplications a pixel instead of k squared. The weights come out unnormalised: whoever
 * builds a kernel from them divides by their sum if the blur is to keep brightness.
 */
#include "korvo/ui_common/blur.hpp"

#include <cmath>

namespace korvo::ui_common {

std::vector<float> gaussian_weights(std::uint32_t first, std::uint32_t last, std::uint32_t centre, float denominator) {
  std::vector<float> weights;
  // Both ends are included, and the 64-bit counter lets the loop end even when last is the largest
  // 32-bit value.
  for (std::uint64_t i = first; i <= last; ++i) {
    const float offset = static_cast<float>(i) - static_cast<float>(centre);
    weights.push_back(std::exp(-(offset * offset) / denominator));
  }
  return weights;
}

std::vector<float> separable_blur_plane(std::span<const float> plane, std::uint32_t width, std::uint32_t height,
                                        std::span<const float> kernel) {
  const std::size_t size = std::size_t{width} * height;
  std::vector<float> out(size);
  if (size == 0 || kernel.empty() || plane.size() < size) return out;
  const auto half = static_cast<std::int64_t>(kernel.size() / 2);
  const auto taps = static_cast<std::int64_t>(kernel.size());

  std::vector<float> rows(size);
  for (std::int64_t y = 0; y < height; ++y) {
    const float* in = &plane[static_cast<std::size_t>(y) * width];
    for (std::int64_t x = 0; x < width; ++x) {
      float sum = 0;
      for (std::int64_t l = 0; l < taps; ++l) {
        const std::int64_t sx = x + l - half;
        // Samples outside the plane count as zero and the kernel is not rescaled, so a blurred
        // shape fades towards the edges.
        if (sx >= 0 && sx < width) sum += kernel[static_cast<std::size_t>(l)] * in[sx];
      }
      rows[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] = sum;
    }
  }
  for (std::int64_t y = 0; y < height; ++y) {
    for (std::int64_t x = 0; x < width; ++x) {
      float sum = 0;
      for (std::int64_t l = 0; l < taps; ++l) {
        const std::int64_t sy = y + l - half;
        if (sy >= 0 && sy < height)
          sum += kernel[static_cast<std::size_t>(l)] * rows[static_cast<std::size_t>(sy) * width + static_cast<std::size_t>(x)];
      }
      out[static_cast<std::size_t>(y) * width + static_cast<std::size_t>(x)] = sum;
    }
  }
  return out;
}

}  // namespace korvo::ui_common
