#pragma once

// Down after a search the pointer started, as a user meets it on the demo's two apps: Settings,
// then Apps, by the rail (the Settings page leaves the shell's keys on the rail, at its entry);
// then the search box, three ways:
// - its first click, which makes the input, and "ra" typed, which leaves Racer alone;
// - back on the Apps page, a click on the input, which has the text still;
// - back on the Apps page again, a letter typed into the input, which takes the keyboard as it
//   is made again.
// Each time Down and Return open the result: the daemon is asked to launch Racer (the tests'
// daemon answers with an error, which the error dialog shows and Escape closes). No rail entry
// runs: no copy, no diagnostic archive, no logs panel, no other page. Driven by clicks and keys
// and seen on the screen, on whichever display the driver stands for (X11, the tests'
// compositor).

#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "grid_places.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "private_display.hpp"
#include "sent_requests.hpp"

namespace korvo::launcher::testing {

struct SearchDriver {
  // The window's width.
  int width = 0;
  // The window as last drawn, from its top left corner.
  std::function<QImage()> screen;
  // A click at a window position.
  std::function<bool(int x, int y)> click;
  // A key by its X name: "Down", "Return", "Escape".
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
      SCOPED_TRACE("typing into the input made again");
      ASSERT_NO_FATAL_FAILURE(settings_then_apps(1));
      ASSERT_TRUE(d_.type("c"));
      ASSERT_NO_FATAL_FAILURE(down_and_return_open_racer(3));
    }

    // Nothing of the rail ran.
    EXPECT_FALSE(d_.copied());
    for (const char* variant : {"CreateDiagnosticArchive", "GetLogs", "ListAppStores", "ListExtensions", "Shutdown"})
      EXPECT_EQ(count(variant), 0u) << variant;
  }

 private:
  static constexpr int rail_x = 125, apps_y = 101, settings_y = 257;
  static constexpr std::uint32_t accent = 0x3EA6FF, rail_fill = 0x181B21;
  // Inside the search box's text area, and on its left border.
  static constexpr QPoint search{288 + 32 + 100, 24 + 22}, border{288 + 32, 24 + 22};
  // On the rail, below its entries: its own fill, darkened under a dialog's backdrop.
  static constexpr QPoint rail_spot{150, 400};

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
  bool accent_border() const { return at(border) == accent; }
  bool dialog_shown() const {
    const std::uint32_t rgb = at(rail_spot);
    return rgb != rail_fill && (rgb & 0xFF) < (rail_fill & 0xFF);
  }
  std::size_t count(const std::string& variant) const {
    return std::size_t(std::ranges::count(d_.daemon->variants(korvo::testing::DaemonSocket::Admin), variant));
  }

  // Settings, then Apps, by the rail; the Apps page shows `tiles` again.
  void settings_then_apps(int tiles) {
    ASSERT_TRUE(d_.click(rail_x, settings_y));
    ASSERT_TRUE(until([&] { return page_marked(settings_y); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.click(rail_x, apps_y));
    ASSERT_TRUE(until([&] { return page_marked(apps_y) && tiles_shown(tiles); })) << d_.keep(shot_);
  }
  // Once Racer is the one result, Down and Return: the daemon is asked to launch it, the
  // `launches`-th time; the error dialog it brings closes with Escape.
  void down_and_return_open_racer(std::size_t launches) {
    ASSERT_TRUE(until([&] { return tiles_shown(1); })) << d_.keep(shot_);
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
