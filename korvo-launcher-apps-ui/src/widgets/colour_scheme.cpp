/*
 * Reads whether the platform theme is dark or light through Qt's private platform interface and
 * keeps the last answer. The constructor takes the first reading and then filters the
 * application's events, so that a theme or palette change leads to another reading; the signal
 * goes out only when the answer differs.
 */
#include "colour_scheme.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <qpa/qplatformtheme.h>
#include <private/qguiapplication_p.h>

namespace korvo::launcher {

ColourScheme::Scheme platform_colour_scheme() {
  const QPlatformTheme* theme = QGuiApplicationPrivate::platformTheme();
  if (theme == nullptr) return ColourScheme::Scheme::Unknown;
  switch (theme->appearance()) {
    case QPlatformTheme::Appearance::Dark: return ColourScheme::Scheme::Dark;
    case QPlatformTheme::Appearance::Light: return ColourScheme::Scheme::Light;
    default: return ColourScheme::Scheme::Unknown;
  }
}

QColor scheme_background_for(ColourScheme::Scheme scheme) {
  // Unknown counts as light here.
  return scheme == ColourScheme::Scheme::Dark ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

ColourScheme::ColourScheme(QObject* parent) : QObject(parent) {
  read_platform();
  // Qt 6.4 has no colour-scheme signal: a theme change reaches the application as an event.
  if (QCoreApplication* app = QCoreApplication::instance(); app != nullptr) app->installEventFilter(this);
}

QColor ColourScheme::scheme_background() const {
  // Asked again, not kept: a reading must not change what it reads.
  return scheme_background_for(scheme_ == Scheme::Unknown ? platform_colour_scheme() : scheme_);
}

bool ColourScheme::eventFilter(QObject* watched, QEvent* event) {
  // A filter on the application object also sees events bound for other objects, so only those
  // sent to the application itself count.
  if (watched == QCoreApplication::instance() &&
      (event->type() == QEvent::ThemeChange || event->type() == QEvent::ApplicationPaletteChange))
    read_platform();
  // The event is passed on, so reading the scheme does not consume it.
  return QObject::eventFilter(watched, event);
}

void ColourScheme::read_platform() {
  const Scheme now = platform_colour_scheme();
  if (now == scheme_) return;
  scheme_ = now;
  emit scheme_changed();
}

}  // namespace korvo::launcher
