// What lies over the grid as the user meets it: the built launcher on an X server of the case's
// own against the tests' daemon, driven by the pointer and the keys, seen through the screen and
// the requests the daemon records. Nothing under a cover sees the pointer, and nothing under a
// modal sees a key that is not the modal's own.
#include <gtest/gtest.h>

#include <QImage>
#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "desktop_setup.hpp"
#include "grid_places.hpp"
#include "korvo/protocol/text_form.hpp"
#include "korvo/testing/scratch.hpp"
#include "launcher_fixture.hpp"
#include "picker_places.hpp"

namespace korvo::launcher::testing {
namespace {

namespace p = protocol;
using korvo::testing::DaemonSocket;
namespace reply = korvo::testing::reply;

constexpr int tile_count = 30;

// The demo's two apps with their options' stores, and enough more for the grid to scroll: "App 2"
// (org.example.app2) and on. The Install button's package installs, and the archive is made at
// once.
korvo::testing::DaemonInventory covers_inventory(const std::string& home) {
  korvo::testing::DaemonInventory inventory = options_inventory();
  for (int i = 2; i < tile_count; ++i)
    inventory.installed_apps.push_back(
        {.details = {{.package_name = "org.example.app" + std::to_string(i), .label = "App " + std::to_string(i)}}});
  inventory.answers["InstallApp"] =
      p::response::InstalledApp{p::AppSummary{.details = {{.package_name = "com.example.racer", .label = "Racer"}}}};
  inventory.answers["CreateDiagnosticArchive"] = p::response::DiagnosticArchiveCreated{home + "/diag.zip", 0};
  return inventory;
}

// The whole screen's pixels, to compare two looks of it.
struct Shot {
  std::vector<std::uint32_t> pixels;
  int width = 0;
  int height = 0;
  std::uint32_t at(QPoint p) const { return pixels[std::size_t(p.y()) * std::size_t(width) + std::size_t(p.x())]; }
};

// How far apart two pixels are, in their most different channel.
int apart(std::uint32_t a, std::uint32_t b) {
  int most = 0;
  for (int shift : {0, 8, 16}) most = std::max(most, std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)));
  return most;
}
// A selected tile's icon, centred at `centre`, grown: its foot 55 px under the centre, past the
// plain icon's, in the icon's blue.
bool icon_grown(const Shot& s, QPoint centre) {
  const std::uint32_t rgb = s.at(centre + QPoint(0, 55));
  return int(rgb & 0xFF) > int(rgb >> 16 & 0xFF) + 80;
}
// The rail, at the window's left, and an entry's fill under the pointer, right of its label.
constexpr int rail_width = 288;
constexpr std::uint32_t rail_entry_lit = 0x25292F;

// The same look: the renderer may blend a pixel a step or two differently from one frame to the
// next, while anything that moved or changed its colour moves pixels far more.
bool alike(const Shot& a, const Shot& b) {
  if (a.width != b.width || a.height != b.height) return false;
  for (std::size_t i = 0; i < a.pixels.size(); ++i)
    if (apart(a.pixels[i], b.pixels[i]) > 12) return false;
  return true;
}

// The launcher in desktop mode over 30 apps, the first tile focused, with a package in its home.
// The covers below open and close themselves on it.
class CoverCase : public ::testing::Test {
 public:
  CoverCase() : session(covers_inventory(home.str())) {}

  void SetUp() override {
    korvo::testing::write_text(home / "Racer.apk", "PK");
    ASSERT_TRUE(session.launch({"--show-copy-bundle-path"}, {{"HOME", home.str()}})) << session.output();
    ASSERT_TRUE(session.wait_for_tile_focus(tile_count));
    places = GridPlaces::of(session.drawn_width(), tile_count);
    // The main hint bar's far end: nothing there answers the pointer. The window takes the
    // keyboard where the pointer clicked.
    neutral = QPoint(places.width - 10, int(desktop_window_size(1280, 800, 1).second) - 10);
    ASSERT_TRUE(session.click(neutral.x(), neutral.y()));
    reference = bare_with(0);
    ASSERT_TRUE(reference.has_value()) << saved("reference.png");
  }

