#pragma once

// Down after a search the pointer started, as a user meets it on the demo's two apps: Settings,
// then Apps, by the rail (the Settings page leaves the shell's keys on the rail, at its entry);
// then the search box, three ways:
// - its first click, which makes the input, and "ra" typed, which leaves Racer alone;
// - back on the Apps page, a click on the input, which has the text still;
// - back on the Apps page again, a click on the box's glyph, which leaves the keyboard with the
//   input, made again, and a letter typed there;
// then in windows of 470, 420 and 360 px (a phone held upright), where the box is narrow, once
// each: a click or a tap on the box (on its text area where it has one of at least 60 px, which
// shows what is typed; on its glyph at 360 px, where it has none a finger can aim at), and the
// last letter typed again.
// Each time Down and Return open the result: the daemon is asked to launch Racer (the tests'
// daemon answers with an error, which the error dialog shows and Escape closes). No rail entry
// runs: no copy, no diagnostic archive, no logs panel, no other page. Driven by clicks, taps and
// keys and seen on the screen, on whichever display the driver stands for (X11, the tests'
// compositor).

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "grid_places.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "private_display.hpp"
#include "sent_requests.hpp"

namespace korvo::launcher::testing {

struct SearchDriver {
  // The window's width.
  int width = 0;
  // The window as last drawn, from its top left corner, as wide as the window.
  std::function<QImage()> screen;
  // A click at a window position.
  std::function<bool(int x, int y)> click;
  // A tap at a window position, where the display has a touch screen (else empty).
  std::function<bool(int x, int y)> tap;
  // The window made `width` wide, its height kept.
  std::function<bool(int width)> resize;
  // A key by its X name: "Down", "Return", "Escape", "BackSpace".
  std::function<bool(const std::string&)> key;
  // Lower-case letters typed, one key after the other.
  std::function<bool(const std::string&)> type;
  // Whether the clipboard program was given anything.
  std::function<bool()> copied;
  const korvo::testing::TestDaemon* daemon = nullptr;
  // Where the driver keeps a screenshot it names in a failure.
  std::function<std::string(const QImage&)> keep;
};

class DownFromTheSearchBox {
 public:
  explicit DownFromTheSearchBox(SearchDriver& d) : d_(d) {}

  void run() {
    ASSERT_TRUE(until([&] { return tiles_shown(2); })) << d_.keep(shot_);
    {
      SCOPED_TRACE("the box's first click");
      ASSERT_NO_FATAL_FAILURE(settings_then_apps(2));
      // It makes the input, which takes the keyboard.
      ASSERT_TRUE(d_.click(search.x(), search.y()));
      ASSERT_TRUE(until([&] { return accent_border(); })) << d_.keep(shot_);
      ASSERT_TRUE(d_.type("ra"));
      ASSERT_NO_FATAL_FAILURE(down_and_return_open_racer(1));
    }
    {
      SCOPED_TRACE("a click on the input");
      ASSERT_NO_FATAL_FAILURE(settings_then_apps(1));
      ASSERT_TRUE(d_.click(search.x(), search.y()));
      ASSERT_NO_FATAL_FAILURE(down_and_return_open_racer(2));
    }
    {
      SCOPED_TRACE("typing into the input made again, after a click on the box's glyph");
      ASSERT_NO_FATAL_FAILURE(settings_then_apps(1));
      ASSERT_TRUE(d_.click(glyph.x(), glyph.y()));
      ASSERT_TRUE(d_.type("c"));
      ASSERT_NO_FATAL_FAILURE(down_and_return_open_racer(3));
    }
    std::size_t launches = 3;
    for (const int width : {470, 420, 360}) {
      SCOPED_TRACE(fmt::format("in a window {} px wide", width));
      ASSERT_TRUE(d_.resize(width));
      ASSERT_TRUE(until([&] { return shot_.width() == width; })) << d_.keep(shot_);
      ASSERT_NO_FATAL_FAILURE(settings_then_apps(0));
      std::optional<std::pair<int, int>> box;
      ASSERT_TRUE(until([&] { return (box = box_found()).has_value(); })) << d_.keep(shot_);
      const auto [left, right] = *box;
      // The text area: right of the glyph, 44 px from the box's left edge, to 14 px before its
      // right one.
      const int area = right + 1 - 14 - (left + 44);
      const bool aimed = width >= 420;
      if (aimed) {
        EXPECT_GE(area, 60) << d_.keep(shot_);
      }
      const QPoint at = aimed ? QPoint(left + 44 + area / 2, 46) : QPoint(left + 24, 46);
      const bool tapped = d_.tap && width <= 420;
      ASSERT_TRUE(tapped ? d_.tap(at.x(), at.y()) : d_.click(at.x(), at.y()));
      ASSERT_TRUE(d_.key("BackSpace"));
      ASSERT_TRUE(d_.type("c"));
      if (aimed) {
        // "rac" in the text area, up to its end.
        EXPECT_TRUE(until([&] { return ink(QRect(left + 44, 34, area, 24)) > 40; })) << d_.keep(shot_);
      }
      ASSERT_NO_FATAL_FAILURE(down_and_return_open_racer(++launches, 0));
    }

    // Nothing of the rail ran.
    EXPECT_FALSE(d_.copied());
    for (const char* variant : {"CreateDiagnosticArchive", "GetLogs", "ListAppStores", "ListExtensions", "Shutdown"})
      EXPECT_EQ(count(variant), 0u) << variant;
  }

