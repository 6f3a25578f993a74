#include "product_logo.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QQuickWindow>

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "colour_rules.hpp"

namespace korvo::launcher {

namespace {

constexpr double document_side = 512;

struct Band {
  double y;
  double height;
  QRgb fill;
  // The shadow's colour as fractions of 1, for the bands that cast one in the full document.
  std::array<double, 3> shadow;
};

constexpr std::array<Band, 5> bands = {{
    {0, 134, 0xff37c2fd, {}},
    {109, 99, 0xff15acfd, {0.0207757, 0.516106, 0.781813}},
    {208, 90, 0xff0199f7, {0, 0.475367, 0.769343}},
    {298, 94, 0xff0184ee, {0, 0.408588, 0.739201}},
    {392, 120, 0xff006edd, {0, 0.299617, 0.601957}},
}};

// The band shadows: offset (0, 4), Gaussian blur of standard deviation 7.5, inside the filter
// region x -15..527 and from 11 above the band to 19 below it.
constexpr double shadow_offset = 4;
constexpr double shadow_sigma = 7.5;
constexpr double region_left = -15;
constexpr double region_right = 527;
constexpr double region_above = 11;
constexpr double region_below = 19;

QPainterPath squircle() {
  QPainterPath path;
  constexpr double c = 46.08;
  constexpr double s = document_side;
  path.moveTo(256, 0);
  path.cubicTo(c, 0, 0, c, 0, 256);
  path.cubicTo(0, s - c, c, s, 256, s);
  path.cubicTo(s - c, s, s, s - c, s, 256);
  path.cubicTo(s, c, s - c, 0, 256, 0);
  path.closeSubpath();
  return path;
}

// A closed polygon whose corners are rounded by `radius` along both edges.
void add_rounded_polygon(QPainterPath& path, std::initializer_list<QPointF> corners, double radius) {
  const std::vector<QPointF> points(corners);
  const auto toward = [&](QPointF from, QPointF to) {
    const QPointF d = to - from;
    const double length = std::hypot(d.x(), d.y());
    return from + d * (radius / length);
  };
  const std::size_t n = points.size();
  for (std::size_t i = 0; i < n; ++i) {
    const QPointF corner = points[i];
    const QPointF before = points[(i + n - 1) % n];
    const QPointF after = points[(i + 1) % n];
    const QPointF entry = toward(corner, before);
    if (i == 0)
      path.moveTo(entry);
    else
      path.lineTo(entry);
    path.quadTo(corner, toward(corner, after));
  }
  path.closeSubpath();
}

// The mark in its own 244 × 280 box: a rounded triangle pointing right, with a triangular
// counter (the outer outline offset inwards by 50 units).
QPainterPath mark() {
  QPainterPath path;
  path.setFillRule(Qt::OddEvenFill);
  add_rounded_polygon(path, {{0, 0}, {244, 140}, {0, 280}}, 30);
  add_rounded_polygon(path, {{50.0, 86.4}, {143.5, 140}, {50.0, 193.6}}, 10);
  return path;
}

// The mark's fill: #FDFDFF at the top of a copy to #DDF0FE at its bottom.
QLinearGradient mark_gradient() {
  QLinearGradient gradient(0, 0, 0, 280);
  gradient.setColorAt(0, QColor(0xfd, 0xfd, 0xff));
  gradient.setColorAt(1, QColor(0xdd, 0xf0, 0xfe));
  return gradient;
}

// The standard normal distribution and its integral: ∫Φ = zΦ(z) + φ(z).
double normal_cdf(double z) { return 0.5 * std::erfc(-z / std::sqrt(2.0)); }
double normal_cdf_integral(double z) {
  return z * normal_cdf(z) + std::exp(-0.5 * z * z) / std::sqrt(2.0 * 3.14159265358979323846);
}

// The blurred edge pair [a, b] averaged over the pixel [p0, p1] (document units), counting only
// its part inside the filter region [r0, r1].
double blurred_span(double a, double b, double p0, double p1, double r0, double r1) {
  const double lo = std::max(p0, r0);
  const double hi = std::min(p1, r1);
  if (hi <= lo) return 0;
  const auto rising = [&](double edge) {
    return shadow_sigma * (normal_cdf_integral((hi - edge) / shadow_sigma) - normal_cdf_integral((lo - edge) / shadow_sigma));
  };
  return std::clamp((rising(a) - rising(b)) / (p1 - p0), 0.0, 1.0);
}

// The shadow that a band casts, as a premultiplied picture of the whole logo: the band's
// rectangle offset and blurred, each pixel the exact average of the blur over its area.
QImage band_shadow(const Band& band, int pixels) {
  QImage shadow(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  shadow.fill(Qt::transparent);
  const double unit = document_side / pixels;
  const QColor colour = colour_from_fractions(band.shadow[0], band.shadow[1], band.shadow[2]);
  std::vector<double> across(static_cast<std::size_t>(pixels));
  for (int i = 0; i < pixels; ++i)
    across[static_cast<std::size_t>(i)] = blurred_span(0, document_side, i * unit, (i + 1) * unit, region_left, region_right);
  const double top = band.y + shadow_offset;
  for (int j = 0; j < pixels; ++j) {
    const double down = blurred_span(top, top + band.height, j * unit, (j + 1) * unit, band.y - region_above,
                                     band.y + band.height + region_below);
    if (down == 0) continue;
    auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(j));
    for (int i = 0; i < pixels; ++i) {
      const int alpha = colour_with_alpha(colour, down * across[static_cast<std::size_t>(i)]).alpha();
      row[i] = qPremultiply(qRgba(colour.red(), colour.green(), colour.blue(), alpha));
    }
  }
  return shadow;
}

void fill_mark(QPainter& painter, const QPainterPath& outline, QPointF at, double opacity) {
  painter.save();
  painter.translate(at);
  painter.setOpacity(opacity);
  painter.fillPath(outline, mark_gradient());
  painter.restore();
}

}  // namespace

QImage render_product_logo(int pixels, bool compact) {
  pixels = std::max(pixels, 1);
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const double scale = pixels / document_side;
  const QPainterPath outline = mark();
  {
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const Band& band : bands) {
      if (!compact && band.y > 0) painter.drawImage(0, 0, band_shadow(band, pixels));
      painter.save();
      painter.scale(scale, scale);
      painter.fillRect(QRectF(0, band.y, document_side, band.height), QColor::fromRgb(band.fill));
      painter.restore();
    }
    painter.scale(scale, scale);
    if (compact) {
      // The front copy scaled by 1.35714 about the origin, then moved.
      painter.setTransform(QTransform(1.35714, 0, 0, 1.35714, -62.929, -119.929), true);
      fill_mark(painter, outline, {113, 137}, 1);
    } else {
      fill_mark(painter, outline, {177, 91}, 0.3);
      fill_mark(painter, outline, {147, 111}, 0.4);
      fill_mark(painter, outline, {113, 137}, 1);
      // A band 2 units wide just outside the front copy's edge.
      QPainterPathStroker stroker;
      stroker.setWidth(4);
      stroker.setJoinStyle(Qt::RoundJoin);
      const QPainterPath front = outline.translated(113, 137);
      QPainterPath ring = stroker.createStroke(front).subtracted(front);
      painter.setOpacity(0.4);
      painter.fillPath(ring, QColor(0x0b, 0x1f, 0x9e));
    }
  }
  // Everything outside the squircle goes: a mask over the whole picture, since a composition
  // mode acts only where its source is drawn.
  QImage mask(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  mask.fill(Qt::transparent);
  {
    QPainter painter(&mask);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.fillPath(squircle(), Qt::black);
  }
  QPainter painter(&image);
  painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
  painter.drawImage(0, 0, mask);
  return image;
}

ProductLogoArt::ProductLogoArt(QQuickItem* parent) : QQuickPaintedItem(parent) {}

void ProductLogoArt::set_compact(bool value) {
  if (compact_ == value) return;
  compact_ = value;
  emit compact_changed();
  update();
}

void ProductLogoArt::paint(QPainter* painter) {
  const double side = std::min(width(), height());
  if (side <= 0) return;
  const double ratio = window() != nullptr ? window()->effectiveDevicePixelRatio() : 1.0;
  const int pixels = static_cast<int>(std::ceil(side * ratio));
  if (rendered_.width() != pixels || rendered_compact_ != compact_) {
    rendered_ = render_product_logo(pixels, compact_);
    rendered_compact_ = compact_;
  }
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  painter->drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), rendered_);
}

void ProductLogoArt::itemChange(ItemChange change, const ItemChangeData& data) {
  if (change == ItemDevicePixelRatioHasChanged) update();
  QQuickPaintedItem::itemChange(change, data);
}

}  // namespace korvo::launcher
