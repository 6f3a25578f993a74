#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>

namespace korvo::launcher {

// The launcher's colour rules. Colours are 8-bit RGBA: a fraction becomes a channel by × 255,
// clamped to 0..255 and truncated (so alpha 0.18 is 45, not Qt's rounded 46).

// The colour with its alpha replaced by `alpha` (clamped to 0..1), not multiplied.
QColor colour_with_alpha(const QColor& colour, double alpha);
// The colour of channels given as fractions of 1.
QColor colour_from_fractions(double red, double green, double blue, double alpha = 1);
// The HSV value: the largest of red, green and blue, 0 to 1.
double colour_value(const QColor& colour);
// The HSV value multiplied by 1 + f (brightened, at most 1) or divided by it (darkened); hue,
// saturation and alpha kept. Not Qt's lighter(), which works in HSV with rounded integers.
QColor colour_brightened(const QColor& colour, double f);
QColor colour_darkened(const QColor& colour, double f);

// A colour written as the design writes it, "#RRGGBB" or "#RRGGBBAA" (alpha last, where Qt puts
// it first); anything else is an invalid colour.
QColor colour_from_rgba_text(const QString& text);

// The rules as QML reaches them: ColourRules.with_alpha(colour, 0.18), ColourRules.rgba("#181B21F7").
class ColourRules : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  Q_INVOKABLE QColor with_alpha(const QColor& colour, double alpha) const { return colour_with_alpha(colour, alpha); }
  Q_INVOKABLE double value(const QColor& colour) const { return colour_value(colour); }
  Q_INVOKABLE QColor brightened(const QColor& colour, double f) const { return colour_brightened(colour, f); }
  Q_INVOKABLE QColor darkened(const QColor& colour, double f) const { return colour_darkened(colour, f); }
  Q_INVOKABLE QColor rgba(const QString& text) const { return colour_from_rgba_text(text); }
};

}  // namespace korvo::launcher
