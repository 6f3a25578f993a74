/*
 * Computes colours on 8-bit RGB channels and truncates instead of rounding. Brightening and
 * darkening both read the largest channel as the value, change it by the factor and rescale all
 * channels to it, while the text parser builds its colour straight from hex digits.
 */
#include "colour_rules.hpp"

#include <algorithm>

namespace korvo::launcher {

namespace {

int channel_byte(double fraction) {
  if (!(fraction > 0)) return 0;  // NaN too
  return static_cast<int>(std::min(fraction, 1.0) * 255);
}

// The colour with its HSV value set to `value`: every channel scales with the largest, which
// becomes `value` itself, so no rounding can lose its last step.
QColor with_value(const QColor& colour, double value) {
  const QColor rgb = colour.toRgb();
  const int largest = std::max({rgb.red(), rgb.green(), rgb.blue()});
  // Black has no channel ratios to keep and would divide by zero, so it stays black for every
  // factor.
  if (largest == 0) return rgb;
  const double top = std::clamp(value, 0.0, 1.0) * 255;
  // Brightening (201, 50, 0) by 0.25 makes top 251.25: 201 becomes 251, 50 becomes 251.25 * 50 /
  // 201 = 62.5 and so 62, and 0 stays 0.
  const auto channel = [&](int c) { return c == largest ? static_cast<int>(top) : static_cast<int>(top * c / largest); };
  return QColor(channel(rgb.red()), channel(rgb.green()), channel(rgb.blue()), rgb.alpha());
}

}  // namespace

double colour_value(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return std::max({rgb.red(), rgb.green(), rgb.blue()}) / 255.0;
}

QColor colour_brightened(const QColor& colour, double f) { return with_value(colour, colour_value(colour) * (1 + f)); }

QColor colour_darkened(const QColor& colour, double f) { return with_value(colour, colour_value(colour) / (1 + f)); }

QColor colour_from_fractions(double red, double green, double blue, double alpha) {
  return QColor(channel_byte(red), channel_byte(green), channel_byte(blue), channel_byte(alpha));
}

QColor colour_from_rgba_text(const QString& text) {
  // The sizes count the '#', so six or eight digits pass.
  if (!text.startsWith(QLatin1Char('#')) || (text.size() != 7 && text.size() != 9)) return {};
  uint value = 0;
  for (const QChar c : QStringView(text).mid(1)) {
    const char16_t u = c.unicode();
    const int digit = u >= '0' && u <= '9'   ? u - '0'
                      : u >= 'a' && u <= 'f' ? u - 'a' + 10
                      : u >= 'A' && u <= 'F' ? u - 'A' + 10
                                             : -1;
    if (digit < 0) return {};
    // Eight digits fill the 32 bits exactly, so nothing is shifted out.
    value = value << 4 | uint(digit);
  }
  // fromRgb ignores the top byte, which is zero here, and gives an opaque colour.
  if (text.size() == 7) return QColor::fromRgb(value);
  return QColor(int(value >> 24), int(value >> 16 & 0xFF), int(value >> 8 & 0xFF), int(value & 0xFF));
}

QColor colour_with_alpha(const QColor& colour, double alpha) {
  QColor result = colour.toRgb();
  result.setAlpha(channel_byte(alpha));
  return result;
}

}  // namespace korvo::launcher
