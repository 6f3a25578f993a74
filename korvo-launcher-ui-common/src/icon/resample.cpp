#include "resample.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <numbers>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace korvo::ui_common::detail {

namespace {

void normalise(AxisWeights& axis, std::size_t offset) {
  double sum = 0;
  for (std::size_t i = offset; i < axis.weights.size(); ++i) sum += axis.weights[i];
  if (sum == 0) return;
  for (std::size_t i = offset; i < axis.weights.size(); ++i) axis.weights[i] = static_cast<float>(axis.weights[i] / sum);
}

double lanczos3(double x) {
  x = std::abs(x);
  if (x >= 3) return 0;
  if (x < 1e-9) return 1;
  // sin(3t) = 3 sin t - 4 sin^3 t: one sine per weight.
  const double px = std::numbers::pi * x;
  const double s = std::sin(px / 3);
  return 3 * (3 * s - 4 * s * s * s) * s / (px * px);
}

std::uint8_t to_byte(float value) {
  return static_cast<std::uint8_t>(std::clamp(value, 0.0F, 1.0F) * 255.0F + 0.5F);
}

// Premultiplied RGBA as one vector, so each filter tap is one multiply-add over four channels.
using Pixel = float __attribute__((vector_size(16)));
using Pair = float __attribute__((vector_size(32)));



}  // namespace

AxisWeights area_weights(std::uint32_t source, std::uint32_t target) {
  AxisWeights axis;
  axis.windows.reserve(target);
  const double scale = static_cast<double>(source) / target;
  for (std::uint32_t o = 0; o < target; ++o) {
    const double lo = o * scale;
    const double hi = std::min<double>((o + 1) * scale, source);
    const auto first = static_cast<std::uint32_t>(lo);
    const auto end = std::min(source, static_cast<std::uint32_t>(std::ceil(hi)));
    const std::size_t offset = axis.weights.size();
    for (std::uint32_t i = first; i < end; ++i)
      axis.weights.push_back(static_cast<float>(std::min<double>(hi, i + 1) - std::max<double>(lo, i)));
    axis.windows.push_back({first, end - first, offset});
    normalise(axis, offset);
  }
  return axis;
}

AxisWeights lanczos3_weights(std::uint32_t source, std::uint32_t target) {
  AxisWeights axis;
  axis.windows.reserve(target);
  const double scale = static_cast<double>(target) / source;
  // Reducing widens the filter so that every source pixel contributes.
  const double stretch = std::min(scale, 1.0);
  const double support = 3 / stretch;
  for (std::uint32_t o = 0; o < target; ++o) {
    const double centre = (o + 0.5) / scale - 0.5;
    const auto first = static_cast<std::uint32_t>(std::max(0.0, std::ceil(centre - support)));
    const auto last = static_cast<std::uint32_t>(std::clamp(std::floor(centre + support), 0.0, source - 1.0));
    const std::size_t offset = axis.weights.size();
    for (std::uint32_t i = first; i <= last; ++i)
      axis.weights.push_back(static_cast<float>(lanczos3((i - centre) * stretch)));
    axis.windows.push_back({first, last - first + 1, offset});
    normalise(axis, offset);
  }
  return axis;
}

