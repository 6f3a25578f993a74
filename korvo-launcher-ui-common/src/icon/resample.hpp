#pragma once

// Separable resampling in premultiplied float RGBA, shared by the area-averaging reduction and
// the Lanczos-3 filter.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

#include "korvo/ui_common/icon.hpp"
#include "pixels.hpp"

namespace korvo::ui_common::detail {

// For every target index, a run of consecutive source indices and their weights (summing to 1).
// Runs only move forward as the target index grows, which lets the resampler read each source
// row once.
struct AxisWeights {
  struct Window {
    std::uint32_t first = 0;
    std::uint32_t count = 0;
    std::size_t offset = 0;  // into weights
  };
  std::vector<Window> windows;
  std::vector<float> weights;
};

AxisWeights area_weights(std::uint32_t source, std::uint32_t target);
AxisWeights lanczos3_weights(std::uint32_t source, std::uint32_t target);

// Writes source row y as premultiplied RGBA floats in 0..1 (4 per pixel); called once per row,
// rows in increasing order.
using RowReader = std::function<void(std::uint32_t y, float* row)>;

// Writes x_weights.windows.size() x y_weights.windows.size() straight RGBA pixels to `out`,
// `stride` bytes a row. Runs the AVX2 build where the machine has it (resample_wide_available),
// else the portable one; both give the same bytes.
void resample(std::uint32_t source_width, const RowReader& read_row, const AxisWeights& x_weights,
              const AxisWeights& y_weights, std::uint8_t* out, std::size_t stride);
void resample_portable(std::uint32_t source_width, const RowReader& read_row, const AxisWeights& x_weights,
                       const AxisWeights& y_weights, std::uint8_t* out, std::size_t stride);
#if defined(__x86_64__)
// Only where resample_wide_available() says so.
[[gnu::target("avx2")]] void resample_avx2(std::uint32_t source_width, const RowReader& read_row,
                                           const AxisWeights& x_weights, const AxisWeights& y_weights,
                                           std::uint8_t* out, std::size_t stride);
#endif
bool resample_wide_available();

// The pixels resampled to width x height with the Lanczos-3 filter.
RgbaBitmap resample_lanczos3(const PixelView& source, std::uint32_t width, std::uint32_t height);

// Writes the 8-bit RGBA pixels of a row as premultiplied floats.
void premultiplied_row(const std::uint8_t* pixels, std::uint32_t count, std::array<std::uint8_t, 4> order, float* row);

}  // namespace korvo::ui_common::detail
