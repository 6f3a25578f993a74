// The App Stores and Extensions pages as their users meet them: the built launcher on a private X
// server against the tests' daemon, driven by clicks and keys, seen through the screen's pixels
// and the requests the daemon records.
#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "desktop_setup.hpp"
#include "image_files.hpp"
#include "korvo/testing/scratch.hpp"
#include "launcher_fixture.hpp"
#include "picker_places.hpp"

namespace korvo::launcher::testing {
namespace {

namespace p = protocol;
namespace img = korvo::ui_common::testing;
using korvo::testing::DaemonSocket;
namespace reply = korvo::testing::reply;
using namespace std::chrono_literals;

constexpr QPoint rail_app_stores{100, 153};
constexpr QPoint rail_extensions{100, 205};
// The page's header, then rows 88 high, 12 apart.
constexpr int first_row_top = 24 + 47 + 12;
int row_centre(int row) { return first_row_top + row * 100 + 44; }

bool near(QColor a, QColor b, int tolerance = 12) {
  return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
         std::abs(a.blue() - b.blue()) <= tolerance;
}

p::ExtensionEntry extension(std::string id, std::string name, bool installed, bool running) {
  p::ExtensionEntry e{.id = std::move(id), .display_name = std::move(name), .version = "1.0"};
  e.installed = installed;
  e.running = running;
  e.live_enabled = true;
  return e;
}

class PagesEndToEnd : public ::testing::Test {
 protected:
  explicit PagesEndToEnd() : session(inventory()) {}

  static korvo::testing::DaemonInventory inventory() {
    auto inventory = korvo::testing::demo_inventory();
    inventory.modules = korvo::testing::ModuleStore{
        .extensions = {extension("pad", "Gamepad bridge", true, true), extension("old", "Old tools", true, false)},
        .app_stores = {{"zeta", "org.zeta.store", "Zeta Store", "Apps from Zeta", "https://zeta", false, std::nullopt},
                       {"alpha", "org.alpha.store", "alpha market", "Apps from Alpha", "https://alpha", true,
                        std::nullopt}}};
    return inventory;
  }

  void SetUp() override {
    // Started in the home folder as a desktop starts it: the bundle chooser opens where the
    // launcher was started.
    ASSERT_TRUE(session.launch({}, {{"HOME", home.str()}}, home.str())) << session.output();
    ASSERT_TRUE(session.wait_for_request("ListInstalledApps"));
  }

  // The window's width on the screen (it starts at the left edge over the black root window),
  // once the window has been fitted: it shows first at its own size, then takes the screen's.
  void measure() {
    const auto measured = [&] {
      const QImage screen = shot();
      int x = screen.width() - 1;
      while (x > 0 && screen.pixelColor(x, 300) == QColor(Qt::black)) --x;
      return x + 1;
    };
    eventually([&] { return measured() == int(desktop_window_size(1280, 800, 1).first); });
    width = measured();
  }

  QImage shot() {
    const std::string path = shots.str() + "/shot.png";
    session.screenshot(path);
    return QImage(QString::fromStdString(path));
  }
  // Read off a whole screenshot, as the user sees the screen.
  QColor at(QPoint point) { return shot().pixelColor(point); }
  bool shows(QPoint point, QColor colour, int tolerance = 12) {
    return eventually([&] { return near(at(point), colour, tolerance); });
  }
  // Kept under the build folder, for a look at what the user saw.
  std::string saved(const std::string& name) {
    std::filesystem::create_directories(KORVO_BINARY_DIR "/test-screens");
    const std::string path = KORVO_BINARY_DIR "/test-screens/" + name;
    session.screenshot(path);
    return path;
  }
  void click(QPoint point, int button = 1) { session.click(point.x(), point.y(), button); }
  // The rows' right edge on a page whose column is at most `column` wide.
  int rows_right(int column) const {
    const int page = width - 288;
    const int content = std::min(page, column);
    return 288 + (page - content) / 2 + content - 32;
  }
  int rows_left(int column) const { return rows_right(column) - (std::min(width - 288, column) - 64); }
  // A point of the row's right-hand button, near its right end.
  QPoint store_button(int row) const { return {rows_right(720) - 16 - 8, row_centre(row)}; }
  // The progress track under the status line, in the store row's 190 px control column.
  QImage track(int row) { return shot().copy(rows_right(720) - 16 - 190, row_centre(row) + 4, 190, 12); }
  // The Extensions page from the rail, once listed and the window fitted.
  bool open_extensions() {
    click(rail_extensions);
    if (!session.wait_for_request("ListExtensions")) return false;
    measure();
    return true;
  }
  // The Extensions page's delete button at the end of the row.
  QPoint delete_button(int row) const { return {rows_right(760) - 16 - 5, row_centre(row)}; }
  // The header's Install opens the chooser once the page shows its rows: one click, then the
  // bundle (the one file of the home folder the chooser lists) is clicked once it is listed, then
  // Open. False, with a screenshot saved, when the chooser does not list it.
  bool choose_the_bundle() {
    click({rows_right(760) - 30, 24 + 23});
    PickerPlaces picker;
    if (!eventually([&] {
          const QImage screen = shot();
          const auto found = PickerPlaces::find(screen, width);
          return found && (picker = *found).lists(screen, 1, 0);
        })) {
      saved("chooser.png");
      return false;
    }
    click(picker.row_name(0));
    click(picker.open_button());
    return true;
  }
  // A right-button press on the row opens its menu, and its Uninstall is clicked once it shows:
  // its label's light glyphs, from 10 px into the menu, over the row's empty middle. The menu's
  // fill is within a step of the row's card, which shows it open before it is.
  bool uninstall_from_menu(int row) {
    const QPoint on_row{rows_left(760) + 200, row_centre(row)};
    click(on_row, 3);
    const QPoint uninstall{on_row.x() + 100, on_row.y() + 8 + 22};
    const bool shown = eventually([&] {
      const QImage screen = shot();
      for (int y = uninstall.y() - 7; y <= uninstall.y() + 7; ++y)
        for (int x = on_row.x() + 10; x < uninstall.x(); ++x)
          if (qGray(screen.pixel(x, y)) > 150) return true;
      return false;
    });
    saved("menu.png");
    if (shown) click(uninstall);
    return shown;
  }

