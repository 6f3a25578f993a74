#pragma once

// The three image globals of the UI, filled once by the start-up code and read by the app icons
// and the page area's glow. Each is a QML singleton of Korvo.Launcher owned by the root window;
// QML reads an image as its provider URL (empty until it is set).

#include <QColor>
#include <QObject>
#include <QQmlEngine>
#include <QString>

#include "ui_image.hpp"

class QJSEngine;

namespace korvo::launcher {

// N(name): one image property; its setter takes the image, QML reads the URL.
#define KORVO_IMAGE_PROPERTY(name)                                       \
 public:                                                                 \
  QString name() const { return name##_.url(); }                         \
  const UiImage& name##_image() const { return name##_; }                \
  void set_##name(UiImage value) {                                       \
    if (name##_ == value) return;                                        \
    name##_ = std::move(value);                                          \
    emit name##_changed();                                               \
  }                                                                      \
                                                                         \
 private:                                                                \
  UiImage name##_;

// The factories hand QML the root window's own globals; an engine without a root window (a
// component's test) gets empty ones of its own.

class GlowImage : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString image READ image NOTIFY image_changed)
  KORVO_IMAGE_PROPERTY(image)

 public:
  // Not default-constructible, so QML takes the root's own through create().
  explicit GlowImage(QObject* root) : QObject(root) {}
  static GlowImage* create(QQmlEngine* engine, QJSEngine*);
  // The glow in one colour (its URL; empty while there is no glow): GlowImage.tinted(accent).
  Q_INVOKABLE QString tinted(const QColor& colour) const { return image_.tinted_url(colour); }

 signals:
  void image_changed();
};

class IconShadow : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString image READ image NOTIFY image_changed)
  Q_PROPERTY(float scale READ scale WRITE set_scale NOTIFY scale_changed)
  KORVO_IMAGE_PROPERTY(image)

 public:
  // Not default-constructible, so QML takes the root's own through create().
  explicit IconShadow(QObject* root) : QObject(root) {}
  static IconShadow* create(QQmlEngine* engine, QJSEngine*);
  float scale() const { return scale_; }
  void set_scale(float value) {
    if (scale_ == value) return;
    scale_ = value;
    emit scale_changed();
  }

 signals:
  void image_changed();
  void scale_changed();

 private:
  float scale_ = 1.5f;
};

class IconMaterialImages : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON
  Q_PROPERTY(QString material_a READ material_a NOTIFY material_a_changed)
  Q_PROPERTY(QString material_b READ material_b NOTIFY material_b_changed)
  Q_PROPERTY(QString material_c READ material_c NOTIFY material_c_changed)
  KORVO_IMAGE_PROPERTY(material_a)
  KORVO_IMAGE_PROPERTY(material_b)
  KORVO_IMAGE_PROPERTY(material_c)

 public:
  // Not default-constructible, so QML takes the root's own through create().
  explicit IconMaterialImages(QObject* root) : QObject(root) {}
  static IconMaterialImages* create(QQmlEngine* engine, QJSEngine*);
  // The tile's squircle filled with one colour, as an image URL: drawn as a path shape it would
  // need a multisampled layer of its own on the GPU renderers, about half a megabyte a tile;
  // as an image, the tiles of one colour share one texture. IconMaterialImages.squircle(colour).
  Q_INVOKABLE QString squircle(const QColor& colour) const;

 signals:
  void material_a_changed();
  void material_b_changed();
  void material_c_changed();
};

#undef KORVO_IMAGE_PROPERTY

}  // namespace korvo::launcher
