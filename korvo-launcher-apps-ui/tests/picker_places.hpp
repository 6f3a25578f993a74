#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdlib>
#include <optional>

namespace korvo::launcher::testing {

// The open file picker on a screenshot, found by its list: a box of the list's sunken colour
// across the window's middle, wider than anything else the launcher draws there (the grid's
// focus glow never lays a flat run of it). Its parts stand where the picker lays them around the
// list: the path field 14 px above it, the filter 14 px below, rows of 40 px from 6 px down and 13 px in.
struct PickerPlaces {
  QRect list;  // inside the list's 1 px border

  static constexpr QColor sunken{0x16, 0x18, 0x1e};

  static bool sunken_at(const QImage& shot, QPoint p) {
    if (!shot.rect().contains(p)) return false;
    const QColor c = shot.pixelColor(p);
    return std::abs(c.red() - sunken.red()) <= 2 && std::abs(c.green() - sunken.green()) <= 2 &&
           std::abs(c.blue() - sunken.blue()) <= 2;
  }
  // The picker in a window `width` wide at the screen's left edge; none while it is not open.
  static std::optional<PickerPlaces> find(const QImage& shot, int width) {
    const QPoint centre(width / 2, 300);
    if (!sunken_at(shot, centre)) return std::nullopt;
    int left = centre.x(), right = centre.x(), top = centre.y(), bottom = centre.y();
    while (sunken_at(shot, {left - 1, centre.y()})) --left;
    while (sunken_at(shot, {right + 1, centre.y()})) ++right;
    if (right - left < 400) return std::nullopt;
    // Between the rounded corners and the rows, 13 px in.
    while (sunken_at(shot, {left + 12, top - 1})) --top;
    while (sunken_at(shot, {left + 12, bottom + 1})) ++bottom;
    return PickerPlaces{QRect(QPoint(left, top), QPoint(right, bottom))};
  }

  // Row `i`'s fill at its right end, past its name.
  QPoint row_fill(int i) const { return {list.right() - 20, list.top() + 25 + 40 * i}; }
  // A point in row `i`'s name.
  QPoint row_name(int i) const { return {list.left() + 60, list.top() + 25 + 40 * i}; }
  // The path field's fill at its right end, past the path.
  QPoint path_fill() const { return {list.right() - 20, list.top() - 37}; }
  // The filter's box: its left end and vertical centre, one row under the list.
  QRect filter_row() const { return {list.left() - 1, list.bottom() + 17, list.width() + 2, 44}; }
  QPoint filter_fill() const { return {list.left() + 5, list.bottom() + 39}; }
  // The Open button, the last in the filter's row.
  QPoint open_button() const { return {list.right() - 54, list.bottom() + 39}; }

  // Whether the list shows `rows` rows (a name's light glyphs in each, none after), row `current`
  // the current one (the accent's deep blue; the others the list's own colour).
  bool lists(const QImage& shot, int rows, int current) const {
    for (int row = 0; row <= rows; ++row) {
      const QColor fill = shot.pixelColor(row_fill(row));
      if ((row == current) != (fill.blue() > fill.red() + 40)) return false;
      bool named = false;
      for (int x = -16; x < 104 && !named; ++x) named = qGray(shot.pixel(row_name(row) + QPoint(x, 0))) > 150;
      if (named != (row < rows)) return false;
    }
    return true;
  }
};

// Dark enough for light text on it: the launcher's surfaces, not a light theme's.
inline bool dark(QColor c) { return qGray(c.rgb()) < 100; }

}  // namespace korvo::launcher::testing
