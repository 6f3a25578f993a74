#pragma once

// Read access to 8-bit RGBA pixels where they already are: in a bitmap, or in a decoded QImage
// of one of the byte orders Qt's readers produce most, so that framing an icon copies nothing.

#include <QImage>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "korvo/ui_common/icon.hpp"

namespace korvo::ui_common::detail {

struct PixelView {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  const std::uint8_t* data = nullptr;
  std::size_t stride = 0;  // bytes per row
  // Byte offsets of red, green, blue and alpha within a pixel.
  std::array<std::uint8_t, 4> order{0, 1, 2, 3};

  const std::uint8_t* pixel(std::uint32_t x, std::uint32_t y) const { return data + y * stride + std::size_t{x} * 4; }
  std::uint8_t alpha(std::uint32_t x, std::uint32_t y) const { return pixel(x, y)[order[3]]; }
  // The width x height pixels from (x, y).
  PixelView part(std::uint32_t x, std::uint32_t y, std::uint32_t w, std::uint32_t h) const {
    return {w, h, pixel(x, y), stride, order};
  }
};

PixelView view_of(const RgbaBitmap& bitmap);
// The image must be one that viewable() accepts.
PixelView view_of(const QImage& image);
// Whether view_of reads the image as it is (straight alpha, 4 bytes a pixel).
bool viewable(QImage::Format format);

// The image file decoded as decode_image_file says, in a format view_of reads.
std::optional<QImage> decode_image(std::string_view path, DecodeSize size);

}  // namespace korvo::ui_common::detail
