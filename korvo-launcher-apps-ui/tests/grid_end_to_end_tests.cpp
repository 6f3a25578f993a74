#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <filesystem>
#include <functional>

#include "grid_places.hpp"
#include "image_files.hpp"
#include "korvo/testing/scratch.hpp"
#include "launcher_fixture.hpp"

namespace korvo::launcher::testing {
namespace {

namespace p = protocol;
namespace img = korvo::ui_common::testing;
using korvo::testing::DaemonSocket;
namespace reply = korvo::testing::reply;

// The window's width on the screen: it starts at the left edge over the black root window.
int window_width(const QImage& shot) {
  int x = shot.width() - 1;
  while (x > 0 && shot.pixelColor(x, 300) == QColor(Qt::black)) --x;
  return x + 1;
}

QImage solid(QColor colour) {
  return img::picture(64, 64, [colour](int, int) { return colour; });
}

p::AppSummary app(std::string package, std::string label, std::optional<std::string> icon = std::nullopt) {
  return {.package_name = std::move(package), .label = std::move(label), .icon_path = std::move(icon)};
}

// Icons in every shape an installed package gives them, and apps the grid must leave out.
class GridInventory {
 public:
  GridInventory() {
    const auto write = [&](const std::string& name, std::string_view bytes) {
      const std::string path = icons_.str() + "/" + name;
      img::write_file_bytes(path, bytes);
      return path;
    };
    p::AppSummary hidden = app("org.example.hidden", "Hidden");
    hidden.desktop_entry_visible = false;
    p::AppSummary native = app("org.example.native", "Native");
    native.native_abis = {"arm64-v8a"};
    native.native_abi_compatible = false;
    p::AppSummary helper = app("com.suite.helper", "Helper", write("helper.png", img::encode(solid(Qt::blue), "png")));
    helper.bundle_id = "suite";
    helper.bundle_primary_component = "com.suite.main";
    p::AppSummary main = app("com.suite.main", "Suite", write("suite.jpg", img::encode(solid(QColor(0, 200, 0)), "jpeg")));
    main.bundle_id = "suite";
    inventory.installed_apps = {
        app("org.example.red", "Red", write("red.png", img::encode(solid(QColor(230, 0, 0)), "png"))),
        app("org.example.grey", "Grey", write("grey.png", img::encode(solid(QColor(128, 128, 128)), "png"))),
        app("org.example.plain", "plain"),
        helper,
        hidden,
        app("app.grapheneos.gmscompat", "GmsCompat"),
        app("org.example.host", "Host"),
        native,
        app("org.example.magenta", "Magenta", write("magenta.webp", img::encode(solid(QColor(220, 0, 220)), "webp"))),
        app("org.example.upper", "Upper", write("ICON.PNG", img::encode(solid(QColor(255, 150, 0)), "png"))),
        app("org.example.misnamed", "Misnamed", write("png.jpg", img::encode(solid(QColor(230, 0, 0)), "png"))),
        app("org.example.huge", "Huge", write("huge.png", img::png_header_only(60000, 60000))),
        main,
    };
    // A runtime that runs for another package's tile.
    inventory.running_apps = {{.package_name = "com.runtime", .display_session_id = "d-host", .launcher_package_name = "org.example.host"}};
    p::LaunchedRuntimeSummary session{.package_name = "com.runtime", .display_session_id = "d-host", .has_renderable_surface = true};
    inventory.sessions = {session};
  }
  korvo::testing::DaemonInventory inventory;

