#pragma once

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QQmlParserStatus>
#include <QString>

#include "ui_image.hpp"

namespace korvo::launcher {

// The drop shadow (or glow) of a box as QML draws it (BoxShadow.qml): the box's shape with its
// corner radius, blurred, in the colour, served by the image provider with the reach it spills
// past the box. A box large enough gets the blur's nine-slice sprite (`slice` its borders), shared
// by every box of that blur and radius; a smaller one a sprite of its own size, drawn whole
// (`slice` 0). Each sprite is rendered once and tinted once per colour.
class BoxShadowImage : public QObject, public QQmlParserStatus {
  Q_OBJECT
  Q_INTERFACES(QQmlParserStatus)
  QML_ELEMENT
  Q_PROPERTY(int blur READ blur WRITE set_blur NOTIFY changed)
  Q_PROPERTY(qreal radius READ radius WRITE set_radius NOTIFY changed)
  Q_PROPERTY(QColor colour READ colour WRITE set_colour NOTIFY changed)
  Q_PROPERTY(qreal box_width READ box_width WRITE set_box_width NOTIFY changed)
  Q_PROPERTY(qreal box_height READ box_height WRITE set_box_height NOTIFY changed)
  Q_PROPERTY(QString source READ source NOTIFY changed)
  Q_PROPERTY(int reach READ reach NOTIFY changed)
  Q_PROPERTY(int slice READ slice NOTIFY changed)

 public:
  int blur() const { return blur_; }
  void set_blur(int blur);
  qreal radius() const { return radius_; }
  void set_radius(qreal radius);
  QColor colour() const { return colour_; }
  void set_colour(const QColor& colour);
  qreal box_width() const { return box_width_; }
  void set_box_width(qreal width);
  qreal box_height() const { return box_height_; }
  void set_box_height(qreal height);
  QString source() const { return source_; }
  int reach() const { return reach_; }
  int slice() const { return slice_; }

 signals:
  void changed();

 protected:
  void classBegin() override { building_ = true; }
  void componentComplete() override {
    building_ = false;
    update();
  }

 private:
  template <class T>
  void assign(T& field, const T& value) {
    if (field == value) return;
    field = value;
    update();
  }
  // Renders nothing while QML still sets the properties one by one.
  void update();

  bool building_ = false;
  int blur_ = 0;
  qreal radius_ = 0;
  QColor colour_ = Qt::black;
  qreal box_width_ = 0;
  qreal box_height_ = 0;
  QString source_;
  int reach_ = 0;
  int slice_ = 0;
  UiImage image_;
};

}  // namespace korvo::launcher