  Shot shot() {
    Shot s;
    s.pixels = session.display().x11().screenshot(s.width, s.height);
    return s;
  }
  // The grid at rest with tile `index` selected by the pointer, and the pointer taken to the hint
  // bar's end, where nothing answers it.
  std::optional<Shot> bare_with(int index) { return bare_at(places.icon_centre(index)); }
  // The window at rest once the pointer has been at `at` (a tile's icon, which it selects, or a
  // rail entry, which it lights while it stays), left there or taken to the hint bar's end. At
  // rest: showing what the pointer made, and the same to the pixel across a frame the launcher
  // drew after it was asked for one, which a transition still running would have moved on. No
  // time the screen holds still tells a transition's end from a loaded machine holding one of
  // its frames. The pointer leaves a tile once the tile shows it selected: a launcher that met
  // the two moves at once would only see where the pointer went.
  std::optional<Shot> bare_at(QPoint at, bool pointer_stays = false) {
    const bool on_rail = at.x() < rail_width;
    const auto made = [&](const Shot& s) {
      if (on_rail) return !pointer_stays || apart(s.at({rail_width - 28, at.y()}), rail_entry_lit) <= 3;
      return icon_grown(s, at);
    };
    if (!session.move_pointer(at.x(), at.y())) return std::nullopt;
    if (!pointer_stays) {
      if (!on_rail && !eventually([&] { return icon_grown(shot(), at); })) return std::nullopt;
      if (!session.move_pointer(neutral.x(), neutral.y())) return std::nullopt;
    }
    std::optional<Shot> last;
    const bool rest = eventually([&] {
      if (!session.repainted()) return false;
      Shot now = shot();
      const bool same = last && now.pixels == last->pixels && made(now);
      last = std::move(now);
      return same;
    });
    if (!rest) return std::nullopt;
    return last;
  }
  // The first tile selected by the pointer again, the grid as at the start, the pointer at the
  // hint bar's end.
  ::testing::AssertionResult back_to_first_tile() {
    const QPoint first = places.icon_centre(0);
    if (!session.move_pointer(first.x(), first.y())) return ::testing::AssertionFailure() << "no pointer";
    if (auto shown = looks_like(*reference); !shown) return shown;
    if (!session.move_pointer(neutral.x(), neutral.y())) return ::testing::AssertionFailure() << "no pointer";
    return looks_like(*reference);
  }
  // Until the screen is this one; else where the last look differed.
  ::testing::AssertionResult looks_like(const Shot& expected) {
    Shot now;
    if (eventually([&] { return alike(now = shot(), expected); })) return ::testing::AssertionSuccess();
    if (now.width != expected.width || now.height != expected.height) return ::testing::AssertionFailure() << "another size";
    int differ = 0;
    QRect where;
    for (int y = 0; y < now.height; ++y)
      for (int x = 0; x < now.width; ++x)
        if (apart(now.at({x, y}), expected.at({x, y})) > 12) {
          ++differ;
          where |= QRect(x, y, 1, 1);
        }
    return ::testing::AssertionFailure() << differ << " pixels differ, from (" << where.left() << ", " << where.top()
                                         << ") to (" << where.right() << ", " << where.bottom() << ")";
  }
  // Until something covers tile 1: a scrim, a backdrop, the picker or the installing overlay.
  bool tile_covered() {
    const QPoint probe = places.icon_centre(1);
    return eventually([&] { return apart(shot().at(probe), reference->at(probe)) > 12; });
  }
  bool keys(const std::string& key, int times) {
    for (int i = 0; i < times; ++i)
      if (!session.key(key)) return false;
    return true;
  }
  // The options view of the focused tile, Notes, shown over the grid.
  bool open_options() {
    const std::size_t loads = session.request_count("GetPermissions");
    return session.key("space") && session.wait_for_request("GetPermissions", loads + 1) && tile_covered();
  }
  // The file picker, by a click on the Install button, once it lists the home's one package.
  bool open_picker() {
    const QPoint install = places.install_button();
    return session.click(install.x(), install.y()) && session.move_pointer(neutral.x(), neutral.y()) &&
           eventually([&] {
             const QImage s = screen();
             const auto picker = PickerPlaces::find(s, places.width);
             return picker && picker->lists(s, 1, 0);
           });
  }
  QImage screen() {
    const std::string path = home.str() + "/screen.png";
    return session.screenshot(path) ? QImage(QString::fromStdString(path)) : QImage();
  }
  // Kept under the build folder, for a look at what the user saw.
  std::string saved(const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(KORVO_BINARY_DIR) / "test-screens";
    std::filesystem::create_directories(dir);
    session.screenshot((dir / name).string());
    return (dir / name).string();
  }
  // The admin requests the daemon received that name one of these packages.
  std::vector<std::string> naming(const std::vector<std::string>& packages) {
    std::vector<std::string> found;
    for (const auto& payload : admin_payloads(session.daemon())) {
      const std::string text = p::to_text_form(payload);
      for (const std::string& package : packages)
        if (text.find('"' + package + '"') != std::string::npos) found.push_back(text);
    }
    return found;
  }
  // The error dialog, its card's icon disc (#E0726D at 14 % over the card) in sight.
  bool error_dialog_shown() {
    return eventually([&] {
      const Shot now = shot();
      return std::ranges::count_if(now.pixels, [](std::uint32_t rgb) { return apart(rgb, 0x35292E) <= 6; }) > 1000;
    });
  }
  // The confirmation, its accent button faded in.
  bool confirmation_shown() {
    return eventually([&] {
      const Shot now = shot();
      return std::ranges::count_if(now.pixels, [](std::uint32_t rgb) { return apart(rgb, 0x3EA6FF) <= 6; }) > 4000;
    });
  }
  // Space on the focused tile opens its options, which the daemon sees as one more
  // GetPermissions: pressed after the gestures, it comes after anything they sent.
  bool barrier() {
    const std::size_t loads = session.request_count("GetPermissions");
    return session.key("space") && session.wait_for_request("GetPermissions", loads + 1);
  }