namespace {

// Compiled once per instruction set below; the body is the same, so the results are too (no
// fused multiply-add in either).
[[gnu::always_inline]] inline void resample_body(std::uint32_t source_width, const RowReader& read_row,
                                                 const AxisWeights& x_weights, const AxisWeights& y_weights,
                                                 std::uint8_t* out, std::size_t stride) {
  const auto width = static_cast<std::uint32_t>(x_weights.windows.size());
  const auto height = static_cast<std::uint32_t>(y_weights.windows.size());

  // Columns first: the rows of a window are summed a whole row at a time, which keeps the
  // larger of the two passes free of dependent additions. Source rows are read once, into a
  // ring of buffers from row `cached_first` on.
  std::deque<std::vector<Pixel>> cached;
  std::vector<std::vector<Pixel>> spare;
  std::uint32_t cached_first = 0;
  std::uint32_t next_row = 0;
  std::vector<Pixel> column_sum(source_width);

  for (std::uint32_t y = 0; y < height; ++y) {
    const AxisWeights::Window& wy = y_weights.windows[y];
    while (cached_first < wy.first && !cached.empty()) {
      spare.push_back(std::move(cached.front()));
      cached.pop_front();
      ++cached_first;
    }
    if (cached.empty()) cached_first = next_row = std::max(next_row, wy.first);
    for (; next_row < wy.first + wy.count; ++next_row) {
      std::vector<Pixel> row;
      if (!spare.empty()) {
        row = std::move(spare.back());
        spare.pop_back();
      }
      row.resize(source_width);
      read_row(next_row, reinterpret_cast<float*>(row.data()));
      cached.push_back(std::move(row));
    }

    std::fill(column_sum.begin(), column_sum.end(), Pixel{});
    const float* wv = &y_weights.weights[wy.offset];
    const auto row_at = [&](std::uint32_t k) { return cached[wy.first + k - cached_first].data(); };
    std::uint32_t k = 0;
    // Four rows a pass, so the sums are loaded and stored a quarter as often.
    for (; k + 4 <= wy.count; k += 4) {
      const Pixel *r0 = row_at(k), *r1 = row_at(k + 1), *r2 = row_at(k + 2), *r3 = row_at(k + 3);
      const float w0 = wv[k], w1 = wv[k + 1], w2 = wv[k + 2], w3 = wv[k + 3];
      std::uint32_t x = 0;
      // Two pixels a step where the machine has 256-bit vectors.
      for (; x + 2 <= source_width; x += 2) {
        Pair sum, p0, p1, p2, p3;
        std::memcpy(&sum, &column_sum[x], sizeof sum);
        std::memcpy(&p0, r0 + x, sizeof p0);
        std::memcpy(&p1, r1 + x, sizeof p1);
        std::memcpy(&p2, r2 + x, sizeof p2);
        std::memcpy(&p3, r3 + x, sizeof p3);
        sum += (w0 * p0 + w1 * p1) + (w2 * p2 + w3 * p3);
        std::memcpy(&column_sum[x], &sum, sizeof sum);
      }
      for (; x < source_width; ++x) column_sum[x] += (w0 * r0[x] + w1 * r1[x]) + (w2 * r2[x] + w3 * r3[x]);
    }
    for (; k < wy.count; ++k) {
      const Pixel* row = row_at(k);
      const float weight = wv[k];
      for (std::uint32_t x = 0; x < source_width; ++x) column_sum[x] += weight * row[x];
    }

    std::uint8_t* dst = out + y * stride;
    for (std::uint32_t x = 0; x < width; ++x, dst += 4) {
      const AxisWeights::Window& wx = x_weights.windows[x];
      const float* w = &x_weights.weights[wx.offset];
      const Pixel* s = &column_sum[wx.first];
      // Four sums side by side, so the additions do not wait on each other.
      Pixel acc0{}, acc1{}, acc2{}, acc3{};
      std::uint32_t k = 0;
      for (; k + 4 <= wx.count; k += 4) {
        acc0 += w[k] * s[k];
        acc1 += w[k + 1] * s[k + 1];
        acc2 += w[k + 2] * s[k + 2];
        acc3 += w[k + 3] * s[k + 3];
      }
      for (; k < wx.count; ++k) acc0 += w[k] * s[k];
      const Pixel p = (acc0 + acc1) + (acc2 + acc3);

      const float alpha = std::clamp(p[3], 0.0F, 1.0F);
      const std::uint8_t a8 = to_byte(alpha);
      if (a8 == 0) {
        dst[0] = dst[1] = dst[2] = dst[3] = 0;
        continue;
      }
      const float unmultiply = 1.0F / alpha;
      dst[0] = to_byte(p[0] * unmultiply);
      dst[1] = to_byte(p[1] * unmultiply);
      dst[2] = to_byte(p[2] * unmultiply);
      dst[3] = a8;
    }
  }
}

}  // namespace

#if defined(__x86_64__)
[[gnu::target("avx2")]] void resample_avx2(std::uint32_t source_width, const RowReader& read_row,
                                           const AxisWeights& x_weights, const AxisWeights& y_weights,
                                           std::uint8_t* out, std::size_t stride) {
  resample_body(source_width, read_row, x_weights, y_weights, out, stride);
}
#endif

bool resample_wide_available() {
#if defined(__x86_64__)
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2;
#else
  return false;
#endif
}

void resample_portable(std::uint32_t source_width, const RowReader& read_row, const AxisWeights& x_weights,
                       const AxisWeights& y_weights, std::uint8_t* out, std::size_t stride) {
  resample_body(source_width, read_row, x_weights, y_weights, out, stride);
}

void resample(std::uint32_t source_width, const RowReader& read_row, const AxisWeights& x_weights,
              const AxisWeights& y_weights, std::uint8_t* out, std::size_t stride) {
#if defined(__x86_64__)
  if (resample_wide_available()) return resample_avx2(source_width, read_row, x_weights, y_weights, out, stride);
#endif
  resample_portable(source_width, read_row, x_weights, y_weights, out, stride);
}

