#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "korvo/ui_common/icon.hpp"
#include "vector_state.hpp"

namespace korvo::ui_common {

namespace {

// The painter's raster keeps coordinates in fixed point; past this side they no longer fit.
constexpr std::uint32_t largest_raster_side = 32767;

}  // namespace

std::optional<std::vector<std::uint8_t>> squircle_mask(std::uint32_t width, std::uint32_t height) {
  if (width == 0 || height == 0 || width > largest_raster_side || height > largest_raster_side) return std::nullopt;
  QImage raster(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32_Premultiplied);
  if (raster.isNull()) return std::nullopt;
  raster.fill(Qt::transparent);

  const float sx = static_cast<float>(width) / 100.0F;
  const float sy = static_cast<float>(height) / 100.0F;
  const auto at = [&](float x, float y) { return QPointF(x * sx, y * sy); };
  QPainterPath outline;
  outline.setFillRule(Qt::WindingFill);
  outline.moveTo(at(50, 0));
  outline.cubicTo(at(9, 0), at(0, 9), at(0, 50));
  outline.cubicTo(at(0, 91), at(9, 100), at(50, 100));
  outline.cubicTo(at(91, 100), at(100, 91), at(100, 50));
  outline.cubicTo(at(100, 9), at(91, 0), at(50, 0));
  outline.closeSubpath();
  {
    QPainter painter(&raster);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.fillPath(outline, Qt::white);
  }
  detail::after_qt_pixel_code();

  // The fixed-point rasteriser rounds mirrored coordinates differently, so the top-left
  // quarter is taken as the coverage of all four: the outline is symmetric on both axes.
  std::vector<std::uint8_t> mask(std::size_t{width} * height);
  const std::uint32_t half_w = (width + 1) / 2;
  const std::uint32_t half_h = (height + 1) / 2;
  for (std::uint32_t y = 0; y < half_h; ++y) {
    const auto* row = reinterpret_cast<const QRgb*>(raster.constScanLine(static_cast<int>(y)));
    for (std::uint32_t x = 0; x < half_w; ++x) {
      const auto coverage = static_cast<std::uint8_t>(qAlpha(row[x]));
      const std::uint32_t mx = width - 1 - x;
      const std::uint32_t my = height - 1 - y;
      mask[std::size_t{y} * width + x] = coverage;
      mask[std::size_t{y} * width + mx] = coverage;
      mask[std::size_t{my} * width + x] = coverage;
      mask[std::size_t{my} * width + mx] = coverage;
    }
  }
  return mask;
}

}  // namespace korvo::ui_common