  korvo::testing::TempDir home;
  LauncherSession session;
  GridPlaces places = GridPlaces::of(1280, tile_count);
  QPoint neutral;
  std::optional<Shot> reference;
};

// A cover, how the keys or a click open it over the grid, and how it is closed again: `after_left`
// when a left click on its scrim has already done its own part.
struct Cover {
  std::string name;
  std::function<bool(CoverCase&)> open;
  std::function<bool(CoverCase&, bool after_left)> close;
  // The places under its scrim (the first takes the left click) and under its panel.
  std::vector<QPoint> spots(const GridPlaces& g) const { return spot_of ? spot_of(g) : std::vector{g.icon_centre(2), g.icon_centre(4)}; }
  std::function<std::vector<QPoint>(const GridPlaces&)> spot_of = {};
};

// The case's name in the test's.
void PrintTo(const Cover& cover, std::ostream* out) { *out << cover.name; }

// The options view, and the sheet of its row `row` over it, by the keys, once the sheet's panel
// hides the app's icon at the head of the options panel: a press before then could land on the
// options view.
bool open_sheet(CoverCase& c, int row) {
  // Above the letter on the icon's blue.
  const QPoint icon(c.places.width - 440 + 56, 35);
  const auto blue = [&] {
    const std::uint32_t rgb = c.shot().at(icon);
    return int(rgb & 0xFF) > int(rgb >> 16 & 0xFF) + 120;
  };
  return c.open_options() && eventually(blue) && c.keys("Down", row) && c.session.key("Return") &&
         eventually([&] { return !blue(); });
}

