#pragma once

// The two formats no Qt plugin reads: farbfeld and QOI.

#include <QImage>
#include <QIODevice>

#include <cstdint>
#include <optional>

namespace korvo::ui_common::detail {

// Refuses, before allocating, an image whose decoded bytes would exceed this.
struct ByteLimit {
  std::int64_t bytes = 0;  // 0: no limit
  bool allows(std::int64_t width, std::int64_t height, int bytes_per_pixel) const {
    if (width <= 0 || height <= 0) return false;
    return bytes == 0 || width * height * bytes_per_pixel <= bytes;
  }
};

// "farbfeld", width and height (32-bit big-endian), then 16-bit big-endian RGBA per pixel.
// Format_RGBA64, or none for a bad header, short data or an image over the limit.
std::optional<QImage> read_farbfeld(QIODevice& file, ByteLimit limit);

// "qoif", width, height, channels (3 or 4), colour space, then the chunk stream. Format_RGBA8888
// (alpha 255 for 3 channels), or none for a bad header, short data or an image over the limit.
std::optional<QImage> read_qoi(QIODevice& file, ByteLimit limit);

}  // namespace korvo::ui_common::detail
