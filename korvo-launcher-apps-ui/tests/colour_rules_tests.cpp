/*
 * Pins the colour helpers to exact channel bytes in four independent tests that share no state.
 * The expected numbers show that fractions are cut down to bytes, not rounded, and that
 * out-of-range input is clamped.
 */
#include <gtest/gtest.h>

#include <QColor>

#include <limits>

#include "colour_rules.hpp"

namespace korvo::launcher {
namespace {

TEST(ColourRules, AnAlphaReplacesTheOldOneTruncatedToItsByte) {
  const struct {
    double alpha;
    // 0.18 * 255 is 45.9, so 45 tells truncation from rounding. NaN has to end as 0.
    int byte;
  } cases[] = {{0.18, 45}, {1.0, 255}, {0.0, 0}, {1.5, 255}, {-0.2, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    // The old alpha 0x80 is neither opaque nor zero, so a result that kept it or multiplied by it
    // would show.
    const QColor result = colour_with_alpha(QColor(0x3e, 0xa6, 0xff, 0x80), c.alpha);
    EXPECT_EQ(result.alpha(), c.byte) << c.alpha;
    // rgb() carries the alpha in its top byte; the mask leaves the three channels.
    EXPECT_EQ(result.rgb() & 0xffffff, 0x3ea6ffu) << c.alpha;
  }
}

TEST(ColourRules, FractionsBecomeTruncatedBytes) {
  // 0.516106 * 255 is 131.6, which rounding would turn into 132.
  EXPECT_EQ(colour_from_fractions(0.0207757, 0.516106, 0.781813), QColor(5, 131, 199, 255));
  EXPECT_EQ(colour_from_fractions(1.2, -1, 0.5, 0.18), QColor(255, 0, 127, 45));
}

TEST(ColourRules, BrighteningAndDarkeningScaleTheHsvValue) {
  const struct {
    QColor colour;
    double f;
    QColor brightened, darkened;
  } cases[] = {
      // The accent is at full value already: brightening keeps it; 255 / 1.18 = 216.1.
      {QColor(0x3e, 0xa6, 0xff), 0.18, QColor(0x3e, 0xa6, 0xff), QColor(52, 140, 216)},
      // Brightening by 0.4 stops at full value, the hue kept: 166 / 200 of 255 is 211.6.
      {QColor(100, 166, 200, 128), 0.4, QColor(127, 211, 255, 128), QColor(71, 118, 142, 128)},
      {QColor(0x2e, 0x33, 0x3e), 0.12, QColor(51, 57, 69), QColor(41, 45, 55)},
      {QColor(0, 0, 0), 0.12, QColor(0, 0, 0), QColor(0, 0, 0)},
      {QColor(255, 255, 255), 0.18, QColor(255, 255, 255), QColor(216, 216, 216)},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(colour_brightened(c.colour, c.f), c.brightened) << c.colour.name().toStdString();
    EXPECT_EQ(colour_darkened(c.colour, c.f), c.darkened) << c.colour.name().toStdString();
  }
  // The value is the largest channel as a fraction: 0x2a is 42.
  EXPECT_DOUBLE_EQ(colour_value(QColor(0x1d, 0x21, 0x2a)), 42 / 255.0);
  EXPECT_DOUBLE_EQ(colour_value(QColor(0, 0, 0)), 0);
}

TEST(ColourRules, TheDesignsTextsPutTheAlphaLast) {
  // Qt's own reading of eight digits puts the alpha first, which would make 0x18 the alpha here.
  EXPECT_EQ(colour_from_rgba_text("#181B21F7"), QColor(0x18, 0x1b, 0x21, 0xf7));
  EXPECT_EQ(colour_from_rgba_text("#FFFFFF06"), QColor(255, 255, 255, 6));
  EXPECT_EQ(colour_from_rgba_text("#2a2e37"), QColor(0x2a, 0x2e, 0x37, 255));
  for (const char* wrong : {"", "181B21F7", "#181B21F", "#GG1B21", "#181B21F7A"})
    EXPECT_FALSE(colour_from_rgba_text(wrong).isValid()) << wrong;
}

}  // namespace
}  // namespace korvo::launcher