const std::vector<Cover>& covers() {
  // A dialog's card may stand over the first row's middle: the backdrop takes the left click
  // beside it.
  const auto beside_the_card = [](const GridPlaces& g) { return std::vector{g.icon_centre(4), g.icon_centre(2)}; };
  const auto escapes = [](int all, int by_left) {
    return [all, by_left](CoverCase& c, bool after_left) { return c.keys("Escape", after_left ? all - by_left : all); };
  };
  static const std::vector<Cover> list = {
      {"options_view", [](CoverCase& c) { return c.open_options(); }, escapes(1, 1)},
      // Twice as wide on a desktop, its panel covers the whole page and its scrim the rail only:
      // App Stores is under the scrim, a tile under the panel.
      {"controls_sheet", [](CoverCase& c) { return open_sheet(c, 0); }, escapes(2, 1),
       [](const GridPlaces& g) { return std::vector{QPoint(104, 153), g.icon_centre(2)}; }},
      {"permissions_sheet", [](CoverCase& c) { return open_sheet(c, 1); }, escapes(2, 1)},
      {"identity_sheet", [](CoverCase& c) { return open_sheet(c, 2); }, escapes(2, 1)},
      {"graphics_sheet", [](CoverCase& c) { return open_sheet(c, 3); }, escapes(2, 1)},
      {"storage_sheet", [](CoverCase& c) { return open_sheet(c, 4); }, escapes(2, 1)},
      // On the screen before the pointer comes: its backdrop only takes a click pressed after.
      {"confirmation", [](CoverCase& c) { return open_sheet(c, 5) && c.confirmation_shown(); },
       escapes(2, 1), beside_the_card},
      {"error_dialog",
       [](CoverCase& c) {
         c.session.daemon().script(DaemonSocket::Admin, "LaunchApp", reply::Admin{p::response::Error{"no such app"}});
         const std::size_t launches = c.session.request_count("LaunchApp");
         return c.session.key("Return") && c.session.wait_for_request("LaunchApp", launches + 1) && c.tile_covered();
       },
       escapes(1, 1), beside_the_card},
      // From the rail's "Create diagnostic archive"; closed by the keys, the focus goes back to
      // the grid's first tile as it left.
      {"archive_dialog",
       [](CoverCase& c) {
         const std::size_t made = c.session.request_count("CreateDiagnosticArchive");
         return c.session.key("Left") && c.keys("Up", 7) && c.keys("Down", 5) && c.session.key("Return") &&
                c.session.wait_for_request("CreateDiagnosticArchive", made + 1) && c.tile_covered();
       },
       [](CoverCase& c, bool after_left) { return after_left || (c.session.key("Escape") && c.session.key("Right")); },
       beside_the_card},
      {"file_picker", [](CoverCase& c) { return c.open_picker(); }, escapes(1, 0), beside_the_card},
      // While the daemon holds the install of the picker's one package. The overlay comes once
      // the install has begun, after the picker's card has gone: it darkens a tile far more than
      // the picker's fading backdrop (#0D0E12 at 85 % against #06070A at 66 %).
      {"installing_overlay",
       [](CoverCase& c) {
         c.session.daemon().script(DaemonSocket::Admin, "InstallApp", reply::Held{});
         const std::size_t installs = c.session.request_count("InstallApp");
         const QPoint probe = c.places.icon_centre(1);
         const auto overlaid = [&] {
           const std::uint32_t rgb = c.shot().at(probe);
           return std::max({rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF}) < 70;
         };
         return c.open_picker() && c.session.key("Return") && c.session.wait_for_request("InstallApp", installs + 1) &&
                eventually([&] { return !PickerPlaces::find(c.screen(), c.places.width); }) && eventually(overlaid);
       },
       // The install is let go of once the launcher has drawn a frame after the gestures, and so
       // has met them: its end, met first, would take the overlay from under them.
       [](CoverCase& c, bool) {
         if (!c.session.repainted()) return false;
         c.session.daemon().release_held();
         return true;
       }},
  };
  return list;
}

class NothingUnderACover : public CoverCase, public ::testing::WithParamInterface<Cover> {};

