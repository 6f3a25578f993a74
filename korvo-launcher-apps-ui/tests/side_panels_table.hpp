#pragma once

// The device identity page and the logs panel beside the Settings page at the widths a user
// meets, each opened with the pointer and closed once with the pointer and once with the keys;
// the identity page's close button where the page covers the row that opens it; the logs panel's
// grip; the logs panel's close button in windows too narrow for its header, alone and over the
// identity page; Tab through the custom identity form. Driven by clicks, taps and keys and seen
// on the screen, on whichever display the driver stands for (X11, the tests' compositor). Each
// part is a launcher run of its own, so the parts run side by side.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>

#include <array>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "korvo/testing/test_daemon.hpp"
#include "logs_panel_places.hpp"
#include "private_display.hpp"
#include "sent_requests.hpp"

namespace korvo::launcher::testing {

struct PanelsDriver {
  // The window as last drawn, from its top left corner.
  std::function<QImage()> screen;
  // A click at a window position, the pointer left there.
  std::function<bool(int x, int y)> click;
  // A tap at a window position, where the display has a touch screen (else empty).
  std::function<bool(int x, int y)> tap;
  // The pointer moved to a window position.
  std::function<bool(int x, int y)> move_pointer;
  // A key by its X name: "Escape", "Return", "Tab", "shift+Tab".
  std::function<bool(const std::string&)> key;
  // Lower-case letters typed, one key after the other.
  std::function<bool(const std::string&)> type;
  // The first button pressed at one window position, the pointer moved to the other and released
  // there.
  std::function<bool(int from_x, int from_y, int to_x, int to_y)> drag;
  std::function<bool(int width, int height)> resize;
  // The daemon the launcher talks to.
  const korvo::testing::TestDaemon* daemon = nullptr;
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
  const QRgb first = reinterpret_cast<const QRgb*>(part.constScanLine(0))[0];
  for (int y = corners.top(); y <= corners.bottom(); ++y) {
    const auto* hay_row = reinterpret_cast<const QRgb*>(hay.constScanLine(y));
    for (int x = corners.left(); x <= corners.right(); ++x) {
      // The needle's first pixel first: most places differ there, and are passed over at once.
      if (!alike(hay_row[x], first)) continue;
      bool same = true;
      for (int row = 0; row < part.height() && same; ++row) {
        const auto* a = reinterpret_cast<const QRgb*>(hay.constScanLine(y + row)) + x;
        const auto* b = reinterpret_cast<const QRgb*>(part.constScanLine(row));
        for (int column = 0; column < part.width() && same; ++column) same = alike(a[column], b[column]);
      }
      if (same) return QPoint(x, y);
    }
  }
  return std::nullopt;
}

// The four texts of each custom identity the launcher sent for all apps, in order: model,
// manufacturer, brand, device.
inline std::vector<std::array<std::string, 4>> global_custom_identities(const korvo::testing::TestDaemon& daemon) {
  std::vector<std::array<std::string, 4>> found;
  for (const auto& sent : admin_payloads<protocol::request::SetGlobalDeviceIdentityProfile>(daemon))
    if (const auto* custom = sent.profile ? std::get_if<protocol::device_identity::Custom>(&*sent.profile) : nullptr) {
      const auto& v = custom->value;
      found.push_back({v.model.value_or(""), v.manufacturer.value_or(""), v.brand.value_or(""), v.device.value_or("")});
    }
  return found;
}

// The parts of the run: the table for each panel alone and for both, the panels' close buttons in
// narrow windows, then the grip and the form.
enum class SidePanelsPart { identity, logs, both, narrow_windows, grip_and_form };
inline constexpr std::array side_panels_parts = {SidePanelsPart::identity, SidePanelsPart::logs, SidePanelsPart::both,
                                                 SidePanelsPart::narrow_windows, SidePanelsPart::grip_and_form};

inline std::string side_panels_part_name(SidePanelsPart part) {
  switch (part) {
    case SidePanelsPart::identity: return "TheIdentityPage";
    case SidePanelsPart::logs: return "TheLogsPanel";
    case SidePanelsPart::both: return "BothPanels";
    case SidePanelsPart::narrow_windows: return "TheCloseButtonsInNarrowWindows";
    case SidePanelsPart::grip_and_form: return "TheGripAndTheCustomForm";
  }
  return "";
}

class SidePanelsBesideTheSettingsPage {
 public:
  explicit SidePanelsBesideTheSettingsPage(PanelsDriver& d) : d_(d) {}

