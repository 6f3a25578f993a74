#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "product_logo.hpp"

namespace korvo::launcher {
namespace {

QColor at(const QImage& image, double x, double y) {
  return image.pixelColor(static_cast<int>(x * image.width() / 512), static_cast<int>(y * image.height() / 512));
}

// Document points: the corners lie outside the squircle (its diagonal passes 49.3 units in).
TEST(ProductLogo, BothDocumentsAreCutToTheSquircleAtEverySize) {
  for (const int pixels : {34, 64, 68, 128}) {
    for (const bool compact : {false, true}) {
      const QImage image = render_product_logo(pixels, compact);
      ASSERT_EQ(image.size(), QSize(pixels, pixels));
      const int last = pixels - 1;
      for (const auto& [x, y] : {std::pair{0, 0}, {last, 0}, {0, last}, {last, last}, {1, 1}, {last - 1, last - 1}})
        EXPECT_EQ(image.pixelColor(x, y).alpha(), 0) << pixels << " " << compact << " at " << x << "," << y;
      // The centre is opaque; at the edge midpoints the outline only grazes the border pixels.
      EXPECT_EQ(at(image, 256, 256).alpha(), 255);
      EXPECT_GE(at(image, 256, 2).alpha(), 240) << pixels;
      EXPECT_GE(at(image, 2, 256).alpha(), 240) << pixels;
    }
  }
}

TEST(ProductLogo, BandsAndTheirShadows) {
  const QImage full = render_product_logo(512, false);
  const QImage compact = render_product_logo(512, true);
  // Left of every mark copy: the plain bands, top to bottom (later bands cover earlier ones).
  for (const auto& [y, rgb] : {std::pair{60.5, 0xff37c2fdu}, {170.5, 0xff15acfdu}, {250.5, 0xff0199f7u},
                               {340.5, 0xff0184eeu}, {460.5, 0xff006eddu}}) {
    EXPECT_EQ(at(compact, 60, y).rgba(), rgb) << y;
    EXPECT_EQ(at(full, 60, y).rgba(), rgb) << y;
  }
  // Band 1 just above band 2: the full document's shadow darkens it, fading upwards, and ends
  // 11 above the band; the compact document has none.
  EXPECT_EQ(at(compact, 60, 107.5).rgba(), 0xff37c2fdu);
  const QColor near = at(full, 60, 107.5), farther = at(full, 60, 100.5);
  EXPECT_LT(near.green(), farther.green());
  EXPECT_LT(farther.green(), 0xc2);
  EXPECT_EQ(at(full, 60, 96.5).rgba(), 0xff37c2fdu);
  // Below a band its shadow lies under the next band, which covers it.
  EXPECT_EQ(at(full, 60, 210.5).rgba(), 0xff0199f7u);
}

TEST(ProductLogo, TheMarkCopies) {
  const QImage full = render_product_logo(512, false);
  const QImage compact = render_product_logo(512, true);
  // The front copy's solid stem at (113..163, 137..417): the gradient's light top and bottom.
  EXPECT_EQ(at(full, 125, 200).alpha(), 255);
  EXPECT_GT(at(full, 125, 200).lightness(), 235);
  EXPECT_GT(at(full, 125, 160).blue(), 250);
  // The compact mark is larger: its stem reaches x 95, left of the full front copy.
  EXPECT_GT(at(compact, 100, 250).lightness(), 235);
  EXPECT_LT(at(full, 100, 250).lightness(), 200);
  // The back copy only tints the band it covers.
  const QColor back = at(full, 200, 118), band = at(compact, 200, 118);
  EXPECT_NE(back, band);
  EXPECT_GT(back.lightness(), band.lightness());
  EXPECT_NE(full, compact);
}

}  // namespace
}  // namespace korvo::launcher
