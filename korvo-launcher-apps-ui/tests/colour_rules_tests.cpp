#include <gtest/gtest.h>

#include <QColor>

#include <limits>

#include "colour_rules.hpp"

namespace korvo::launcher {
namespace {

TEST(ColourRules, AnAlphaReplacesTheOldOneTruncatedToItsByte) {
  const struct {
    double alpha;
    int byte;
  } cases[] = {{0.18, 45}, {1.0, 255}, {0.0, 0}, {1.5, 255}, {-0.2, 0}, {std::numeric_limits<double>::quiet_NaN(), 0}};
  for (const auto& c : cases) {
    const QColor result = colour_with_alpha(QColor(0x3e, 0xa6, 0xff, 0x80), c.alpha);
    EXPECT_EQ(result.alpha(), c.byte) << c.alpha;
    EXPECT_EQ(result.rgb() & 0xffffff, 0x3ea6ffu) << c.alpha;
  }
}

TEST(ColourRules, FractionsBecomeTruncatedBytes) {
  EXPECT_EQ(colour_from_fractions(0.0207757, 0.516106, 0.781813), QColor(5, 131, 199, 255));
  EXPECT_EQ(colour_from_fractions(1.2, -1, 0.5, 0.18), QColor(255, 0, 127, 45));
}

}  // namespace
}  // namespace korvo::launcher
