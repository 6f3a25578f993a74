#pragma once

// Image files the tests write: through Qt's writers, or byte by byte for the formats Qt cannot
// write (farbfeld, QOI, TGA, GIF) and for broken files.

#include <QColor>
#include <QImage>

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "korvo/ui_common/icon.hpp"

namespace korvo::ui_common::testing {

// A width x height RGBA picture whose pixel (x, y) is colour(x, y).
QImage picture(int width, int height, const std::function<QColor(int x, int y)>& colour);

// The picture encoded as `format`: a Qt writer's name ("png", "jpeg", "webp", "tiff", "bmp",
// "ico", "ppm") or "ff", "qoi", "tga", "pam", "exr", "hdr", "dds" (as format_files.hpp writes
// them). WebP is written lossless, JPEG at its best quality.
std::string encode(const QImage& image, std::string_view format);

// A one-pixel opaque GIF of the colour.
std::string gif_1x1(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
// A PNG whose header announces width x height over a few bytes of image data.
std::string png_header_only(std::uint32_t width, std::uint32_t height);
// A valid grey PNG and a valid QOI file of width x height black pixels, small on disk.
std::string png_black(std::uint32_t width, std::uint32_t height);
std::string qoi_black(std::uint32_t width, std::uint32_t height);
// A farbfeld or QOI header announcing width x height with no pixels after it.
std::string farbfeld_header_only(std::uint32_t width, std::uint32_t height);
std::string qoi_header_only(std::uint32_t width, std::uint32_t height);

void write_file_bytes(const std::string& path, std::string_view bytes);

// Pixel (x, y) of an RGBA bitmap.
QColor pixel(const RgbaBitmap& bitmap, std::uint32_t x, std::uint32_t y);
// The largest channel difference between two bitmaps of one size (256 when the sizes differ).
int max_difference(const RgbaBitmap& a, const RgbaBitmap& b);

}  // namespace korvo::ui_common::testing
