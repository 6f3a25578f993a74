#pragma once

// The device identity page and the logs panel beside the Settings page at the widths a user
// meets, driven by clicks and Escape and seen on the screen, on whichever display the driver
// stands for (X11, the tests' compositor).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>

#include "logs_panel_places.hpp"
#include "private_display.hpp"

namespace korvo::launcher::testing {

struct PanelsDriver {
  // The window as last drawn, from its top left corner.
  std::function<QImage()> screen;
  // A click at a window position, the pointer left there.
  std::function<bool(int x, int y)> click;
  // The pointer moved to a window position.
  std::function<bool(int x, int y)> move_pointer;
  std::function<bool()> escape;
  std::function<bool(int width, int height)> resize;
  // Where the driver keeps a screenshot it names in a failure.
  std::function<std::string(const QImage&)> keep;
};

// Whether two colours differ by a step of rounding at most: text drawn at another place of the
// window may take a channel one step off where a glyph's edge meets the next line's.
inline bool alike(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) <= 4 && std::abs(qGreen(a) - qGreen(b)) <= 4 && std::abs(qBlue(a) - qBlue(b)) <= 4;
}

// Where `needle` stands whole in `shot` with its top left corner inside `corners`, pixel for
// pixel (alike); the first such place in row order.
inline std::optional<QPoint> find_image(const QImage& shot, const QImage& needle, QRect corners) {
  if (shot.isNull() || needle.isNull()) return std::nullopt;
  const QImage hay = shot.convertToFormat(QImage::Format_RGB32);
  const QImage part = needle.convertToFormat(QImage::Format_RGB32);
  corners &= QRect(0, 0, hay.width() - part.width() + 1, hay.height() - part.height() + 1);
  for (int y = corners.top(); y <= corners.bottom(); ++y)
    for (int x = corners.left(); x <= corners.right(); ++x) {
      bool same = true;
      for (int row = 0; row < part.height() && same; ++row) {
        const auto* a = reinterpret_cast<const QRgb*>(hay.constScanLine(y + row)) + x;
        const auto* b = reinterpret_cast<const QRgb*>(part.constScanLine(row));
        for (int column = 0; column < part.width() && same; ++column) same = alike(a[column], b[column]);
      }
      if (same) return QPoint(x, y);
    }
  return std::nullopt;
}