// Hover, a left, right and middle press and three turns of the wheel over the tiles under each
// cover: nothing beneath answers. The daemon hears of no covered tile's app (a right click would
// have opened its options behind the cover, a left one launched it) and, once the cover has gone,
// the grid looks as it did: the same tile selected, nothing launching, not scrolled. A left
// click on the scrim does the cover's own part, and the tile under the pointer is then the one
// selected, as hovering it would.
TEST_P(NothingUnderACover, SeesThePointer) {
  const Cover& cover = GetParam();
  const std::vector<QPoint> spots = cover.spots(places);
  // The tiles under the spots (a spot may be on the rail), and their apps.
  std::vector<int> tiles;
  for (const QPoint& spot : spots)
    for (int i = 2; i < tile_count; ++i)
      if (places.icon_centre(i).y() == spot.y() && std::abs(places.icon_centre(i).x() - spot.x()) < 74) tiles.push_back(i);
  ASSERT_FALSE(tiles.empty());
  std::vector<std::string> covered;
  for (int i : tiles) covered.push_back("org.example.app" + std::to_string(i));
  // The window with the pointer on the scrim's spot, as a left click leaves it: the tile there
  // selected, or the rail's entry lit.
  const std::optional<Shot> after_left = bare_at(spots.front(), true);
  ASSERT_TRUE(after_left) << saved("after-left.png");

  struct Gesture {
    const char* name;
    std::function<bool(QPoint)> at;
  };
  const std::vector<Gesture> gestures = {
      {"hover", [&](QPoint at) { return session.move_pointer(at.x(), at.y()); }},
      {"right", [&](QPoint at) { return session.click(at.x(), at.y(), 3); }},
      {"middle", [&](QPoint at) { return session.click(at.x(), at.y(), 2); }},
      {"wheel",
       [&](QPoint at) {
         for (int turn = 0; turn < 3; ++turn)
           if (!session.click(at.x(), at.y(), 5)) return false;
         return true;
       }},
      {"left", [&](QPoint at) { return session.click(at.x(), at.y(), 1); }},
  };
  for (const Gesture& gesture : gestures) {
    SCOPED_TRACE(gesture.name);
    const bool left = std::string(gesture.name) == "left";
    ASSERT_TRUE(back_to_first_tile()) << saved(cover.name + "-bare.png");
    ASSERT_TRUE(cover.open(*this)) << saved(cover.name + "-open.png") << session.output();
    for (const QPoint& spot : spots) {
      ASSERT_TRUE(gesture.at(spot));
      if (left) break;
    }
    ASSERT_TRUE(left || session.move_pointer(neutral.x(), neutral.y()));
    ASSERT_TRUE(cover.close(*this, left));
    EXPECT_TRUE(looks_like(left ? *after_left : *reference)) << saved(cover.name + "-" + gesture.name + ".png");
    EXPECT_EQ(naming(covered), std::vector<std::string>{});
  }
  ASSERT_TRUE(back_to_first_tile());
  ASSERT_TRUE(barrier());
  EXPECT_EQ(naming(covered), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(EndToEnd, NothingUnderACover, ::testing::ValuesIn(covers()),
                         [](const ::testing::TestParamInfo<Cover>& info) { return info.param.name; });

// A modal and the keys that are not its own.
struct Modal {
  std::string cover;
  std::vector<std::string> keys;
};
void PrintTo(const Modal& modal, std::ostream* out) { *out << modal.cover; }

class NothingUnderAModal : public CoverCase, public ::testing::WithParamInterface<Modal> {};

// Each modal takes the keys that are not its own and does nothing with them: once it is closed
// the grid looks as it did (the same tile selected, nothing typed into the search), and the
// daemon was asked to open no app and no app's options.
TEST_P(NothingUnderAModal, SeesAStrayKey) {
  const Modal& modal = GetParam();
  const auto cover = std::ranges::find(covers(), modal.cover, &Cover::name);
  ASSERT_NE(cover, covers().end());
  ASSERT_TRUE(back_to_first_tile());
  ASSERT_TRUE(cover->open(*this)) << saved(modal.cover + "-open.png") << session.output();
  const std::size_t loads = session.request_count("GetPermissions"), launches = session.request_count("LaunchApp");
  for (const std::string& key : modal.keys) ASSERT_TRUE(session.key(key));
  ASSERT_TRUE(cover->close(*this, false));
  EXPECT_TRUE(looks_like(*reference)) << saved(modal.cover + "-keys.png");
  ASSERT_TRUE(barrier());
  EXPECT_EQ(session.request_count("GetPermissions"), loads + 1);
  EXPECT_EQ(session.request_count("LaunchApp"), launches);
}

// The arrows, Tab and Backtab, Delete, F9, a letter and, but for the archive dialog whose own it
// is, Space.
const std::vector<std::string> stray = {"Left", "Right", "Up", "Down", "Tab", "ISO_Left_Tab", "Delete", "F9", "x"};
std::vector<std::string> with_space(std::vector<std::string> keys) {
  keys.push_back("space");
  return keys;
}
INSTANTIATE_TEST_SUITE_P(EndToEnd, NothingUnderAModal,
                         ::testing::Values(Modal{"confirmation", with_space(stray)}, Modal{"error_dialog", with_space(stray)},
                                           Modal{"archive_dialog", stray}, Modal{"file_picker", with_space(stray)}),
                         [](const ::testing::TestParamInfo<Modal>& info) { return info.param.cover; });

// The file picker keeps the keys when a dialog opens under it: a launch the daemon refuses once
// the picker is open brings the error dialog under the picker (the window beside the picker's
// card darkens under both backdrops), and Escape then closes the picker, not the hidden dialog;
// the next Escape closes the dialog.
TEST_F(CoverCase, TheFilePickerKeepsTheKeysFromADialogThatOpensUnderIt) {
  session.daemon().script(DaemonSocket::Admin, "LaunchApp", reply::Held{});
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.wait_for_request("LaunchApp"));
  ASSERT_TRUE(open_picker()) << saved("picker-over-launch.png");
  // On the rail, beside the picker's card.
  const QPoint beside(60, 400);
  const std::uint32_t picker_alone = shot().at(beside);
  session.daemon().release_held();
  ASSERT_TRUE(eventually([&] {
    const std::uint32_t now = shot().at(beside);
    return apart(now, picker_alone) > 4 && (now & 0xFF) < (picker_alone & 0xFF);
  })) << saved("picker-over-error.png");
  ASSERT_TRUE(session.key("Escape"));
  EXPECT_TRUE(eventually([&] { return !PickerPlaces::find(screen(), places.width); })) << saved("picker-escape.png");
  EXPECT_TRUE(error_dialog_shown()) << saved("error-after-picker.png");
  ASSERT_TRUE(session.key("Escape"));
  EXPECT_TRUE(looks_like(*reference)) << saved("after-error.png");
}

// A right click on a tile opens its options while the search field has the keyboard: the view
// takes the keys all the same, as when Space opened it. A letter types nothing into the search
// and Escape closes the view first, leaving the grid as the search had left it; the arrows and
// Return walk its rows to Clear data, asked and sent for the clicked tile's app.
TEST_F(CoverCase, TheOptionsViewTakesTheKeysFromTheSearchField) {
  session.daemon().script(DaemonSocket::Admin, "ClearAppData", reply::Admin{p::response::Ack{}});
  const QPoint search(288 + 32 + 100, 24 + 22);
  // "2" searched for: App 2, App 12 and App 20 to App 29, twelve tiles. Escape leaves the field.
  ASSERT_TRUE(session.click(search.x(), search.y()));
  ASSERT_TRUE(session.type("2"));
  const QPoint past_the_last = places.icon_centre(12);
  ASSERT_TRUE(eventually([&] { return apart(shot().at(past_the_last), reference->at(past_the_last)) > 12; }))
      << saved("searched.png");
  ASSERT_TRUE(session.key("Escape"));
  const std::optional<Shot> searched = bare_with(0);
  ASSERT_TRUE(searched) << saved("searched-bare.png");
  // Into the field again, then a right click on App 2: its options over the grid.
  const auto options_by_right_click = [&] {
    const std::size_t loads = session.request_count("GetPermissions");
    const QPoint tile = places.icon_centre(0), probe = places.icon_centre(1);
    return session.click(search.x(), search.y()) && session.click(tile.x(), tile.y(), 3) &&
           session.wait_for_request("GetPermissions", loads + 1) &&
           session.move_pointer(neutral.x(), neutral.y()) &&
           eventually([&] { return apart(shot().at(probe), searched->at(probe)) > 12; });
  };
  ASSERT_TRUE(options_by_right_click()) << saved("right-click-options.png");
  ASSERT_TRUE(session.key("1"));
  ASSERT_TRUE(session.key("Escape"));
  EXPECT_TRUE(looks_like(*searched)) << saved("right-click-escape.png");

  ASSERT_TRUE(options_by_right_click()) << saved("right-click-options-again.png");
  ASSERT_TRUE(keys("Down", 5));
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(confirmation_shown()) << saved("right-click-clear-data.png");
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.wait_for_request("ClearAppData"));
  const auto cleared = admin_payloads<p::request::ClearAppData>(session.daemon());
  ASSERT_EQ(cleared.size(), 1u);
  EXPECT_EQ(cleared[0].package_name, "org.example.app2");
  EXPECT_EQ(session.request_count("LaunchApp"), 0u);
}