  std::size_t identity_opened() const { return identity_opened_; }

  // The Settings page where everything stands whole (1440 px), and the row found there.
  void start() {
    ASSERT_TRUE(d_.resize(1440, height));
    ASSERT_TRUE(d_.click(rail_x, settings_y));
    ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
    ASSERT_NO_FATAL_FAILURE(capture_the_row());
  }

  // Opens the identity page from the Settings page's row or the logs panel from the rail at each
  // width, or both (`kind`); each stands whole in the window right of the rail's least width
  // (its title, the logs panel's buttons, a bare list area), and:
  // - the identity page alone leaves the row's first word in view, at least 200 px of the page
  //   in view beside it;
  // - together, the logs panel leaves at least 200 px of the identity page in view, and its grip
  //   shows the window's background, never the identity page it lies over.
  // Each is closed with the pointer (the row's first word, the logs panel's close button, the
  // logs panel first where both are open) and again with Escape alone, one panel a press, the
  // logs panel first, from the log text too once a click gave it the keys. Closed, the row is in
  // view again.
  void close_by_pointer_and_by_keys_at_every_width(SidePanelsPart kind) {
    using Kind = SidePanelsPart;
    for (const int width : {1440, 1184, 1000, 800, 704, 640, 600})
      for (const bool by_keys : {false, true}) {
        SCOPED_TRACE(fmt::format("{} px, closed by {}", width, by_keys ? "keys" : "pointer"));
        const LogsPanelPlaces panel{width};
        if (shot_.width() != width) {
          ASSERT_TRUE(d_.resize(width, height));
        }
        ASSERT_TRUE(until([&] { return shot_.width() == width && row_found(); })) << d_.keep(shot_);
        if (kind != Kind::logs) {
          ASSERT_NO_FATAL_FAILURE(open_identity());
        }
        if (kind != Kind::identity) {
          ASSERT_NO_FATAL_FAILURE(open_logs());
        }

        std::optional<QPoint> identity, logs, word;
        EXPECT_TRUE(until([&] {
          identity = identity_found();
          logs = logs_found();
          word = word_found();
          if (identity.has_value() != (kind != Kind::logs) || logs.has_value() != (kind != Kind::identity)) return false;
          if (identity && identity->x() < rail_least) return false;
          if (kind == Kind::identity)
            return word && word->x() + row_word_.width() <= identity->x() && identity->x() + peek <= width;
          const int panel_x = logs->x() - 6;
          const int logs_width = width - panel_x;
          if (!glyph_drawn(shot_, panel.close_button()) || !glyph_drawn(shot_, panel.copy_button()) ||
              !only(shot_, panel.list_band(120, 230, logs_width), panel.list_fill) ||
              !only(shot_, panel.list_band(420, 540, logs_width), panel.list_fill))
            return false;
          if (kind == Kind::logs) return true;
          // The identity page in view up to the logs panel's rule, and the grip's strip bare.
          return identity->x() + title_width <= logs->x() && panel_x - 1 - identity->x() >= peek &&
                 only(shot_, QRect(panel_x, 0, 6, 540), window_fill);
        })) << d_.keep(shot_);

        if (kind != Kind::identity) {
          if (by_keys) {
            // Alone, from the log text, which a click gives the keys.
            if (kind == Kind::logs) {
              ASSERT_TRUE(d_.click(width - 40, 350));
              ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
            }
            ASSERT_TRUE(d_.key("Escape"));
          } else {
            ASSERT_TRUE(d_.click(panel.close_button().center().x(), panel.close_button().center().y()));
            ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
          }
          // The logs panel goes, the identity page stays.
          EXPECT_TRUE(until([&] { return !logs_found() && identity_found().has_value() == (kind == Kind::both); }))
              << d_.keep(shot_);
        }
        if (kind != Kind::logs) {
          if (by_keys) {
            ASSERT_TRUE(d_.key("Escape"));
          } else {
            ASSERT_TRUE(until([&] { return (word = word_found()).has_value(); })) << d_.keep(shot_);
            ASSERT_TRUE(d_.click(word->x() + row_word_.width() / 2, word->y() + row_word_.height() / 2));
            ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
          }
        }
        EXPECT_TRUE(until([&] { return !identity_found() && !logs_found() && row_found() && word_found(); }))
            << d_.keep(shot_);
      }
  }