// Opens the identity page from the Settings page's row at each width, alone and with the logs
// panel: each panel's top left corner (the identity page's title, the logs panel's) stands whole
// in the window right of the rail's least width, the logs panel's buttons are drawn and its list
// area is bare, Escape closes the identity page and the Settings row is in view again once the
// logs panel is closed too.
inline void side_panels_beside_the_settings_page(PanelsDriver& d) {
  constexpr int height = 600, rail_x = 125, settings_y = 257, report_problem_y = height - 98, rail_least = 216;
  constexpr int title_width = 180, title_height = 50;
  const QPoint away(100, 40);  // the rail's brand, which has no hover
  QImage shot;
  const auto until = [&](const std::function<bool()>& done) {
    return eventually([&] {
      shot = d.screen();
      return !shot.isNull() && done();
    });
  };
  // Captured once, where everything stands whole: the row's phone glyph inside its icon box
  // (where the box's first glyph pixel is), the two panels' top left corners (the logs panel's
  // right of its grip).
  QImage row_icon, identity_title, logs_title;
  const auto row_found = [&] { return find_image(shot, row_icon, QRect(rail_least, 120, shot.width(), 300)); };
  const auto identity_found = [&] { return find_image(shot, identity_title, QRect(0, 0, shot.width(), 1)); };
  const auto logs_found = [&] { return find_image(shot, logs_title, QRect(0, 0, shot.width(), 1)); };

  ASSERT_TRUE(d.resize(1440, height));
  ASSERT_TRUE(d.click(rail_x, settings_y));
  ASSERT_TRUE(d.move_pointer(away.x(), away.y()));
  std::optional<QPoint> glyph;
  ASSERT_TRUE(until([&] {
    glyph.reset();
    for (int y = 140; y < 400 && !glyph; ++y)
      for (int x = 300; x < shot.width() && !glyph; ++x)
        if ((shot.pixel(x, y) & 0xFFFFFF) == 0x7CC2FF) glyph = QPoint(x, y);
    return glyph && shot.width() >= 1440;
  })) << d.keep(shot);
  row_icon = shot.copy(glyph->x() - 10, glyph->y() - 10, 30, 40);
  const auto ink = [&](QRect area) {
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) found += qGray(shot.pixel(x, y)) > 200 ? 1 : 0;
    return found > 20;
  };

  struct Case {
    int width;
    bool logs;
  };
  for (const Case c : {Case{1440, false}, Case{1440, true}, Case{1184, false}, Case{1184, true}, Case{1000, false},
                       Case{1000, true}, Case{800, false}, Case{800, true}, Case{704, false}, Case{704, true}}) {
    SCOPED_TRACE(fmt::format("{} px{}", c.width, c.logs ? ", the logs panel open too" : ""));
    const LogsPanelPlaces panel{c.width};
    ASSERT_TRUE(d.resize(c.width, height));
    std::optional<QPoint> row;
    ASSERT_TRUE(until([&] { return shot.width() == c.width && (row = row_found()); })) << d.keep(shot);
    ASSERT_TRUE(d.click(row->x() + 15, row->y() + 20));
    ASSERT_TRUE(d.move_pointer(away.x(), away.y()));
    if (identity_title.isNull()) {
      // Alone at 1440 px the page stands at the window's right end, its title 16 px in.
      ASSERT_TRUE(until([&] { return ink(QRect(1440 - 420 + 16, 16, 140, 24)); })) << d.keep(shot);
      identity_title = shot.copy(1440 - 420, 0, title_width, title_height);
    }
    if (c.logs) {
      ASSERT_TRUE(until([&] { return identity_found().has_value(); })) << d.keep(shot);
      ASSERT_TRUE(d.click(rail_x, report_problem_y));
      ASSERT_TRUE(d.move_pointer(away.x(), away.y()));
      if (logs_title.isNull()) {
        ASSERT_TRUE(until([&] { return glyph_drawn(shot, panel.close_button()) && ink(QRect(1440 - 480 + 22, 16, 40, 24)); }))
            << d.keep(shot);
        // Right of its grip, which shows what lies under it.
        logs_title = shot.copy(1440 - 480 + 6, 0, 94, title_height);
      }
    }
    std::optional<QPoint> identity, logs;
    EXPECT_TRUE(until([&] {
      identity = identity_found();
      logs = c.logs ? logs_found() : std::nullopt;
      if (!identity || identity->x() < rail_least || c.logs != logs.has_value()) return false;
      if (!c.logs) return true;
      const int logs_width = c.width - (logs->x() - 6);
      return identity->x() + title_width <= logs->x() && glyph_drawn(shot, panel.close_button()) &&
             glyph_drawn(shot, panel.copy_button()) && only(shot, panel.list_band(100, 230, logs_width), panel.list_fill) &&
             only(shot, panel.list_band(420, 540, logs_width), panel.list_fill);
    })) << d.keep(shot);
    // Escape closes the identity page, and the logs panel stays until its own button closes it.
    ASSERT_TRUE(d.escape());
    EXPECT_TRUE(until([&] {
      return !identity_found() && (!c.logs || (logs_found() && glyph_drawn(shot, panel.close_button())));
    })) << d.keep(shot);
    if (c.logs) {
      ASSERT_TRUE(d.click(panel.close_button().center().x(), panel.close_button().center().y()));
      ASSERT_TRUE(d.move_pointer(away.x(), away.y()));
    }
    EXPECT_TRUE(until([&] { return !logs_found() && row_found(); })) << d.keep(shot);
  }
}

}  // namespace korvo::launcher::testing