 private:
  static constexpr int rail_x = 125, apps_y = 101, settings_y = 257;
  static constexpr std::uint32_t accent = 0x3EA6FF, rail_fill = 0x181B21;
  // Inside the search box's text area, on its glyph, and on its left border.
  static constexpr QPoint search{288 + 32 + 100, 24 + 22}, glyph{288 + 32 + 24, 24 + 22}, border{288 + 32, 24 + 22};
  // On the rail, below its entries and left of them: its own fill, darkened under a dialog's
  // backdrop, which the dialog's card leaves in view in a window of 360 px too.
  static constexpr QPoint rail_spot{8, 400};

  bool until(const std::function<bool()>& done) {
    return eventually([&] {
      shot_ = d_.screen().convertToFormat(QImage::Format_RGB32);
      return !shot_.isNull() && done();
    });
  }
  std::uint32_t at(QPoint p) const { return shot_.valid(p) ? shot_.pixel(p) & 0xFFFFFF : 0; }
  // A generated tile's blue, at a spot of its icon beside its letter.
  bool blue_at(QPoint spot) const {
    const std::uint32_t rgb = at(spot);
    return (rgb & 0xFF) > ((rgb >> 16) & 0xFF) + 80;
  }
  // The Apps page's grid with exactly `tiles` of the demo's two, centred as it centres them:
  // two tiles' icons seen at their outer sides, which a lone tile in the middle leaves bare.
  bool tiles_shown(int tiles) const {
    const GridPlaces one = GridPlaces::of(d_.width, 1), two = GridPlaces::of(d_.width, 2);
    const bool pair = blue_at(two.icon_centre(0) - QPoint(40, 0)) && blue_at(two.icon_centre(1) + QPoint(40, 0));
    const bool alone = blue_at(one.icon_centre(0) - QPoint(40, 0)) && !blue_at(two.icon_centre(0) - QPoint(40, 0)) &&
                       !blue_at(two.icon_centre(1) + QPoint(40, 0));
    return tiles == 2 ? pair : alone;
  }
  bool page_marked(int rail_y) const { return at({1, rail_y}) == accent; }
  // The search box's left and right edges, on its accent border along the toolbar's middle: the
  // first accent right of the rail's brand, and the next one past the border's 2 px.
  std::optional<std::pair<int, int>> box_found() const {
    int left = 120;
    while (left < shot_.width() && at({left, 46}) != accent) ++left;
    int right = left + 2;
    while (right < shot_.width() && at({right, 46}) != accent) ++right;
    if (right >= shot_.width()) return std::nullopt;
    return std::pair(left, right + 1);
  }
  // Text and glyphs in an area: light pixels, where the box's fill and border are darker.
  int ink(QRect area) const {
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) found += qGray(at({x, y})) > 150 ? 1 : 0;
    return found;
  }
  bool accent_border() const { return at(border) == accent; }
  bool dialog_shown() const {
    const std::uint32_t rgb = at(rail_spot);
    return rgb != rail_fill && (rgb & 0xFF) < (rail_fill & 0xFF);
  }
  std::size_t count(const std::string& variant) const {
    return std::size_t(std::ranges::count(d_.daemon->variants(korvo::testing::DaemonSocket::Admin), variant));
  }

  // Settings, then Apps, by the rail; the Apps page shows `tiles` again (0: in a narrow window,
  // where the tiles are not looked at).
  void settings_then_apps(int tiles) {
    ASSERT_TRUE(d_.click(rail_x, settings_y));
    ASSERT_TRUE(until([&] { return page_marked(settings_y); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.click(rail_x, apps_y));
    ASSERT_TRUE(until([&] { return page_marked(apps_y) && (tiles == 0 || tiles_shown(tiles)); })) << d_.keep(shot_);
  }
  // Once Racer is the one result (seen in the grid unless `tiles` is 0, in a narrow window, where
  // the search has already left it alone), Down and Return: the daemon is asked to launch it, the
  // `launches`-th time; the error dialog it brings closes with Escape.
  void down_and_return_open_racer(std::size_t launches, int tiles = 1) {
    ASSERT_TRUE(until([&] { return tiles == 0 || tiles_shown(tiles); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.key("Down"));
    ASSERT_TRUE(d_.key("Return"));
    std::vector<protocol::request::LaunchApp> launched;
    EXPECT_TRUE(eventually([&] {
      return (launched = admin_payloads<protocol::request::LaunchApp>(*d_.daemon)).size() >= launches;
    })) << d_.keep(d_.screen());
    ASSERT_EQ(launched.size(), launches);
    EXPECT_EQ(launched.back().package_name, "com.example.racer");
    ASSERT_TRUE(until([&] { return dialog_shown(); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.key("Escape"));
    ASSERT_TRUE(until([&] { return at(rail_spot) == rail_fill; })) << d_.keep(shot_);
  }

  SearchDriver& d_;
  QImage shot_;
};

inline void down_from_the_search_box_opens_the_result(SearchDriver& d) { DownFromTheSearchBox(d).run(); }

}  // namespace korvo::launcher::testing