// Return held on a tile whose launch the daemon refuses: the error dialog opens under the held
// key, and X's repeats of it answer nothing (the server's own repeats are off; the case sends
// them once the dialog is on the screen): the dialog stays, the daemon is asked for no logs
// (Report a problem) and no second launch. A fresh Return after the release reports the
// problem as it always does.
TEST_F(CoverCase, AHeldReturnLeavesAloneTheErrorDialogItOpened) {
  ASSERT_TRUE(session.display().x11().set_auto_repeat(false));
  session.daemon().script(DaemonSocket::Admin, "LaunchApp", reply::Admin{p::response::Error{"no such app"}});
  ASSERT_TRUE(session.key_down("Return"));
  ASSERT_TRUE(session.wait_for_request("LaunchApp"));
  ASSERT_TRUE(error_dialog_shown()) << saved("held-return-error.png");
  ASSERT_TRUE(session.key_repeat(0xFF0D, 5));
  ASSERT_TRUE(session.key_up("Return"));
  EXPECT_TRUE(error_dialog_shown()) << saved("held-return-repeated.png");
  ASSERT_TRUE(session.key("Return"));
  ASSERT_TRUE(session.wait_for_request("GetLogs"));
  // The open logs reload with the grid every three seconds: their count says nothing here. A
  // repeat that had reported the problem would have left the next ones to launch the app again.
  ASSERT_TRUE(barrier());
  EXPECT_EQ(session.request_count("LaunchApp"), 1u);
}

}  // namespace
}  // namespace korvo::launcher::testing
