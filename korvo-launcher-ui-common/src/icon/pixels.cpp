/*
 * Describes a bitmap's or an image's pixels by pointer, stride and channel order; the view owns
 * nothing, so its source must outlive it unchanged.
 */
#include "pixels.hpp"

namespace korvo::ui_common::detail {

PixelView view_of(const RgbaBitmap& bitmap) {
  return {bitmap.width, bitmap.height, bitmap.pixels.data(), std::size_t{bitmap.width} * 4, {0, 1, 2, 3}};
}

bool viewable(QImage::Format format) {
  return format == QImage::Format_RGBA8888 || format == QImage::Format_RGBX8888 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_RGB32;
}

PixelView view_of(const QImage& image) {
  // The stride comes from the image because Qt may pad rows. The order set here suits both 8888
  // formats, whose bytes lie the same way on any machine.
  PixelView view{static_cast<std::uint32_t>(image.width()), static_cast<std::uint32_t>(image.height()),
                 image.constBits(), static_cast<std::size_t>(image.bytesPerLine()), {0, 1, 2, 3}};
  // (A)RGB32 is a 32-bit word 0xAARRGGBB in the machine's byte order; RGB32's alpha byte is 0xff.
  if (image.format() == QImage::Format_ARGB32 || image.format() == QImage::Format_RGB32)
    view.order = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? std::array<std::uint8_t, 4>{2, 1, 0, 3} : std::array<std::uint8_t, 4>{1, 2, 3, 0};
  return view;
}

}  // namespace korvo::ui_common::detail
