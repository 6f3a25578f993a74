// The confirmation as its users meet it: the built launcher on a private X server against the
// tests' daemon, driven by keys, seen through screenshots and the requests the daemon records.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "grid_places.hpp"
#include "korvo/testing/scratch.hpp"
#include "launcher_fixture.hpp"
#include "picker_places.hpp"

namespace korvo::launcher::testing {
namespace {

namespace p = protocol;

constexpr std::uint32_t window_background = 0x14161B;

QColor colour_of(std::uint32_t rgb) { return QColor::fromRgb(rgb); }

// Each channel within the tolerance.
bool near(QColor a, QColor b, int tolerance) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

// The colour under the dialog's backdrop: #06070A at 66 % over what was there.
QColor dimmed(QColor under) {
  const auto mix = [](int below, int over) { return int(below * 0.34 + over * 0.66 + 0.5); };
  return QColor(mix(under.red(), 0x06), mix(under.green(), 0x07), mix(under.blue(), 0x0a));
}

// The apps' options open without a failure, and Clear data is done when confirmed.
korvo::testing::DaemonInventory dialog_inventory() {
  auto inventory = options_inventory();
  inventory.answers["ClearAppData"] = p::response::Ack{};
  return inventory;
}

class DialogEndToEnd : public ::testing::Test {
 protected:
  DialogEndToEnd() : session(dialog_inventory()) {}
  void SetUp() override {
    // A package in the home folder, where the file picker starts.
    korvo::testing::write_text(dir / "Racer.apk", "PK");
    ASSERT_TRUE(session.launch({}, {{"HOME", dir.str()}})) << session.output();
    // The first tile takes the keyboard's focus once the grid has its apps: its glow shows.
    ASSERT_TRUE(session.wait_for_tile_focus());
    places = GridPlaces::of(session.drawn_width(), 2);
    probe = places.icon_centre(0) - QPoint(30, 30);
    // The tile's face can be drawn after the glow, and a loaded machine can show the background
    // there long enough to pass for the grid at rest: every colour is read over the face.
    ASSERT_TRUE(eventually([&] { return at(probe) != colour_of(window_background); })) << saved("no-tile.png");
  }
  QColor at(QPoint point) { return colour_of(session.pixel(point.x(), point.y()).value_or(0)); }
  bool dialog_shown() {
    return eventually([&] { return near(at(probe), dimmed(under), 3); });
  }
  bool dialog_gone() {
    return eventually([&] { return near(at(probe), under, 3); });
  }
  // The whole screen, as the user sees it.
  QImage screen() {
    const std::string path = dir.str() + "/screen.png";
    if (!session.screenshot(path)) return {};
    return QImage(QString::fromStdString(path));
  }
  // The pixels of the screen near the colour.
  int count_near(QColor colour) {
    const QImage shot = screen();
    int found = 0;
    for (int y = 0; y < shot.height(); ++y)
      for (int x = 0; x < shot.width(); ++x) found += near(shot.pixelColor(x, y), colour, 6) ? 1 : 0;
    return found;
  }
  // The probe's colour at rest (a sheet has slid in, a fade has ended): the same across a frame
  // the launcher drew after it was asked for one, which a fade still running would have moved
  // on. No time the probe holds still tells a fade's end from a loaded machine holding one of its
  // frames.
  QColor settled() {
    std::optional<QColor> last;
    QColor now;
    eventually([&] {
      if (!session.repainted()) return false;
      now = at(probe);
      const bool same = last == now;
      last = now;
      return same;
    });
    return now;
  }
  // Space opens the first app's options view; Return on its row opens the confirmation over it.
  bool ask_from_option_row(int row) {
    bare = settled();
    session.key("space");
    if (!session.wait_for_request("GetPermissions")) return false;
    // The options view's scrim dims the tile too.
    if (!eventually([&] { return at(probe) != bare; })) return false;
    under = settled();
    for (int i = 0; i < row; ++i) session.key("Down");
    session.key("Return");
    return dialog_shown();
  }
  // Kept under the build folder, for a look at what the user saw.
  std::string saved(const std::string& name) {
    const std::string shots = std::string(KORVO_BINARY_DIR) + "/test-screens";
    std::filesystem::create_directories(shots);
    session.screenshot(shots + "/" + name);
    return shots + "/" + name;
  }
  std::size_t clears() { return admin_payloads<p::request::ClearAppData>(session.daemon()).size(); }
  // Space on the grid's focused tile opens its options, which the daemon sees as one more
  // GetPermissions: pressed after the keys under test, it arrives after anything they sent. It is
  // pressed once, when the grid shows bare again (what was over it has closed) with the tile's
  // glow: before that, the launcher would meet it while still closing and leave it unanswered.
  bool barrier() {
    const std::size_t loads = session.request_count("GetPermissions");
    return eventually([&] { return near(at(probe), bare, 3); }) && session.wait_for_tile_focus() &&
           session.key("space") && session.wait_for_request("GetPermissions", loads + 1);
  }