namespace {

// Multiplied by the reciprocal, as the vector path below does, so every byte order gives the same
// floats.
constexpr float unit = 1.0F / 255.0F;
constexpr std::array<float, 256> unit_values = [] {
  std::array<float, 256> values{};
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<float>(i) * unit;
  return values;
}();

template <std::size_t R, std::size_t G, std::size_t B, std::size_t A>
void premultiply(const std::uint8_t* pixels, std::uint32_t count, float* row) {
  std::uint32_t x = 0;
#if defined(__SSE2__)
  // Four pixels at a time: bytes widened to 32-bit lanes, one pixel a vector.
  const __m128i zero = _mm_setzero_si128();
  const __m128 colour_lanes = _mm_castsi128_ps(_mm_set_epi32(0, -1, -1, -1));
  for (; x + 4 <= count; x += 4, pixels += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
    const __m128i low = _mm_unpacklo_epi8(bytes, zero);
    const __m128i high = _mm_unpackhi_epi8(bytes, zero);
    const __m128i lanes[4] = {_mm_unpacklo_epi16(low, zero), _mm_unpackhi_epi16(low, zero),
                              _mm_unpacklo_epi16(high, zero), _mm_unpackhi_epi16(high, zero)};
    for (const __m128i lane : lanes) {
      __m128 v = _mm_mul_ps(_mm_cvtepi32_ps(lane), _mm_set1_ps(unit));
      v = _mm_shuffle_ps(v, v, _MM_SHUFFLE(A, B, G, R));
      const __m128 alpha = _mm_shuffle_ps(v, v, _MM_SHUFFLE(3, 3, 3, 3));
      v = _mm_or_ps(_mm_and_ps(colour_lanes, _mm_mul_ps(v, alpha)), _mm_andnot_ps(colour_lanes, v));
      _mm_storeu_ps(row, v);
      row += 4;
    }
  }
#endif
  for (; x < count; ++x, pixels += 4, row += 4) {
    const float alpha = unit_values[pixels[A]];
    row[0] = unit_values[pixels[R]] * alpha;
    row[1] = unit_values[pixels[G]] * alpha;
    row[2] = unit_values[pixels[B]] * alpha;
    row[3] = alpha;
  }
}

}  // namespace

void premultiplied_row(const std::uint8_t* pixels, std::uint32_t count, std::array<std::uint8_t, 4> order, float* row) {
  // The two byte orders of decoded images get their offsets fixed at compile time.
  if (order == std::array<std::uint8_t, 4>{0, 1, 2, 3}) return premultiply<0, 1, 2, 3>(pixels, count, row);
  if (order == std::array<std::uint8_t, 4>{2, 1, 0, 3}) return premultiply<2, 1, 0, 3>(pixels, count, row);
  for (std::uint32_t x = 0; x < count; ++x, pixels += 4, row += 4) {
    const float alpha = unit_values[pixels[order[3]]];
    for (std::size_t c = 0; c < 3; ++c) row[c] = unit_values[pixels[order[c]]] * alpha;
    row[3] = alpha;
  }
}

namespace {

RgbaBitmap resample_with(const PixelView& source, std::uint32_t width, std::uint32_t height,
                         AxisWeights (*weights)(std::uint32_t, std::uint32_t)) {
  const RowReader read = [&source](std::uint32_t y, float* row) {
    premultiplied_row(source.pixel(0, y), source.width, source.order, row);
  };
  RgbaBitmap out{width, height, std::vector<std::uint8_t>(std::size_t{width} * height * 4)};
  resample(source.width, read, weights(source.width, width), weights(source.height, height), out.pixels.data(),
           std::size_t{width} * 4);
  return out;
}

}  // namespace

RgbaBitmap resample_lanczos3(const PixelView& source, std::uint32_t width, std::uint32_t height) {
  // A Lanczos-3 window spans six target pixels of source: from a source more than twice the
  // target, an area average down to twice the target first leaves the Lanczos pass a quarter of
  // the taps or fewer, and the same picture within a step of a channel.
  if (source.width > 2 * width && source.height > 2 * height) {
    const RgbaBitmap halfway = resample_with(source, 2 * width, 2 * height, area_weights);
    return resample_with(view_of(halfway), width, height, lanczos3_weights);
  }
  return resample_with(source, width, height, lanczos3_weights);
}

}  // namespace korvo::ui_common::detail