 private:
  korvo::testing::TempDir icons_;
};

// The screen as an image.
class Screen {
 public:
  explicit Screen(LauncherSession& session) : session_(session) {}
  QImage shot() {
    const std::string path = dir_.str() + "/screen.png";
    if (!session_.screenshot(path)) return {};
    return QImage(QString::fromStdString(path));
  }
  // Until a screenshot satisfies the check (at most the bound).
  bool wait_for(const std::function<bool(const QImage&)>& check, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
    const auto end = std::chrono::steady_clock::now() + bound;
    do {
      last_ = shot();
      if (!last_.isNull() && check(last_)) return true;
    } while (std::chrono::steady_clock::now() < end);
    return false;
  }
  const QImage& last() const { return last_; }
  // Kept under the build folder, for a look at what the user saw.
  std::string saved(const std::string& name) {
    std::filesystem::create_directories(KORVO_BINARY_DIR "/test-screens");
    const std::string path = KORVO_BINARY_DIR "/test-screens/" + name;
    last_.save(QString::fromStdString(path));
    return path;
  }

 private:
  LauncherSession& session_;
  korvo::testing::TempDir dir_;
  QImage last_;
};

QColor at(const QImage& image, QPoint point) { return image.pixelColor(point); }

// The light box of the open file dialog around the window's centre; empty while there is none.
QRect white_box(const QImage& shot) {
  const auto light = [&](QPoint p) {
    const QColor c = at(shot, p);
    return std::min({c.red(), c.green(), c.blue()}) > 225;
  };
  const int width = window_width(shot);
  const QPoint centre(width / 2, 300);
  if (!light(centre)) return {};
  int left = centre.x(), right = centre.x(), top = centre.y(), bottom = centre.y();
  while (left > 0 && light({left - 1, centre.y()})) --left;
  while (right + 1 < width && light({right + 1, centre.y()})) ++right;
  while (top > 0 && light({left + 2, top - 1})) --top;
  while (bottom + 1 < shot.height() && light({left + 2, bottom + 1})) ++bottom;
  return QRect(QPoint(left, top), QPoint(right, bottom));
}
// Reddish, greenish… by which channel leads by a margin.
bool leads(QColor c, int channel) {
  const int v[3] = {c.red(), c.green(), c.blue()};
  return v[channel] > v[(channel + 1) % 3] + 60 && v[channel] > v[(channel + 2) % 3] + 60;
}
bool greyish(QColor c) { return std::abs(c.red() - c.blue()) < 30 && std::abs(c.red() - c.green()) < 30 && c.red() > 80; }
// A generated tile: the default accent, blue over red.
bool generated(QColor c) { return c.blue() > c.red() + 80; }
// Whether the box holds a pixel within `tolerance` of the colour.
bool holds(const QImage& image, QRect box, QColor colour, int tolerance = 24) {
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) {
      const QColor c = image.pixelColor(x, y);
      if (std::abs(c.red() - colour.red()) <= tolerance && std::abs(c.green() - colour.green()) <= tolerance &&
          std::abs(c.blue() - colour.blue()) <= tolerance)
        return true;
    }
  return false;
}
// The status line under tile `index`.

TEST(GridEndToEnd, OneTileEachInOrderWithItsIconOrAGeneratedTile) {
  GridInventory icons;
  LauncherSession session(icons.inventory);
  ASSERT_TRUE(session.launch()) << session.output();
  Screen screen(session);
  // Red, Grey, plain, Host, Native, Magenta, Upper, Misnamed, Huge, then the bundle (its primary).
  GridPlaces g;
  ASSERT_TRUE(screen.wait_for([&](const QImage& s) {
    g = GridPlaces::of(window_width(s), 10);
    return leads(at(s, g.icon_centre(9)), 1);
  })) << screen.saved("grid.png") << "\n" << session.output();
  const QImage& s = screen.last();
  // Left of the centre, clear of a generated tile's letter.
  const auto icon_centre = [&](int i) { return g.icon_centre(i) - QPoint(40, 0); };
  const auto status_box = [&](int i) { return g.status_box(i); };
  EXPECT_TRUE(leads(at(s, icon_centre(0)), 0)) << screen.saved("grid.png");
  EXPECT_TRUE(greyish(at(s, icon_centre(1))));
  EXPECT_TRUE(generated(at(s, icon_centre(2))));
  EXPECT_TRUE(generated(at(s, icon_centre(3))));
  EXPECT_TRUE(generated(at(s, icon_centre(4))));
  const QColor magenta = at(s, icon_centre(5));
  EXPECT_TRUE(magenta.red() > magenta.green() + 80 && magenta.blue() > magenta.green() + 80);
  EXPECT_TRUE(leads(at(s, icon_centre(6)), 0));  // orange, by an upper-case extension
  EXPECT_TRUE(generated(at(s, icon_centre(7))));  // a PNG named .jpg is not read as a JPEG
  EXPECT_TRUE(generated(at(s, icon_centre(8))));  // too large to decode
  // Nothing past the bundle: the hidden apps have no tile.
  EXPECT_FALSE(leads(at(s, icon_centre(10)), 1) || leads(at(s, icon_centre(10)), 2));
  // The squircle leaves the square's corners to the page.
  const QPoint corner = g.icon_centre(5) - QPoint(50, 50);
  EXPECT_TRUE(at(s, corner).green() + 40 > at(s, corner).red()) << screen.saved("grid.png");
  // Statuses: the runtime's launcher package runs, the app without a usable ABI says so.
  EXPECT_TRUE(holds(s, status_box(3), QColor("#5fd08a")));
  EXPECT_TRUE(holds(s, status_box(4), QColor("#e0726d")));
  EXPECT_FALSE(holds(s, status_box(0), QColor("#5fd08a")));
  screen.saved("grid.png");
}

TEST(GridEndToEnd, KeysMoveTheGlowAndReturnLaunchesOnceUntilTheAppComesUp) {
  GridInventory icons;
  icons.inventory.answers["LaunchApp"] =
      p::response::LaunchedRuntime{p::LaunchedRuntimeSummary{.package_name = "org.example.red", .display_session_id = "d-red"}};
  LauncherSession session(icons.inventory);
  session.daemon().script(DaemonSocket::Admin, "LaunchApp", reply::Held{});
  ASSERT_TRUE(session.launch()) << session.output();
  Screen screen(session);
  // The first tile takes the focus, and the glow its red.
  GridPlaces g;
  ASSERT_TRUE(screen.wait_for([&](const QImage& s) {
    g = GridPlaces::of(window_width(s), 10);
    const QColor glow = at(s, g.glow_probe());
    return glow.red() > glow.blue() + 4;
  })) << screen.saved("glow.png");
  session.key("Right");
  ASSERT_TRUE(screen.wait_for([&](const QImage& s) {
    const QColor glow = at(s, g.glow_probe());
    return glow.blue() > glow.red() + 4;
  })) << screen.saved("glow.png");
  const auto status_box = [&](int i) { return g.status_box(i); };
  session.key("Left");
  session.key("Return");
  ASSERT_TRUE(session.wait_for_request("LaunchApp"));
  session.key("Return");
  // Starting while the launch is in flight, and a second Return sends nothing.
  EXPECT_TRUE(screen.wait_for([&](const QImage& s) { return holds(s, status_box(0), QColor("#e0b24d"), 40); }))
      << screen.saved("starting.png");
  const auto launches = admin_payloads<p::request::LaunchApp>(session.daemon());
  ASSERT_EQ(launches.size(), 1u);
  EXPECT_EQ(launches[0].package_name, "org.example.red");
  // An X server has no activation tokens to hand on.
  EXPECT_EQ(launches[0].activation_token, std::nullopt);

  // Answered without a surface, the mark waits for the app's session to come to the front.
  session.daemon().release_held();
  ASSERT_TRUE(session.daemon().wait_for_subscribers(1));
  session.daemon().push(p::notification::ForegroundPresentationChanged{"org.example.red", "d-red"});
  EXPECT_TRUE(screen.wait_for([&](const QImage& s) { return !holds(s, status_box(0), QColor("#e0b24d"), 40); }))
      << screen.saved("started.png");

  // The bundle's tile launches its primary.
  session.click(g.icon_centre(9).x(), g.icon_centre(9).y());
  ASSERT_TRUE(session.wait_for_request("LaunchApp", 2));
  EXPECT_EQ(admin_payloads<p::request::LaunchApp>(session.daemon()).back().package_name, "com.suite.main");
}

TEST(GridEndToEnd, InstallPicksAPackageInTheDialogAndShowsTheInstall) {
  korvo::testing::TempDir home;
  img::write_file_bytes(home.str() + "/Racer.apk", "PK");
  img::write_file_bytes(home.str() + "/notes.txt", "not a package");
  korvo::testing::DaemonInventory inventory = korvo::testing::demo_inventory();
  inventory.answers["InstallApp"] = p::response::InstalledApp{p::AppSummary{.package_name = "com.example.racer", .label = "Racer"}};
  LauncherSession session(inventory);
  session.daemon().script(DaemonSocket::Admin, "InstallApp", reply::Held{});
  ASSERT_TRUE(session.launch({}, {{"HOME", home.str()}})) << session.output();
  Screen screen(session);
  const QPoint install = GridPlaces::of(window_width(screen.shot()), 2).install_button();
  // The button's fill beside its label.
  const QPoint install_fill = install + QPoint(58, 0);
  // A click while the last dialog is still fading out reaches that one: click again, a few times.
  const auto open_dialog = [&] {
    for (int attempt = 0; attempt < 5; ++attempt) {
      session.click(install.x(), install.y());
      if (screen.wait_for([](const QImage& s) { return !white_box(s).isEmpty(); }, std::chrono::seconds(2))) return true;
    }
    return false;
  };

  // Cancelled: nothing is sent.
  ASSERT_TRUE(open_dialog()) << screen.saved("dialog.png");
  session.key("Escape");
  ASSERT_TRUE(screen.wait_for([](const QImage& s) { return white_box(s).isEmpty(); })) << screen.saved("dialog.png");
  EXPECT_EQ(session.request_count("InstallApp"), 0u);

  // Chosen: the package alone is listed (the filter hides the rest); then Open.
  ASSERT_TRUE(open_dialog()) << screen.saved("dialog.png");
  // The folder is listed after the dialog shows, and the dialog may still be settling into its
  // place: the package's row is chosen once it is drawn, where the dialog then stands.
  QRect box;
  const auto row_listed = [&](const QImage& s) {
    box = white_box(s);
    if (box.isEmpty()) return false;
    // The empty list is a flat grey; a listed row brings its highlight and its name's glyphs.
    for (int x = box.left() + 30; x < box.left() + 300; x += 2) {
      const QColor c = at(s, QPoint(x, box.top() + 85));
      if (c.blue() - c.red() > 10 || c.lightness() > 250 || c.lightness() < 160) return true;
    }
    return false;
  };
  ASSERT_TRUE(screen.wait_for(row_listed)) << screen.saved("grid-chooser.png");
  session.click(box.left() + 80, box.top() + 85);
  session.click(box.right() - 153, box.bottom() - 22);
  ASSERT_TRUE(session.wait_for_request("InstallApp")) << screen.saved("grid-chooser.png");
  EXPECT_EQ(admin_payloads<p::request::InstallApp>(session.daemon()).back().apk_path, home.str() + "/Racer.apk");
  // The page darkens under the installing overlay while the daemon works (the Install button's
  // blue too).
  EXPECT_TRUE(screen.wait_for([&](const QImage& s) { return at(s, install_fill).blue() < 100; }))
      << screen.saved("installing.png");
  const std::size_t lists = session.request_count("ListInstalledApps");
  session.daemon().release_held();
  ASSERT_TRUE(session.wait_for_request("ListInstalledApps", lists + 1));
  EXPECT_TRUE(screen.wait_for([&](const QImage& s) { return at(s, install_fill).blue() > 200; }))
      << screen.saved("installed.png");
}

}  // namespace
}  // namespace korvo::launcher::testing