  korvo::testing::TempDir dir;
  LauncherSession session;
  GridPlaces places = GridPlaces::of(1280, 2);
  // A point of the first tile, bright enough to tell each layer over it.
  QPoint probe;
  // The probe with nothing over the grid, and under the dialog.
  QColor bare;
  QColor under;
};

// The options view's sixth row is Clear data, the seventh Uninstall.
TEST_F(DialogEndToEnd, ClearDataIsAskedOnceAndSentOnlyOnConfirmation) {
  ASSERT_TRUE(ask_from_option_row(5));
  // Not destructive: the confirming button in the accent, once the card has faded in.
  EXPECT_TRUE(eventually([&] { return count_near(QColor("#3ea6ff")) > 4000; }));
  session.key("Escape");
  ASSERT_TRUE(dialog_gone());
  EXPECT_EQ(clears(), 0u);

  // The options view stayed open, still dimming the grid, on its row: Return asks again.
  session.key("Return");
  ASSERT_TRUE(dialog_shown());
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("ClearAppData")) << session.output();
  // Accepting closes the options view with the dialog.
  EXPECT_TRUE(eventually([&] { return near(at(probe), bare, 3); }));
  ASSERT_TRUE(barrier());
  const auto sent = admin_payloads<p::request::ClearAppData>(session.daemon());
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].package_name, "org.example.notes");
}

TEST_F(DialogEndToEnd, UninstallIsAskedInRedAndEscapeSendsNothing) {
  ASSERT_TRUE(ask_from_option_row(6));
  // The destructive confirming button: 192 × 48 less its label.
  EXPECT_TRUE(eventually([&] { return count_near(QColor("#d8554f")) > 6000; }));
  const std::string shot = std::string(KORVO_BINARY_DIR) + "/test-screens";
  std::filesystem::create_directories(shot);
  session.screenshot(shot + "/uninstall-confirmation.png");
  session.key("Escape");
  ASSERT_TRUE(dialog_gone());
  // Escape again closes the options view, back on the grid.
  session.key("Escape");
  ASSERT_TRUE(barrier());
  EXPECT_TRUE(admin_payloads<p::request::UninstallApp>(session.daemon()).empty());
}

// A failed action the user started shows the error dialog, once per failure, over whatever it
// came from; Escape closes it. A refresh that fails shows nothing.
TEST_F(DialogEndToEnd, EachFailedActionShowsTheErrorDialogAndAFailedRefreshNone) {
  using korvo::testing::DaemonSocket;
  namespace reply = korvo::testing::reply;
  const auto refused = [](const char* why) { return reply::Admin{p::response::Error{why}}; };
  // The error card's icon disc: #E0726D at 14 % over the card.
  const QColor disc("#35292e");
  const auto error_card = [&] { return eventually([&] { return count_near(disc) > 1000; }); };
  bare = under = settled();

  // Return launches the focused tile.
  session.daemon().script(DaemonSocket::Admin, "LaunchApp", refused("no such app"));
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("LaunchApp"));
  ASSERT_TRUE(dialog_shown());
  EXPECT_TRUE(error_card()) << saved("error-dialog.png");
  session.key("Escape");
  ASSERT_TRUE(dialog_gone());

  // Clear data from the options view, confirmed: the confirmation and the view close, the error
  // dialog opens over the grid.
  session.daemon().script(DaemonSocket::Admin, "ClearAppData", refused("locked"));
  ASSERT_TRUE(ask_from_option_row(5));
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("ClearAppData"));
  under = bare;
  ASSERT_TRUE(dialog_shown());
  EXPECT_TRUE(error_card());
  session.key("Escape");
  ASSERT_TRUE(dialog_gone());

  // A refresh that fails, then the next one: nothing over the grid.
  const std::size_t lists = session.request_count("ListInstalledApps");
  session.daemon().script(DaemonSocket::Admin, "ListInstalledApps", refused("down"));
  ASSERT_TRUE(session.wait_for_request("ListInstalledApps", lists + 2));
  EXPECT_TRUE(near(at(probe), bare, 3));
  EXPECT_LT(count_near(disc), 100);
}

