// Framing decoded icons as tiles, the squircle mask and the accent colour.

#include <gtest/gtest.h>

#include <QImage>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "image_files.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/ui_common/icon.hpp"

namespace korvo::ui_common {
namespace {

using testing::encode;
using testing::pixel;

// Built on first use and then kept, because the cases below compare whole tiles with it pixel by
// pixel. The bytes lie row by row, one per pixel.
const std::vector<std::uint8_t>& tile_mask() {
  static const std::vector<std::uint8_t> mask = *squircle_mask(icon_size, icon_size);
  return mask;
}

// The alpha expected at a tile pixel that the source picture covers opaquely. Both x and y must be
// below icon_size, as the index is not checked.
std::uint8_t mask_at(std::uint32_t x, std::uint32_t y) { return tile_mask()[std::size_t{y} * icon_size + x]; }

// Alpha is ignored, so a white pixel that the mask has cut to nothing passes too; the cases check
// alpha separately.
bool is_white(QColor c) { return c.red() == 255 && c.green() == 255 && c.blue() == 255; }

// Each channel gets the tolerance on its own, and alpha is not compared.
void expect_colour(QColor got, int red, int green, int blue, int tolerance) {
  EXPECT_NEAR(got.red(), red, tolerance);
  EXPECT_NEAR(got.green(), green, tolerance);
  EXPECT_NEAR(got.blue(), blue, tolerance);
}

// One source picture with the formats it is encoded in and the check run on every icon loaded from
// them. JPEG has no alpha channel, so it is listed only for the fully opaque pictures.
struct FrameCase {
  std::string name;
  QImage picture;
  std::vector<const char*> formats;  // PNG first: the others are compared with it
  // Checks the icon; `tolerance` is the format's colour error.
  std::function<void(const RgbaBitmap&, int tolerance)> check;
};

// The pixel positions in these checks are worked out for a tile of 256 px, so they have to be
// recalculated if icon_size changes.
std::vector<FrameCase> frame_cases() {
  std::vector<FrameCase> cases;
  cases.push_back({"alpha 100 everywhere: shaped, 192 px on white",
                   testing::picture(256, 256, [](int, int) { return QColor(0, 0, 255, 100); }),
                   {"png", "webp"},
                   [](const RgbaBitmap& icon, int) {
                     // 0 * 100/255 + 255 * 155/255 on the red and green channels.
                     EXPECT_EQ(pixel(icon, 128, 128), QColor(155, 155, 255, 255));
                     // A 192 px picture centred in 256 leaves (256 - 192) / 2 = 32 px on each
                     // side. It covers 32..223, so 31 and 224 are the first pixels that show plain
                     // white.
                     EXPECT_EQ(pixel(icon, 32, 128), QColor(155, 155, 255, 255));
                     EXPECT_EQ(pixel(icon, 223, 128), QColor(155, 155, 255, 255));
                     EXPECT_TRUE(is_white(pixel(icon, 31, 128)));
                     EXPECT_TRUE(is_white(pixel(icon, 224, 128)));
                     EXPECT_TRUE(is_white(pixel(icon, 128, 31)));
                     // The white around the picture is opaque here, above the picture's top edge
                     // at 32, while the corner lies outside the squircle.
                     EXPECT_EQ(pixel(icon, 128, 20).alpha(), 255);
                     EXPECT_EQ(pixel(icon, 0, 0).alpha(), 0);
                   }});
  // A ramp of half a step per pixel: output pixel o samples source 2o + 0.5, where a crop of
  // 0.93 would sample 18 + 1.86o + 0.43.
  cases.push_back({"512 x 512 opaque: resampled whole, not cropped",
                   testing::picture(512, 512, [](int x, int y) { return QColor(x / 2, 80, y / 2); }),
                   {"png", "jpeg", "webp"},
                   [](const RgbaBitmap& icon, int tolerance) {
                     // Pixel 3 samples source 6.5, and 6.5 / 2 = 3.25. With the crop it would
                     // sample 24.01 and read about 12, which is beyond even the JPEG tolerance of
                     // 1 + 4. The extra 1 allows for x / 2 being cut to an integer.
                     EXPECT_NEAR(pixel(icon, 3, 128).red(), 3.25, 1 + tolerance);
                     EXPECT_NEAR(pixel(icon, 252, 128).red(), 252.25, 1 + tolerance);
                     EXPECT_NEAR(pixel(icon, 128, 3).blue(), 3.25, 1 + tolerance);
                     EXPECT_NEAR(pixel(icon, 128, 252).blue(), 252.25, 1 + tolerance);
                     // The source is opaque up to its corners, so a zero alpha here can only come
                     // from the mask.
                     EXPECT_EQ(pixel(icon, 0, 0).alpha(), 0);
                     EXPECT_EQ(pixel(icon, 255, 255).alpha(), 0);
                     EXPECT_EQ(pixel(icon, 128, 128).alpha(), 255);
                   }});
  cases.push_back({"256 x 256 opaque: not resampled, only the alpha cut",
                   testing::picture(256, 256, [](int x, int y) { return QColor(x, y, 128); }),
                   {"png", "jpeg", "webp"},
                   [](const RgbaBitmap& icon, int tolerance) {
                     // The largest colour error is gathered over the whole tile and checked once,
                     // so a bad decode reports one failure and not one per pixel.
                     int worst = 0;
                     for (std::uint32_t y = 0; y < icon_size; ++y) {
                       for (std::uint32_t x = 0; x < icon_size; ++x) {
                         const QColor c = pixel(icon, x, y);
                         // Pixels with alpha 0 are compared as well: the mask may change only the
                         // alpha, and the colour beneath it has to stay as it was, not
                         // premultiplied.
                         worst = std::max({worst, std::abs(c.red() - static_cast<int>(x)),
                                           std::abs(c.green() - static_cast<int>(y)), std::abs(c.blue() - 128)});
                         // A failed ASSERT leaves only this lambda, so the test goes on to the
                         // next comparison and format.
                         ASSERT_EQ(c.alpha(), mask_at(x, y)) << x << "," << y;
                       }
                     }
                     EXPECT_LE(worst, tolerance);
                   }});
  // The opaque square spans 20..279 (260 px): the crop is round(0.93 x 260) = 242 px from 29.
  // On a ramp of 0.85 per pixel, output pixel 10 lies at source 38.43 and pixel 245 at 260.57.
  cases.push_back({"300 x 300 with a dense square: cropped 29..270",
                   testing::picture(300, 300,
                                    [](int x, int y) {
                                      // Leaves a transparent margin of 20 px on every side, so the
                                      // tile must be taken from the content and not from the full
                                      // 300 px.
                                      if (x < 20 || y < 20 || x > 279 || y > 279) return QColor(0, 0, 0, 0);
                                      return QColor(static_cast<int>(std::lround(x * 0.85)), 100,
                                                    static_cast<int>(std::lround(y * 0.85)));
                                    }),
                   {"png", "webp"},
                   [](const RgbaBitmap& icon, int) {
                     // Source 38.43 x 0.85 is about 32.66, and 260.57 x 0.85 about 221.5. If the
                     // 260 px square were scaled without the crop, pixel 10 would lie at source
                     // 30.16 and read about 25.6, well outside the tolerance of 1.5.
                     EXPECT_NEAR(pixel(icon, 10, 128).red(), 32.66, 1.5);
                     EXPECT_NEAR(pixel(icon, 245, 128).red(), 221.5, 1.5);
                     EXPECT_NEAR(pixel(icon, 128, 10).blue(), 32.66, 1.5);
                     EXPECT_NEAR(pixel(icon, 128, 245).blue(), 221.5, 1.5);
                     // Green is constant over the square, so resampling must return it exactly;
                     // transparent black mixed in from the margin would lower it.
                     EXPECT_EQ(pixel(icon, 10, 128).green(), 100);
                     EXPECT_EQ(pixel(icon, 128, 128).alpha(), 255);
                   }});
  // Every other column opaque: half the box is covered, so the logo is shaped, at 192 x 96.
  cases.push_back({"384 x 192 sparse logo: centred at x 32..223, y 80..175",
                   testing::picture(384, 192, [](int x, int) { return x % 2 ? QColor(0, 0, 0, 0) : QColor(255, 0, 0); }),
                   {"png", "webp"},
                   [](const RgbaBitmap& icon, int) {
                     // The four points are the outermost pixels of the logo on each side. Height
                     // 96 leaves (256 - 96) / 2 = 80 px above and below, hence 80..175.
                     for (const auto& [x, y] : std::vector<std::pair<int, int>>{{32, 128}, {223, 128}, {128, 80}, {128, 175}}) {
                       const QColor c = pixel(icon, x, y);
                       // Red and white both have full red, so it stays 255 however they blend.
                       // Averaging in the black stored under the transparent columns would pull it
                       // down.
                       EXPECT_EQ(c.red(), 255) << x << "," << y;
                       // Halving the width merges a red and a clear column, so green ends near 127
                       // over white. The bound of 200 only asks that red clearly reached the edge,
                       // whatever the filter's exact weights.
                       EXPECT_LT(c.green(), 200) << x << "," << y;
                     }
                     // One pixel further out on each side nothing of the logo may show, which pins
                     // both its size and its centring.
                     for (const auto& [x, y] : std::vector<std::pair<int, int>>{{31, 128}, {224, 128}, {128, 79}, {128, 176}})
                       EXPECT_TRUE(is_white(pixel(icon, x, y))) << x << "," << y;
                   }});
  // Rows 100..109 are transparent left of a red pixel at x 30; columns 100..109 above a green
  // one at y 30. The rest is blue: dense, square and 256 px, so used as it is.
  cases.push_back({"edge extension: margins take the first opaque colour",
                   testing::picture(256, 256,
                                    [](int x, int y) {
                                      if (y >= 100 && y < 110 && x <= 30) return x < 30 ? QColor(0, 0, 0, 0) : QColor(255, 0, 0);
                                      if (x >= 100 && x < 110 && y <= 30) return y < 30 ? QColor(0, 0, 0, 0) : QColor(0, 255, 0);
                                      return QColor(0, 0, 255);
                                    }),
                   {"png", "webp"},
                   [](const RgbaBitmap& icon, int) {
                     // The gap at x 0..29 is filled with the red of x 30, not with the blue beyond
                     // it. This close to the edge the mask may cut the pixel, so the expected
                     // alpha is read from it.
                     EXPECT_EQ(pixel(icon, 10, 105), QColor(255, 0, 0, mask_at(10, 105)));
                     EXPECT_EQ(pixel(icon, 29, 100), QColor(255, 0, 0, 255));
                     EXPECT_EQ(pixel(icon, 105, 10), QColor(0, 255, 0, mask_at(105, 10)));
                     // Past the first opaque pixel the row keeps its own blue: the extension stops
                     // there.
                     EXPECT_EQ(pixel(icon, 40, 105), QColor(0, 0, 255, 255));
                   }});
  cases.push_back({"1 x 1 opaque: a squircle of its colour",
                   testing::picture(1, 1, [](int, int) { return QColor(200, 40, 60); }),
                   {"png", "jpeg", "webp"},
                   [](const RgbaBitmap& icon, int tolerance) {
                     // Steps of 5 sample the tile sparsely. The colour is expected in the cut
                     // corners too, where the alpha is 0.
                     for (std::uint32_t y = 0; y < icon_size; y += 5) {
                       for (std::uint32_t x = 0; x < icon_size; x += 5) {
                         expect_colour(pixel(icon, x, y), 200, 40, 60, tolerance);
                         ASSERT_EQ(pixel(icon, x, y).alpha(), mask_at(x, y));
                       }
                     }
                   }});
  return cases;
}

// Each picture is written, loaded through load_icon and checked once per format; the traces name
// the case and format when something fails.
TEST(IconFrame, EdgeCasesInEveryFormat) {
  korvo::testing::TempDir dir;
  for (const FrameCase& c : frame_cases()) {
    SCOPED_TRACE(c.name);
    // Starts empty for every case, so the first format listed becomes the reference and the later
    // ones are compared with it over the whole tile.
    std::optional<RgbaBitmap> reference;
    for (const char* format : c.formats) {
      SCOPED_TRACE(format);
      // Only JPEG loses colour here and gets a tolerance of 4. PNG is lossless, and so is WebP at
      // the quality of 100 that encode sets.
      const bool jpeg = std::string_view(format) == "jpeg";
      const std::string path = dir / (std::string("icon.") + format);
      testing::write_file_bytes(path, encode(c.picture, format));
      const auto icon = load_icon(path);
      // These must hold before the check runs, since pixel indexes the bitmap without testing
      // bounds. A failure ends the whole test, with the cases still to come.
      ASSERT_TRUE(icon);
      ASSERT_EQ(icon->width, icon_size);
      ASSERT_EQ(icon->height, icon_size);
      c.check(*icon, jpeg ? 4 : 0);
      if (!reference) reference = icon;
      else EXPECT_LE(testing::max_difference(*icon, *reference), jpeg ? 4 : 0);
    }
  }
}

TEST(IconFrame, NoVisiblePixelGivesNoIcon) {
  // Every byte is 15, alpha included, which is one below the lowest alpha that counts as visible.
  // A picture without any pixels gives no icon either.
  EXPECT_FALSE(frame_icon({8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 15)}));
  EXPECT_FALSE(frame_icon({0, 8, {}}));
  // Alpha 16 is visible, though too faint for the content box: shaped.
  const auto faint = frame_icon({8, 8, std::vector<std::uint8_t>(8 * 8 * 4, 16)});
  ASSERT_TRUE(faint);
  EXPECT_EQ(pixel(*faint, 128, 128).alpha(), 255);
}

// The distance from (px, py) to the outline stretched to width x height, sampled finely.
double outline_distance(double px, double py, double width, double height) {
  // A cubic Bezier curve: it runs from point 0 to point 3, with points 1 and 2 pulling it towards
  // the corner.
  struct Segment {
    double x0, y0, x1, y1, x2, y2, x3, y3;
  };
  // The outline in a box of 100 x 100 with y pointing down. It goes from the top middle by way of
  // left, bottom and right back to the top, each curve starting where the previous one ends.
  constexpr Segment segments[] = {{50, 0, 9, 0, 0, 9, 0, 50},
                                  {0, 50, 0, 91, 9, 100, 50, 100},
                                  {50, 100, 91, 100, 100, 91, 100, 50},
                                  {100, 50, 100, 9, 91, 0, 50, 0}};
  double best = 1e9;
  for (const Segment& s : segments) {
    // Both ends are included, giving 601 samples per curve. At t = 0.5 the first curve gives x = y
    // = 50/8 + 3 x 9/8 = 9.625, the point nearest its corner.
    for (int i = 0; i <= 600; ++i) {
      const double t = i / 600.0, u = 1 - t;
      const double x = u * u * u * s.x0 + 3 * u * u * t * s.x1 + 3 * u * t * t * s.x2 + t * t * t * s.x3;
      const double y = u * u * u * s.y0 + 3 * u * u * t * s.y1 + 3 * u * t * t * s.y2 + t * t * t * s.y3;
      // The point is stretched before measuring, so the distance is in mask pixels even when width
      // and height differ.
      best = std::min(best, std::hypot(x * width / 100 - px, y * height / 100 - py));
    }
  }
  return best;
}

TEST(SquircleMask, CoversTheOutlineStretchedToItsSize) {
  // A square, a flat box and one with odd sides, where the middle column and row mirror onto
  // themselves.
  for (const auto& [width, height] : std::vector<std::pair<std::uint32_t, std::uint32_t>>{{256, 256}, {200, 100}, {33, 57}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    const auto mask = squircle_mask(width, height);
    ASSERT_TRUE(mask);
    ASSERT_EQ(mask->size(), std::size_t{width} * height);
    const auto at = [&](std::uint32_t x, std::uint32_t y) { return (*mask)[std::size_t{y} * width + x]; };
    EXPECT_EQ(at(0, 0), 0);
    EXPECT_EQ(at(width - 1, 0), 0);
    EXPECT_EQ(at(0, height - 1), 0);
    EXPECT_EQ(at(width - 1, height - 1), 0);
    EXPECT_EQ(at(width / 2, height / 2), 255);
    // The edge midpoints lie on the outline: covered there, but the box's corners are not.
    EXPECT_GE(at(width / 2, 0), 128);
    EXPECT_GE(at(0, height / 2), 128);
    for (std::uint32_t y = 0; y < height; ++y) {
      for (std::uint32_t x = 0; x < width; ++x) {
        const std::uint8_t m = at(x, y);
        // The outline is symmetric on both axes, and so must every byte be, without any rounding
        // difference between the sides.
        EXPECT_EQ(m, at(width - 1 - x, y)) << x << "," << y;
        EXPECT_EQ(m, at(x, height - 1 - y)) << x << "," << y;
        if (m != 0 && m != 255) {
          // Partial cover is allowed only where the outline passes. A pixel it crosses has its
          // centre, hence the 0.5, at most 0.71 px away, so 1.0 leaves some room.
          EXPECT_LT(outline_distance(x + 0.5, y + 0.5, width, height), 1.0) << x << "," << y << " = " << int{m};
        }
      }
    }
  }
  EXPECT_FALSE(squircle_mask(0, 10));
  EXPECT_FALSE(squircle_mask(10, 0));
  // This asks for 2^40 pixels, a product that is 0 in 32 bits. It has to be refused, not turned
  // into an empty or far too small mask.
  EXPECT_FALSE(squircle_mask(1U << 20, 1U << 20));
}

TEST(AccentColour, MeanOfTheOpaqueColouredPixels) {
  // The expected colour is packed with red in the lowest byte, then green, then blue.
  struct Case {
    const char* name;
    std::vector<std::uint8_t> rgba;
    PackedRgb expected;
  };
  const auto pixels = [](std::initializer_list<std::array<std::uint8_t, 4>> list) {
    std::vector<std::uint8_t> out;
    for (const auto& p : list) out.insert(out.end(), p.begin(), p.end());
    return out;
  };
  // A pixel counts from alpha 128 and from a spread of 24 between its largest and smallest
  // channel; when none counts, the default is returned. Counted pixels weigh the same whatever
  // their alpha: two reds and two blues give 510 / 4 = 127.5, cut to 127, though their alphas
  // differ.
  const std::vector<Case> cases{
      {"grey and black and white", pixels({{128, 128, 128, 255}, {0, 0, 0, 255}, {255, 255, 255, 255}, {100, 110, 123, 255}}),
       default_accent_colour},
      {"coloured under alpha 128", pixels({{255, 0, 0, 127}, {0, 255, 0, 0}}), default_accent_colour},
      {"equal red and blue", pixels({{255, 0, 0, 255}, {0, 0, 255, 255}, {255, 0, 0, 128}, {0, 0, 255, 200}}),
       127u | 0u << 8 | 127u << 16},
      {"spread of 24 counts, 23 not", pixels({{100, 124, 110, 255}, {10, 33, 20, 255}}), 100u | 124u << 8 | 110u << 16},
      {"empty", {}, default_accent_colour},
      {"a partial pixel is left out", {255, 0, 0, 255, 0, 255, 0}, 255u},
  };
  for (const Case& c : cases) EXPECT_EQ(icon_accent_colour(c.rgba), c.expected) << c.name;
  EXPECT_EQ(default_accent_colour, 62u | 166u << 8 | 255u << 16);
}

TEST(AccentColour, OfAFileDecodedWhole) {
  korvo::testing::TempDir dir;
  // Larger than the icon bound: the accent counts every pixel, so the one magenta column of
  // 2000 still shows.
  const QImage picture = testing::picture(2000, 2, [](int x, int) { return x == 0 ? QColor(255, 0, 255) : QColor(200, 200, 200); });
  testing::write_file_bytes(dir / "a.webp", encode(picture, "webp"));
  EXPECT_EQ(icon_file_accent_colour(dir / "a.webp"), 255u | 0u << 8 | 255u << 16);
  // The same picture as PNG data under a .jpg name gives the default, just like no path and a
  // missing file.
  testing::write_file_bytes(dir / "named.jpg", encode(picture, "png"));
  EXPECT_EQ(icon_file_accent_colour(dir / "named.jpg"), default_accent_colour);
  EXPECT_EQ(icon_file_accent_colour(std::nullopt), default_accent_colour);
  EXPECT_EQ(icon_file_accent_colour(dir / "missing.png"), default_accent_colour);
}

// One decode serves both: the tile as load_icon gives it, and the accent of the same image, which
// for one over the bound is the image reduced to it.
TEST(AccentColour, TheIconWithItsAccentComeFromOneDecode) {
  korvo::testing::TempDir dir;
  // Magenta in column 0 and grey elsewhere: any reduction blends that column with its neighbour,
  // which makes the accent depend on the size it is counted at.
  const auto one_column = [](int width) {
    return testing::picture(width, 2, [](int x, int) { return x == 0 ? QColor(255, 0, 255) : QColor(200, 200, 200); });
  };
  testing::write_file_bytes(dir / "small.png", encode(testing::picture(48, 48, [](int x, int) { return QColor(x * 5, 90, 40); }), "png"));
  testing::write_file_bytes(dir / "bound.png", encode(one_column(1024), "png"));  // fits, at the bound itself
  testing::write_file_bytes(dir / "large.png", encode(one_column(2000), "png"));  // reduced for the tile
  // Has no visible pixel, so it covers a file that decodes but yields no tile.
  testing::write_file_bytes(dir / "clear.png", encode(testing::picture(8, 8, [](int, int) { return QColor(0, 0, 0, 0); }), "png"));
  testing::write_file_bytes(dir / "huge.png", testing::png_header_only(60000, 60000));
  for (const std::optional<std::string>& path :
       {std::optional(dir / "small.png"), std::optional(dir / "bound.png"), std::optional(dir / "large.png"),
        std::optional(dir / "clear.png"), std::optional(dir / "huge.png"), std::optional(dir / "missing.png"),
        std::optional<std::string>()}) {
    // The view points into the string held by the loop's list, which lives until the loop ends.
    const std::optional<std::string_view> view = path ? std::optional<std::string_view>(*path) : std::nullopt;
    // The expected accent is put together from a separate decode at the icon bound, then compared
    // along with load_icon's tile.
    const auto bounded = view ? decode_image_file(*view, DecodeSize::IconBound) : std::nullopt;
    const PackedRgb accent = bounded ? icon_accent_colour(bounded->pixels) : default_accent_colour;
    EXPECT_EQ(load_icon_with_accent(view), (IconWithAccent{load_icon(view), accent})) << path.value_or("no path");
  }
  // The comparison above would also hold if both sides fell back to the default, so one accent is
  // pinned to its actual value.
  EXPECT_EQ(load_icon_with_accent(dir / "bound.png").accent, 255u | 0u << 8 | 255u << 16);
}

}  // namespace
}  // namespace korvo::ui_common
