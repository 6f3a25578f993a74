#pragma once

#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstdint>

namespace korvo::launcher::testing {

// Where the logs panel puts things in a window `width` wide (read off the screen): the panel at
// the window's right end, its close and copy buttons 34 px squares 12 px down, the close button
// 12 px in from the right edge (in a window under 270 px, whose page area right of the rail's
// least leaves the panel less, as far in as the panel's 1 px rule, its 6 px grip and its body's
// 1 px edge allow), the copy button 8 px left of it; its list area right of the 6 px grip and
// under the divider at 83, in the deep surface colour.
struct LogsPanelPlaces {
  int width = 0;
  static constexpr int rail_least = 216;
  QRect close_button() const { return {std::max(width - 12 - 34, rail_least + 1 + 6 + 1), 12, 34, 34}; }
  QRect copy_button() const { return {width - 12 - 34 - 8 - 34, 12, 34, 34}; }
  // Rows [top, bottom) across the list area of a panel `panel` px wide.
  QRect list_band(int top, int bottom, int panel = 480) const { return {width - panel + 6, top, panel - 6, bottom - top}; }
  static constexpr std::uint32_t list_fill = 0x0D0E12;
};

// Whether a button's glyph is drawn in the square: its grey strokes, where the panel's fill and
// a hovered button's are dark.
inline bool glyph_drawn(const QImage& shot, const QRect& square) {
  int ink = 0;
  for (int y = square.top(); y <= square.bottom(); ++y)
    for (int x = square.left(); x <= square.right(); ++x) {
      const QRgb rgb = shot.pixel(x, y);
      ink += std::min({qRed(rgb), qGreen(rgb), qBlue(rgb)}) > 0x50 ? 1 : 0;
    }
  return ink > 10;
}

// Whether every pixel of the rectangle is the colour: nothing of a page, no stale pixel, over it.
inline bool only(const QImage& shot, const QRect& area, std::uint32_t rgb) {
  if (shot.isNull() || !shot.rect().contains(area)) return false;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if ((shot.pixel(x, y) & 0xFFFFFF) != rgb) return false;
  return true;
}

}  // namespace korvo::launcher::testing