// The file picker is the launcher's own, dark, with its filter's text whole; keys alone walk its
// folders and choose a package (Return into a folder or on a file, Backspace or Alt+Up to the
// parent, Down to the next row), or a path typed after Ctrl+L. It hands the keyboard back to
// where it was however it closes: after it, Down from the toolbar's Install focuses the first
// tile again and Space opens its options. The error dialog of a chosen package that fails to
// install closes with Escape.
TEST_F(DialogEndToEnd, TheDarkFilePickerWalksFoldersByKeysAndTheKeysWorkAfterItHoweverItCloses) {
  using korvo::testing::DaemonSocket;
  namespace reply = korvo::testing::reply;
  session.daemon().script(DaemonSocket::Admin, "InstallApp", reply::Admin{p::response::Error{"no space left"}});
  // Listed under the filter of every package kind: the folder first, then Racer.apk; in the
  // folder, Kart.xapk alone.
  korvo::testing::write_text(dir / "more/Kart.xapk", "PK");
  korvo::testing::write_text(dir / "more/readme.txt", "not a package");
  // The error card's icon disc: #E0726D at 14 % over the card.
  const QColor disc("#35292e");
  bare = settled();
  // The picker once it shows `rows` rows, row `current` the current one: the state its next key
  // needs, since the folder is listed after the picker shows it.
  PickerPlaces picker;
  const auto shows = [&](int rows, int current) {
    return eventually([&] {
      const QImage shot = screen();
      const auto found = PickerPlaces::find(shot, places.width);
      if (!found) return false;
      picker = *found;
      return picker.lists(shot, rows, current);
    });
  };
  struct Way {
    const char* name;
    std::function<bool()> close;
    std::optional<std::string> chosen;
  };
  const Way ways[] = {
      {"Escape", [&] { return session.key("Escape"); }, std::nullopt},
      {"Return into the folder, Return on its package",
       [&] { return session.key("Return") && shows(1, 0) && session.key("Return"); }, dir / "more/Kart.xapk"},
      {"into the folder, Backspace back to it, Down to the package",
       [&] {
         return session.key("Return") && shows(1, 0) && session.key("BackSpace") && shows(2, 0) && session.key("Down") &&
                shows(2, 1) && session.key("Return");
       },
       dir / "Racer.apk"},
      {"into the folder, Alt+Up back to it, Down to the package",
       [&] {
         return session.key("Return") && shows(1, 0) && session.key("alt+Up") && shows(2, 0) && session.key("Down") &&
                shows(2, 1) && session.key("Return");
       },
       dir / "Racer.apk"},
      {"a path typed into the location field, and Return",
       [&] { return session.key("ctrl+l") && session.type(dir / "more/Kart.xapk") && session.key("Return"); },
       dir / "more/Kart.xapk"},
  };
  std::vector<std::string> chosen;
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    // Up to the toolbar's search box, Right to Install, Return opens the picker.
    session.key("Up");
    session.key("Right");
    session.key("Return");
    ASSERT_TRUE(shows(2, 0)) << saved("picker.png");
    {
      // Dark: the current row, the path field and the filter; the filter's text at its full width,
      // "Android packages (*.apk *.xapk *.apkm *.aab *.esb)", with the box going on past it.
      const QImage shot = screen();
      EXPECT_TRUE(dark(shot.pixelColor(picker.row_fill(0)))) << saved("picker.png");
      EXPECT_TRUE(dark(shot.pixelColor(picker.path_fill()))) << saved("picker.png");
      EXPECT_TRUE(dark(shot.pixelColor(picker.filter_fill()))) << saved("picker.png");
      const QRect filter = picker.filter_row();
      int first = -1, last = -1;
      for (int x = filter.left(); x < filter.left() + filter.width() / 2 + 100; ++x)
        for (int y = filter.top() + 12; y < filter.bottom() - 12; ++y)
          if (qGray(shot.pixel(x, y)) > 150) {
            if (first < 0) first = x;
            last = x;
          }
      EXPECT_GT(last - first, 320) << saved("picker.png");
      EXPECT_TRUE(dark(shot.pixelColor(last + 12, filter.center().y()))) << saved("picker.png");
    }
    ASSERT_TRUE(way.close()) << saved("picker.png");
    if (way.chosen) {
      chosen.push_back(*way.chosen);
      ASSERT_TRUE(session.wait_for_request("InstallApp", chosen.size())) << saved("picker.png");
      ASSERT_TRUE(eventually([&] { return count_near(disc) > 1000; })) << saved("install-failed.png");
      session.key("Escape");
      ASSERT_TRUE(eventually([&] { return count_near(disc) < 100; })) << saved("install-failed.png");
    } else {
      ASSERT_TRUE(eventually([&] { return !PickerPlaces::find(screen(), places.width); })) << saved("picker.png");
    }
    session.key("Down");
    ASSERT_TRUE(barrier()) << saved("after-picker.png");
    // Escape closes the options view again, for the next way, once its scrim is over the tile:
    // until then the grid looks bare already. The next way's keys wait for the tile's focus.
    ASSERT_TRUE(eventually([&] { return !near(at(probe), bare, 3); })) << saved("after-picker.png");
    session.key("Escape");
    ASSERT_TRUE(eventually([&] { return near(at(probe), bare, 3); }) && session.wait_for_tile_focus())
        << saved("after-picker.png");
  }
  std::vector<std::string> sent;
  for (const auto& install : admin_payloads<p::request::InstallApp>(session.daemon())) sent.push_back(install.apk_path);
  EXPECT_EQ(sent, chosen);
}

}  // namespace
}  // namespace korvo::launcher::testing
