#pragma once

// Farbfeld and QOI, which no Qt plugin reads, read from the file as a stream.

#include <QImage>
#include <QIODevice>

#include <optional>

#include "byte_formats.hpp"

namespace korvo::ui_common::detail {

// "farbfeld", width and height (32-bit big-endian), then 16-bit big-endian RGBA per pixel.
// Format_RGBA64, or none for a bad header, short data or an image over the limit.
std::optional<QImage> read_farbfeld(QIODevice& file, ByteLimit limit);

// "qoif", width, height, channels (3 or 4), colour space, then the chunk stream. Format_RGBA8888
// (alpha 255 for 3 channels), or none for a bad header, short data or an image over the limit.
std::optional<QImage> read_qoi(QIODevice& file, ByteLimit limit);

}  // namespace korvo::ui_common::detail
