// The images every app tile shares, as the start-up renders them, and the glow in one colour.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include "image_globals.hpp"
#include "test_app.hpp"
#include "tile_images.hpp"
#include "ui_image.hpp"

namespace korvo::launcher {
namespace {

QColor at(const UiImage& image, int x, int y) { return image.image().pixelColor(x, y); }

// The images are checked at telling pixels rather than against stored pictures: the centre, the
// corners and the edges of a 256 pixel square, where 255 is the last row.
TEST(TileImages, TheStartUpImagesByRole) {
  const ImageGlobals images = render_image_globals();
  for (const UiImage* image : {&images.glow, &images.shadow, &images.material_a, &images.material_b, &images.material_c})
    EXPECT_EQ(image->image().size(), QSize(256, 256));
  EXPECT_EQ(images.shadow_scale, 1.6f);
  EXPECT_EQ(at(images.glow, 128, 128), QColor(255, 255, 255, 255));
  EXPECT_EQ(at(images.glow, 0, 0).alpha(), 0);
  EXPECT_EQ(at(images.shadow, 128, 128), QColor(0, 0, 0, 255));
  EXPECT_EQ(at(images.shadow, 10, 128).alpha(), 0);
  // The sheen (gloss): dark at the bottom; the neutral tile's sheen (highlight): only the top
  // rows; the shade: darkest towards the bottom right.
  EXPECT_EQ(at(images.material_a, 128, 255), QColor(0, 0, 0, 96));
  EXPECT_EQ(at(images.material_c, 128, 255).alpha(), 0);
  EXPECT_EQ(at(images.material_c, 128, 1), QColor(255, 255, 255, 24));
  // Only the direction of the shade is fixed here, by comparing two points on the diagonal, not
  // its exact strength.
  EXPECT_LT(at(images.material_b, 64, 64).alpha(), at(images.material_b, 192, 192).alpha());
  for (const UiImage* image : {&images.material_a, &images.material_b, &images.material_c})
    EXPECT_EQ(at(*image, 0, 0).alpha(), 0);
}

TEST(TileImages, TheGlowIsTintedPerColourByTheProvider) {
  ensure_offscreen_app();
  GlowImage glow(nullptr);
  // Until an image is set there is nothing to tint, and the URL is empty.
  EXPECT_EQ(glow.tinted(QColor(0x3e, 0xa6, 0xff)), "");
  glow.set_image(render_image_globals().glow);
  const QString url = glow.tinted(QColor(0x3e, 0xa6, 0xff));
  EXPECT_EQ(url, glow.image() + "/tinted/3ea6ff");
  EXPECT_NE(glow.tinted(QColor(0, 255, 0)), url);

  UiImageProvider provider;
  const QString prefix = QStringLiteral("image://korvo/");
  QSize size;
  const QImage tinted = provider.requestImage(url.mid(prefix.size()), &size, {});
  ASSERT_EQ(size, QSize(256, 256));
  const QImage white = glow.image_image().image();
  // Tinting must replace the colour and leave the glow's alpha as it was, at the opaque centre as
  // well as further out.
  for (const auto& [x, y] : {std::pair{128, 128}, std::pair{60, 128}, std::pair{20, 20}}) {
    const QColor c = tinted.pixelColor(x, y);
    EXPECT_EQ(c.alpha(), white.pixelColor(x, y).alpha()) << x << "," << y;
    // A fully transparent pixel need not keep a colour, so only its alpha is compared.
    if (c.alpha() > 0) {
      EXPECT_EQ(c.rgb() & 0xffffff, 0x3ea6ffu) << x << "," << y;
    }
  }
  // A tint is exactly six hex digits: none, five, eight or non-hex ones yield a null image.
  for (const char* bad : {"/tinted/", "/tinted/3ea6f", "/tinted/3ea6ffff", "/tinted/zzzzzz"})
    EXPECT_TRUE(provider.requestImage(glow.image().mid(prefix.size()) + bad, &size, {}).isNull()) << bad;
}

}  // namespace
}  // namespace korvo::launcher
