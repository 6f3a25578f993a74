#pragma once

#include <QPoint>
#include <QRect>

#include <algorithm>

namespace korvo::launcher::testing {

// Where the grid puts things in a window `width` wide (read off the screen): the 288 px rail,
// the columns of 148 px tiles 22 px apart that fit, centred in the page, the first row 96 px down.
// The icon is 104 px, 12 px into its tile.
struct GridPlaces {
  int width = 0;
  int columns = 1;
  int first_icon_x = 0;
  static GridPlaces of(int width, int tiles) {
    GridPlaces g{.width = width};
    g.columns = std::max(1, std::min((width - 288 - 64 + 22) / 170, std::max(tiles, 1)));
    g.first_icon_x = 288 + (width - 288 - (148 * g.columns + 22 * (g.columns - 1))) / 2 + 22;
    return g;
  }
  QPoint icon_centre(int index) const {
    return {first_icon_x + 170 * (index % columns) + 52, 84 + 12 + 12 + 210 * (index / columns) + 52};
  }
  // The label under tile `index`'s icon.
  QRect label_box(int index) const {
    const QPoint c = icon_centre(index);
    return {c.x() - 70, c.y() + 56, 140, 24};
  }
  // The status line under tile `index`.
  QRect status_box(int index) const {
    const QPoint c = icon_centre(index);
    return {c.x() - 70, c.y() + 52 + 30, 140, 22};
  }
  // A point of the page between the first two rows, where only the glow paints.
  QPoint glow_probe() const { return {288 + (width - 288) / 2, 291}; }
  QPoint install_button() const { return {width - 32 - 66, 24 + 22}; }
};

}  // namespace korvo::launcher::testing
