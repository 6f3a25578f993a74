#pragma once

#include <QColor>
#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace korvo::launcher {

// The platform's colour scheme as the launcher's second global: ColourScheme.color_scheme and
// the brush that selected text is drawn in, black on a dark scheme and white otherwise. A scheme
// the platform has not told yet is asked for again when the brush is read.
class ColourScheme : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(Scheme color_scheme READ color_scheme NOTIFY scheme_changed)
  Q_PROPERTY(QColor scheme_background READ scheme_background NOTIFY scheme_changed)

 public:
  enum class Scheme { Unknown, Dark, Light };
  Q_ENUM(Scheme)

  explicit ColourScheme(QObject* parent = nullptr);

  Scheme color_scheme() const { return scheme_; }
  QColor scheme_background() const;

 signals:
  void scheme_changed();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void read_platform();
  Scheme scheme_ = Scheme::Unknown;
};

// The platform theme's answer now.
ColourScheme::Scheme platform_colour_scheme();
QColor scheme_background_for(ColourScheme::Scheme scheme);

}  // namespace korvo::launcher
