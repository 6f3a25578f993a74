#pragma once

#include <QImage>
#include <QQuickPaintedItem>

class QPainter;

namespace korvo::launcher {

// The product logo, drawn from its 512-unit document into a `pixels` square: five blue bands
// cut to the squircle and the light mark in front. The full document casts a blurred shadow
// above bands 2 to 5 and shows the mark three times with an outline on the front copy; the
// compact one shows one larger mark, without shadows. Outside the squircle every pixel is
// transparent.
QImage render_product_logo(int pixels, bool compact);

// ProductLogo's picture: the logo rendered at the item's size times the window's pixel ratio,
// so it stays sharp, centred in the item as the largest square that fits.
class ProductLogoArt : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(bool compact READ compact WRITE set_compact NOTIFY compact_changed)

 public:
  explicit ProductLogoArt(QQuickItem* parent = nullptr);

  bool compact() const { return compact_; }
  void set_compact(bool value);
  void paint(QPainter* painter) override;

 signals:
  void compact_changed();

 protected:
  void itemChange(ItemChange change, const ItemChangeData& data) override;

 private:
  bool compact_ = false;
  QImage rendered_;
  bool rendered_compact_ = false;
};

}  // namespace korvo::launcher