  korvo::testing::TempDir home, shots;
  LauncherSession session;
  int width = 1280;
};

TEST_F(PagesEndToEnd, AStoreInstallsWithLiveProgressThenOpens) {
  click(rail_app_stores);
  ASSERT_TRUE(session.wait_for_request("ListAppStores"));
  measure();
  // Installed first: its Open button is dark, the other's Install blue. The dark buttons' fill is
  // told within two steps: the page, and a row's card where a button is not yet, are within a
  // dozen of it.
  ASSERT_TRUE(shows(store_button(0), QColor("#1f2228"), 2)) << saved("stores.png");
  ASSERT_TRUE(shows(store_button(1), QColor("#3ea6ff"))) << saved("stores.png");
  // The entry again closes the page (the grid's search box is back), and once more opens it.
  click(rail_app_stores);
  EXPECT_TRUE(eventually([&] { return !near(at(store_button(0)), QColor("#1f2228"), 4); })) << saved("closed.png");
  const std::size_t listed = session.request_count("ListAppStores");
  click(rail_app_stores);
  ASSERT_TRUE(session.wait_for_request("ListAppStores", listed + 1));
  ASSERT_TRUE(shows(store_button(1), QColor("#3ea6ff"))) << saved("stores.png");

  session.daemon().script(DaemonSocket::Admin, "InstallAppStore", reply::Held{});
  click(store_button(1));
  ASSERT_TRUE(session.wait_for_request("InstallAppStore"));
  // Off the row, so the Open button that comes in its place shows its resting look, not the
  // hovered one (Qt delivers hover to an item that appears under a still pointer).
  ASSERT_TRUE(session.move_pointer(rows_left(720) + 40, 600));
  EXPECT_EQ(admin_payloads<p::request::InstallAppStore>(session.daemon()).back().store_id, "zeta");
  // The progress replaces the button, and its segment moves.
  ASSERT_TRUE(eventually([&] { return !near(at(store_button(1)), QColor("#3ea6ff"), 40); })) << saved("installing.png");
  const QImage before = track(1);
  EXPECT_TRUE(eventually([&] { return track(1) != before; })) << saved("installing.png");
  session.daemon().release_held();
  ASSERT_TRUE(session.daemon().wait_for_subscribers(1));
  session.daemon().push(p::notification::AppStoreInstallProgress{"zeta", p::AppStoreInstallPhase::Downloading, 42, "mirror"});

  // Done: the daemon lists the store installed, the launcher relists stores and apps, Open shows.
  auto done = inventory();
  done.modules->app_stores[0].installed = true;
  session.daemon().set_inventory(done);
  const std::size_t stores = session.request_count("ListAppStores");
  const std::size_t apps = session.request_count("ListInstalledApps");
  session.daemon().push(p::notification::AppStoreInstallProgress{"zeta", p::AppStoreInstallPhase::Done, 100, std::nullopt});
  ASSERT_TRUE(session.wait_for_request("ListAppStores", stores + 1));
  ASSERT_TRUE(session.wait_for_request("ListInstalledApps", apps + 1));
  ASSERT_TRUE(shows(store_button(1), QColor("#1f2228"), 2)) << saved("installed.png");
  click(store_button(1));
  ASSERT_TRUE(session.wait_for_request("LaunchApp"));
  EXPECT_EQ(admin_payloads<p::request::LaunchApp>(session.daemon()).back().package_name, "org.zeta.store");
}

TEST_F(PagesEndToEnd, ABundleFromTheChooserAsksOnceItIsNotTrustedAndAnExtensionGoesFromItsMenu) {
  img::write_file_bytes(home.str() + "/tools.zip", "PK");
  img::write_file_bytes(home.str() + "/notes.txt", "not a bundle");
  ASSERT_TRUE(open_extensions());
  // Both installed: each row ends in the delete button.
  ASSERT_TRUE(shows(delete_button(1), QColor("#1f2228"), 2)) << saved("extensions.png");

  // The bundle alone is listed in the chooser.
  ASSERT_TRUE(choose_the_bundle());
  ASSERT_TRUE(session.wait_for_request("InstallExtension")) << saved("chooser.png");
  auto sent = admin_payloads<p::request::InstallExtension>(session.daemon());
  EXPECT_EQ(sent.back(), (p::request::InstallExtension{home.str() + "/tools.zip", true, false}));

  // The daemon does not trust it: the confirmation asks, Return installs it unsigned.
  ASSERT_TRUE(session.daemon().wait_for_subscribers(1));
  session.daemon().push(p::notification::ExtensionInstallProgress{"op-1", "tools", p::ExtensionInstallPhase::ConfirmationRequired, 0,
                                                                   "signed by nobody"});
  const QPoint rail_probe{140, 560};
  ASSERT_TRUE(eventually([&] { return at(rail_probe).red() < 0x12; })) << saved("confirm.png");
  // "Install anyway", the dialog's red button right of the centre, once the dialog has faded in
  // far enough to show its colour.
  QPoint accept;
  ASSERT_TRUE(eventually([&] {
    const QImage dialog = shot();
    accept = {width / 2 + 100, 0};
    while (accept.y() < dialog.height() && !near(dialog.pixelColor(accept), QColor("#d8554f"), 24)) accept.ry() += 2;
    return accept.y() < dialog.height();
  })) << saved("confirm.png");
  click(accept + QPoint(0, 10));
  ASSERT_TRUE(session.wait_for_request("InstallExtension", 2)) << saved("confirm.png");
  sent = admin_payloads<p::request::InstallExtension>(session.daemon());
  EXPECT_EQ(sent.back(), (p::request::InstallExtension{home.str() + "/tools.zip", true, true}));

  // A right-button press on the second row opens its menu; Uninstall removes it and relists.
  const std::size_t lists = session.request_count("ListExtensions");
  ASSERT_TRUE(uninstall_from_menu(1));
  ASSERT_TRUE(session.wait_for_request("UninstallExtension")) << saved("menu.png");
  EXPECT_EQ(admin_payloads<p::request::UninstallExtension>(session.daemon()).back().extension_id, "old");
  ASSERT_TRUE(session.wait_for_request("ListExtensions", lists + 1));
  // One row is left: where the second ended in its delete button is the page now.
  EXPECT_TRUE(eventually([&] { return !near(at(delete_button(1)), QColor("#1f2228"), 4); })) << saved("uninstalled.png");
}

// The demo's daemon installs a bundle as a daemon does, phase by phase to done: the row the
// install shows becomes the installed extension's, which ends in its delete button and goes from
// its menu.
TEST_F(PagesEndToEnd, InTheDemoABundleInstallsToAnExtensionThatItsMenuRemoves) {
  session.daemon().set_inventory(korvo::testing::demo_program_inventory());
  img::write_file_bytes(home.str() + "/tools.zip", "PK");
  ASSERT_TRUE(open_extensions());
  // The demo's one extension.
  ASSERT_TRUE(shows(delete_button(0), QColor("#1f2228"), 2)) << saved("extensions.png");
  ASSERT_TRUE(choose_the_bundle());
  ASSERT_TRUE(session.wait_for_request("InstallExtension")) << saved("chooser.png");
  // Done: the daemon lists it; the launcher relists and the second row ends in its delete button.
  const auto listed = [&] {
    const auto modules = session.daemon().inventory().modules;
    return modules && std::ranges::any_of(modules->extensions, [](const p::ExtensionEntry& e) { return e.id == "tools"; });
  };
  ASSERT_TRUE(eventually(listed, 20s)) << saved("installing.png");
  ASSERT_TRUE(shows(delete_button(1), QColor("#1f2228"), 2)) << saved("installed.png");
  ASSERT_TRUE(uninstall_from_menu(1));
  ASSERT_TRUE(session.wait_for_request("UninstallExtension")) << saved("menu.png");
  EXPECT_EQ(admin_payloads<p::request::UninstallExtension>(session.daemon()).back().extension_id, "tools");
  EXPECT_TRUE(eventually([&] { return !near(at(delete_button(1)), QColor("#1f2228"), 4); })) << saved("uninstalled.png");
}

}  // namespace
}  // namespace korvo::launcher::testing