  // Opened at 1280 px, then the window made 420 and 300 px wide, where the identity page covers
  // the Settings page's row that opens and closes it: the close button at the left of the page's
  // header stays in view whole, and a click on it closes the page. Opened at 420 px, the page
  // stays open over the Apps page the rail shows, and closes the same way. The pointer alone.
  void the_close_button_is_the_way_back_in_narrow_windows() {
    const auto close_button_in_view = [&](int width) { return identity_close_in_view(width); };
    const auto close = [&] {
      const auto corner = close_corner_found();
      ASSERT_TRUE(corner);
      ASSERT_TRUE(d_.click(corner->x() + close_centre.x(), corner->y() + close_centre.y()));
      ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
      ASSERT_TRUE(until([&] { return !close_corner_found(); })) << d_.keep(shot_);
    };
    ASSERT_TRUE(d_.resize(1280, height));
    ASSERT_TRUE(until([&] { return shot_.width() == 1280 && row_found(); })) << d_.keep(shot_);
    ASSERT_NO_FATAL_FAILURE(open_identity());
    ASSERT_TRUE(until([&] { return close_button_in_view(1280); })) << d_.keep(shot_);
    for (const int width : {420, 300}) {
      SCOPED_TRACE(fmt::format("made {} px wide", width));
      ASSERT_TRUE(d_.resize(width, height));
      ASSERT_TRUE(until([&] { return close_button_in_view(width); })) << d_.keep(shot_);
    }
    ASSERT_NO_FATAL_FAILURE(close());
    ASSERT_TRUE(d_.resize(1440, height));
    EXPECT_TRUE(until([&] { return shot_.width() == 1440 && !identity_found() && row_found(); })) << d_.keep(shot_);

    SCOPED_TRACE("opened at 420 px");
    ASSERT_TRUE(d_.resize(420, height));
    ASSERT_TRUE(until([&] { return shot_.width() == 420 && row_found(); })) << d_.keep(shot_);
    ASSERT_NO_FATAL_FAILURE(open_identity());
    ASSERT_TRUE(until([&] { return close_button_in_view(420); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.click(rail_x, apps_y));
    ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
    ASSERT_TRUE(until([&] { return (shot_.pixel(1, apps_y) & 0xFFFFFF) == 0x3EA6FF && close_button_in_view(420); }))
        << d_.keep(shot_);
    ASSERT_NO_FATAL_FAILURE(close());
    ASSERT_TRUE(d_.click(rail_x, settings_y));
    ASSERT_TRUE(d_.resize(1440, height));
    EXPECT_TRUE(until([&] { return shot_.width() == 1440 && !identity_found() && row_found(); })) << d_.keep(shot_);
  }

  // In windows of 300 and 258 px, whose page area is narrower than the logs panel's header, the
  // panel opened from the rail, alone and over the identity page: its close button stands whole
  // at the right of what the panel has (right of its grip at 258 px, where the identity page's
  // own button is), and a press on it closes the panel, the identity page staying; the identity
  // page then closes by its own button. The pointer alone: where the display has a touch screen,
  // a tap on the identity page's button and on the logs panel's at 300 px over it and at 258 px
  // alone, clicks on the others; and at 258 px over it the panel's button and then the page's,
  // tapped at one place, the second as soon as the panel is gone, within a double tap's time and
  // reach of the first: each tap closes one.
  void the_logs_panel_closes_by_its_button_in_narrow_windows() {
    const auto press = [&](QPoint at, bool tap) {
      ASSERT_TRUE(tap && d_.tap ? d_.tap(at.x(), at.y()) : d_.click(at.x(), at.y()));
      ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
    };
    enum class Closing { alone, over_identity, two_quick_taps };
    // The quick taps first, so theirs is the only double tap the run makes on purpose.
    for (const auto closing : {Closing::two_quick_taps, Closing::alone, Closing::over_identity}) {
      const bool over_identity = closing != Closing::alone, quick = closing == Closing::two_quick_taps;
      SCOPED_TRACE(quick ? "two quick taps" : over_identity ? "over the identity page" : "alone");
      ASSERT_TRUE(d_.resize(420, height));
      ASSERT_TRUE(until([&] { return shot_.width() == 420 && row_found(); })) << d_.keep(shot_);
      if (over_identity) {
        ASSERT_NO_FATAL_FAILURE(open_identity());
      }
      for (const int width : quick ? std::vector{258} : std::vector{300, 258}) {
        SCOPED_TRACE(fmt::format("{} px", width));
        const LogsPanelPlaces panel{width};
        // The panel has the page area less its 1 px rule.
        const QRect list = panel.list_band(150, 450, width - rail_least - 1);
        ASSERT_TRUE(d_.resize(width, height));
        ASSERT_TRUE(until([&] { return shot_.width() == width && (!over_identity || identity_close_in_view(width)); }))
            << d_.keep(shot_);
        ASSERT_TRUE(d_.click(rail_x, shot_.height() - 98));
        ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
        ASSERT_TRUE(until([&] { return glyph_drawn(shot_, panel.close_button()) && only(shot_, list, panel.list_fill); }))
            << d_.keep(shot_);
        ASSERT_NO_FATAL_FAILURE(press(panel.close_button().center(), quick || (width == 258) != over_identity));
        EXPECT_TRUE(until([&] { return !only(shot_, list, panel.list_fill) && (!over_identity || identity_close_in_view(width)); }))
            << d_.keep(shot_);
      }
      if (over_identity) {
        const auto corner = close_corner_found();
        ASSERT_TRUE(corner);
        // The quick one where the panel's button was, on the page's.
        ASSERT_NO_FATAL_FAILURE(press(quick ? LogsPanelPlaces{258}.close_button().center() : *corner + close_centre, true));
        EXPECT_TRUE(until([&] { return !close_corner_found(); })) << d_.keep(shot_);
      }
    }
    ASSERT_TRUE(d_.resize(1440, height));
    EXPECT_TRUE(until([&] { return shot_.width() == 1440 && !identity_found() && !logs_found() && row_found(); }))
        << d_.keep(shot_);
  }

  // At 900 px with both panels open the logs panel can be shown 483 px wide: a drag of its grip
  // 370 px to the left widens it that far and keeps it at what it shows, its strip showing the
  // window's background; the panel stays that wide in a wider window, beside the identity page
  // or alone, and back at 900 px alone.
  void the_grip_keeps_the_width_it_shows() {
    const int shown = 900 - 216 - 1 - peek;
    ASSERT_TRUE(d_.resize(900, height));
    ASSERT_TRUE(until([&] { return shot_.width() == 900 && row_found(); })) << d_.keep(shot_);
    ASSERT_NO_FATAL_FAILURE(open_identity());
    ASSERT_NO_FATAL_FAILURE(open_logs());
    ASSERT_TRUE(until([&] { return identity_found() && logs_at(900 - 480); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.drag(900 - 480 + 3, 300, 900 - 480 + 3 - 370, 300));
    ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
    EXPECT_TRUE(until([&] { return logs_at(900 - shown) && only(shot_, QRect(900 - shown, 0, 6, 540), window_fill); }))
        << d_.keep(shot_);
    ASSERT_TRUE(d_.resize(1440, height));
    EXPECT_TRUE(until([&] { return shot_.width() == 1440 && identity_found() && logs_at(1440 - shown); }))
        << d_.keep(shot_);
    // There the row's first word is in view beside both; it closes the identity page alone.
    std::optional<QPoint> word;
    ASSERT_TRUE(until([&] { return (word = word_found()).has_value(); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.click(word->x() + row_word_.width() / 2, word->y() + row_word_.height() / 2));
    ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
    EXPECT_TRUE(until([&] { return !identity_found() && logs_at(1440 - shown); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.resize(900, height));
    EXPECT_TRUE(until([&] { return shot_.width() == 900 && logs_at(900 - shown); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.key("Escape"));
    EXPECT_TRUE(until([&] { return !logs_found() && row_found(); })) << d_.keep(shot_);
  }

  // At 640 px with both panels open the logs panel shows 223 px, less than its least: a drag of
  // its grip 40 px to the left changes nothing on the screen, and keeps nothing either, so in a
  // window of 1184 px the panel comes back at its 480.
  void a_drag_that_changes_nothing_shown_keeps_the_width() {
    const int shown = 640 - rail_least - 1 - peek;
    ASSERT_TRUE(d_.resize(640, height));
    ASSERT_TRUE(until([&] { return shot_.width() == 640 && row_found(); })) << d_.keep(shot_);
    ASSERT_NO_FATAL_FAILURE(open_identity());
    ASSERT_NO_FATAL_FAILURE(open_logs());
    ASSERT_TRUE(until([&] { return identity_found() && logs_at(640 - shown); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.drag(640 - shown + 3, 300, 640 - shown + 3 - 40, 300));
    ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
    ASSERT_TRUE(d_.resize(1184, height));
    EXPECT_TRUE(until([&] { return shot_.width() == 1184 && identity_found() && logs_at(1184 - 480); }))
        << d_.keep(shot_);
    // Escape closes one panel a press, the logs panel first.
    ASSERT_TRUE(d_.key("Escape"));
    EXPECT_TRUE(until([&] { return identity_found() && !logs_found(); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.key("Escape"));
    EXPECT_TRUE(until([&] { return !identity_found() && !logs_found() && row_found(); })) << d_.keep(shot_);
  }

  // In a window 900 px tall the identity page's custom form: a click in its first field, then
  // Tab and Shift+Tab go through the four fields and the Apply button in the order shown and
  // round, what is typed goes to the field the focus reached, the focused button stands in view
  // with its mark, and Return there applies the four texts.
  void tab_goes_round_the_custom_identity_form() {
    ASSERT_TRUE(d_.resize(1184, 900));
    ASSERT_TRUE(until([&] { return shot_.width() == 1184 && shot_.height() >= 900 && row_found(); })) << d_.keep(shot_);
    ASSERT_NO_FATAL_FAILURE(open_identity());
    std::optional<QPoint> identity;
    ASSERT_TRUE(until([&] { return (identity = identity_found()).has_value(); })) << d_.keep(shot_);
    // "Custom…", the last of the rows, then the first field under it, which shows its focus.
    ASSERT_TRUE(d_.click(identity->x() + 200, 649));
    ASSERT_TRUE(until([&] { return (shot_.pixel(identity->x() + 200, 730) & 0xFFFFFF) == 0x1B1E25; })) << d_.keep(shot_);
    ASSERT_TRUE(d_.click(identity->x() + 200, 730));
    ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
    ASSERT_TRUE(until([&] { return accent_in(QRect(identity->x() + 14, 712, 4, 36), 0x3EA6FF); })) << d_.keep(shot_);
    const auto sent = [&](std::size_t count) {
      return eventually([&] { return global_custom_identities(*d_.daemon).size() >= count; });
    };
    for (const char* text : {"phone", "acme", "brandy", "dev"}) {
      ASSERT_TRUE(d_.type(text));
      ASSERT_TRUE(d_.key("Tab"));
    }
    EXPECT_TRUE(until([&] { return accent_in(QRect(identity->x(), 0, 420, 854), 0xBFE0FF); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.key("Return"));
    ASSERT_TRUE(sent(1));
    // Back from the button to the last field, then to the first, and round to the button.
    ASSERT_TRUE(d_.key("shift+Tab"));
    ASSERT_TRUE(d_.type("x"));
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(d_.key("shift+Tab"));
    ASSERT_TRUE(d_.type("y"));
    ASSERT_TRUE(d_.key("shift+Tab"));
    ASSERT_TRUE(d_.key("Return"));
    ASSERT_TRUE(sent(2));
    // And from the button on to the first field.
    ASSERT_TRUE(d_.key("Tab"));
    ASSERT_TRUE(d_.type("z"));
    ASSERT_TRUE(d_.key("shift+Tab"));
    ASSERT_TRUE(d_.key("Return"));
    ASSERT_TRUE(sent(3));
    EXPECT_EQ(global_custom_identities(*d_.daemon),
              (std::vector<std::array<std::string, 4>>{{"phone", "acme", "brandy", "dev"},
                                                       {"phoney", "acme", "brandy", "devx"},
                                                       {"phoneyz", "acme", "brandy", "devx"}}));
    // Escape leaves the button for the shell, the next one closes the page.
    ASSERT_TRUE(d_.key("Escape"));
    ASSERT_TRUE(d_.key("Escape"));
    EXPECT_TRUE(until([&] { return !identity_found() && row_found(); })) << d_.keep(shot_);
  }

  // Beside the identity page, the logs panel closed by its button once a click gave its log text
  // the keys: they go back to the shell with the panel, and Escape closes the identity page.
  void the_keys_come_back_when_the_pointer_closes_the_log_text() {
    ASSERT_TRUE(until([&] { return row_found().has_value(); })) << d_.keep(shot_);
    const int width = shot_.width();
    ASSERT_NO_FATAL_FAILURE(open_identity());
    ASSERT_TRUE(until([&] { return identity_found().has_value(); })) << d_.keep(shot_);
    ASSERT_NO_FATAL_FAILURE(open_logs());
    const LogsPanelPlaces panel{width};
    ASSERT_TRUE(until([&] { return identity_found() && logs_found() && glyph_drawn(shot_, panel.close_button()); }))
        << d_.keep(shot_);
    ASSERT_TRUE(d_.click(width - 40, 350));
    ASSERT_TRUE(d_.click(panel.close_button().center().x(), panel.close_button().center().y()));
    ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
    ASSERT_TRUE(until([&] { return !logs_found() && identity_found(); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.key("Escape"));
    EXPECT_TRUE(until([&] { return !identity_found() && row_found(); })) << d_.keep(shot_);
  }

 private:
  static constexpr int height = 600, rail_x = 125, apps_y = 101, settings_y = 257, rail_least = 216;
  static constexpr int title_width = 180, title_height = 50, peek = 200;
  static constexpr std::uint32_t window_fill = 0x14161B;
  static constexpr QPoint away{100, 40};  // the rail's brand, which has no hover
  // The identity page's top left corner up to its close button's right edge, whose middle is 25 px
  // in and 26 down: all a page area of 42 px (a window of 258 px) shows.
  static constexpr int close_corner_width = 42, close_corner_height = 40;
  static constexpr QPoint close_centre{25, 26};

  // Until the screen shows what `done` looks for in shot_.
  bool until(const std::function<bool()>& done) {
    return eventually([&] {
      shot_ = d_.screen().convertToFormat(QImage::Format_RGB32);
      return !shot_.isNull() && done();
    });
  }
  bool ink(QRect area) const {
    int found = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x) found += qGray(shot_.pixel(x, y)) > 200 ? 1 : 0;
    return found > 20;
  }
  bool accent_in(QRect area, std::uint32_t rgb) const {
    area &= shot_.rect();
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if ((shot_.pixel(x, y) & 0xFFFFFF) == rgb) return true;
    return false;
  }

  // Once, where everything stands whole (1440 px, the Settings page alone): the row's phone glyph
  // inside its icon box (where the box's first glyph pixel is), and the row title's first word,
  // its bright letters up to the first gap of a space's width; the two panels' top left corners
  // as they open there (the logs panel's right of its grip).
  void capture_the_row() {
    std::optional<QPoint> glyph;
    ASSERT_TRUE(until([&] {
      glyph.reset();
      for (int y = 140; y < 400 && !glyph; ++y)
        for (int x = 300; x < shot_.width() && !glyph; ++x)
          if ((shot_.pixel(x, y) & 0xFFFFFF) == 0x7CC2FF) glyph = QPoint(x, y);
      return glyph && shot_.width() >= 1440;
    })) << d_.keep(shot_);
    row_icon_ = shot_.copy(glyph->x() - 10, glyph->y() - 10, 30, 40);
    const QRect band(glyph->x() + 30, glyph->y() - 8, 200, 20);
    const auto lit = [&](int x) {
      for (int y = band.top(); y <= band.bottom(); ++y)
        if (qGray(shot_.pixel(x, y)) > 200) return true;
      return false;
    };
    int start = band.left();
    while (start < band.right() && !lit(start)) ++start;
    int end = start, gap = 0;
    for (int x = start; x < band.right() && gap < 5; ++x) {
      gap = lit(x) ? 0 : gap + 1;
      if (gap == 0) end = x;
    }
    ASSERT_GT(end - start, 30) << d_.keep(shot_);
    row_word_ = shot_.copy(start - 2, band.top(), end - start + 5, band.height());
  }

  std::optional<QPoint> row_found() const { return find_image(shot_, row_icon_, QRect(rail_least, 120, shot_.width(), 300)); }
  std::optional<QPoint> word_found() const {
    return find_image(shot_, row_word_, QRect(rail_least, 120, shot_.width(), 300));
  }
  std::optional<QPoint> identity_found() const { return find_image(shot_, identity_title_, QRect(0, 0, shot_.width(), 1)); }
  std::optional<QPoint> logs_found() const { return find_image(shot_, logs_title_, QRect(0, 0, shot_.width(), 1)); }
  std::optional<QPoint> close_corner_found() const {
    return find_image(shot_, close_corner_, QRect(0, 0, shot_.width(), 1));
  }
  // The identity page's close button whole in a window `width` wide, right of the rail.
  bool identity_close_in_view(int width) const {
    const auto corner = close_corner_found();
    return shot_.width() == width && corner && corner->x() >= rail_least && corner->x() + close_corner_.width() <= width;
  }
  // The logs panel's left edge (its grip's) at x.
  bool logs_at(int x) const {
    const auto logs = logs_found();
    return logs && logs->x() == x + 6;
  }

  // A click on the Settings row's icon, first taken as the identity page's title stands at the
  // window's right end.
  void open_identity() {
    std::optional<QPoint> row;
    ASSERT_TRUE(until([&] { return (row = row_found()).has_value(); })) << d_.keep(shot_);
    ASSERT_TRUE(d_.click(row->x() + 15, row->y() + 20));
    ++identity_opened_;
    ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
    if (!identity_title_.isNull()) return;
    const int left = shot_.width() - 420;
    ASSERT_TRUE(until([&] { return ink(QRect(left + 16, 16, 140, 24)); })) << d_.keep(shot_);
    identity_title_ = shot_.copy(left, 0, title_width, title_height);
    close_corner_ = shot_.copy(left, 0, close_corner_width, close_corner_height);
  }
  // A click on the rail's "Report a problem", the logs panel's corner first taken alone.
  void open_logs() {
    ASSERT_TRUE(d_.click(rail_x, shot_.height() - 98));
    ASSERT_TRUE(d_.move_pointer(away.x(), away.y()));
    if (!logs_title_.isNull()) return;
    const int left = shot_.width() - 480;
    const LogsPanelPlaces panel{shot_.width()};
    ASSERT_TRUE(until([&] { return glyph_drawn(shot_, panel.close_button()) && ink(QRect(left + 22, 16, 40, 24)); }))
        << d_.keep(shot_);
    logs_title_ = shot_.copy(left + 6, 0, 94, title_height);
  }

  PanelsDriver& d_;
  std::size_t identity_opened_ = 0;
  QImage shot_;
  QImage row_icon_, row_word_, identity_title_, close_corner_, logs_title_;
};

// One part of the run: a panel alone or both over the table of widths, or the grip and the form.
// `identity_opened` counts the identity page's openings, each of which reloads its settings.
inline void side_panels_beside_the_settings_page(PanelsDriver& d, SidePanelsPart part, std::size_t& identity_opened) {
  SidePanelsBesideTheSettingsPage run(d);
  const auto counted = [&] { identity_opened = run.identity_opened(); };
  ASSERT_NO_FATAL_FAILURE(run.start());
  if (part == SidePanelsPart::narrow_windows) {
    ASSERT_NO_FATAL_FAILURE(run.the_close_button_is_the_way_back_in_narrow_windows());
    ASSERT_NO_FATAL_FAILURE(run.the_logs_panel_closes_by_its_button_in_narrow_windows());
    return counted();
  }
  if (part != SidePanelsPart::grip_and_form) {
    ASSERT_NO_FATAL_FAILURE(run.close_by_pointer_and_by_keys_at_every_width(part));
    return counted();
  }
  ASSERT_NO_FATAL_FAILURE(run.the_grip_keeps_the_width_it_shows());
  ASSERT_NO_FATAL_FAILURE(run.a_drag_that_changes_nothing_shown_keeps_the_width());
  ASSERT_NO_FATAL_FAILURE(run.the_keys_come_back_when_the_pointer_closes_the_log_text());
  ASSERT_NO_FATAL_FAILURE(run.tab_goes_round_the_custom_identity_form());
  counted();
}

}  // namespace korvo::launcher::testing
