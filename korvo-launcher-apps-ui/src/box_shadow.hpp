#pragma once

#include <QObject>
#include <QQmlEngine>
#include <QString>

#include "ui_image.hpp"

namespace korvo::launcher {

// The drop shadow of a box as QML draws it (BoxShadow.qml): a black nine-slice sprite of the
// blur, served by the image provider, with the reach its slices spill past the box. Each blur's
// sprite is rendered once and its image shared.
class BoxShadowImage : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(int blur READ blur WRITE set_blur NOTIFY changed)
  Q_PROPERTY(QString source READ source NOTIFY changed)
  Q_PROPERTY(int reach READ reach NOTIFY changed)

 public:
  int blur() const { return blur_; }
  void set_blur(int blur);
  QString source() const { return image_.url(); }
  int reach() const { return reach_; }

 signals:
  void changed();

 private:
  int blur_ = -1;
  int reach_ = 0;
  UiImage image_;
};

}  // namespace korvo::launcher
