#include "colour_rules.hpp"

#include <algorithm>

namespace korvo::launcher {

namespace {

int channel_byte(double fraction) {
  if (!(fraction > 0)) return 0;  // NaN too
  return static_cast<int>(std::min(fraction, 1.0) * 255);
}

}  // namespace

QColor colour_from_fractions(double red, double green, double blue, double alpha) {
  return QColor(channel_byte(red), channel_byte(green), channel_byte(blue), channel_byte(alpha));
}

QColor colour_with_alpha(const QColor& colour, double alpha) {
  QColor result = colour.toRgb();
  result.setAlpha(channel_byte(alpha));
  return result;
}

}  // namespace korvo::launcher
