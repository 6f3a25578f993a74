#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QColor>
#include <QImage>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numeric>
#include <thread>

#include <fmt/format.h>

#include "grid_places.hpp"
#include "image_files.hpp"
#include "korvo/testing/case_time.hpp"
#include "korvo/testing/scratch.hpp"
#include "launcher_fixture.hpp"
#include "picker_places.hpp"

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
  return {.details = {{.package_name = std::move(package), .label = std::move(label), .icon_path = std::move(icon)}}};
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
    helper.details.edit([](auto& d) {
      d.bundle_id = "suite";
      d.bundle_primary_component = "com.suite.main";
    });
    p::AppSummary main = app("com.suite.main", "Suite", write("suite.jpg", img::encode(solid(QColor(0, 200, 0)), "jpeg")));
    main.details.edit([](auto& d) { d.bundle_id = "suite"; });
    inventory.installed_apps = {
        app("org.example.red", "Red", write("red.png", img::encode(solid(QColor(230, 0, 0)), "png"))),
        app("org.example.grey", "灰色", write("grey.png", img::encode(solid(QColor(128, 128, 128)), "png"))),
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
        app("org.example.dds", "Dds", write("icon.dds", img::encode(solid(QColor(20, 200, 40)), "dds"))),
        app("org.example.hdr", "Hdr", write("icon.hdr", img::encode(solid(QColor(230, 30, 20)), "hdr"))),
        app("org.example.exr", "Exr", write("icon.exr", img::encode(solid(QColor(220, 0, 220)), "exr"))),
        app("org.example.pam", "Pam", write("icon.pam", img::encode(solid(QColor(230, 220, 20)), "pam"))),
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
    const auto end = korvo::testing::wait_end(bound);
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

// Reddish, greenish… by which channel leads by a margin.
bool leads(QColor c, int channel) {
  const int v[3] = {c.red(), c.green(), c.blue()};
  return v[channel] > v[(channel + 1) % 3] + 60 && v[channel] > v[(channel + 2) % 3] + 60;
}
bool yellowish(QColor c) { return c.red() > c.blue() + 80 && c.green() > c.blue() + 80; }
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
// Whether the light text in the box is `count` characters of one width that are not all alike:
// glyphs a font has, not the same missing-glyph box drawn for each character no font has. A pixel
// of one character matches ink of the next within a pixel across, for sub-pixel placement.
bool distinct_glyphs(const QImage& image, QRect box, int count) {
  const auto ink = [&](int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return std::min({c.red(), c.green(), c.blue()}) > 128;
  };
  QRect text;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x)
      if (ink(x, y)) text |= QRect(x, y, 1, 1);
  if (text.width() < count * 6) return false;
  const int width = text.width() / count;
  int unmatched = 0, inked = 0;
  for (int i = 0; i + 1 < count; ++i)
    for (int y = text.top(); y <= text.bottom(); ++y)
      for (int x = 1; x + 1 < width; ++x) {
        const int a = text.left() + i * width + x, b = a + width;
        inked += ink(a, y);
        unmatched += ink(a, y) && !(ink(b - 1, y) || ink(b, y) || ink(b + 1, y));
        unmatched += ink(b, y) && !(ink(a - 1, y) || ink(a, y) || ink(a + 1, y));
      }
  return unmatched > inked / 4;
}

TEST(GridEndToEnd, OneTileEachInOrderWithItsIconOrAGeneratedTile) {
  GridInventory icons;
  LauncherSession session(icons.inventory);
  ASSERT_TRUE(session.launch()) << session.output();
  Screen screen(session);
  // Red, grey (a Japanese label), plain, Host, Native, Magenta, Upper, Misnamed, Huge, DDS,
  // Radiance HDR, OpenEXR, PAM, then the bundle (its primary).
  GridPlaces g;
  ASSERT_TRUE(screen.wait_for([&](const QImage& s) {
    g = GridPlaces::of(window_width(s), 14);
    return leads(at(s, g.icon_centre(13)), 1) && yellowish(at(s, g.icon_centre(12) - QPoint(40, 0)));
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
  // The formats the icon library reads itself show their own icons, not generated tiles.
  EXPECT_TRUE(leads(at(s, icon_centre(9)), 1)) << screen.saved("grid.png");
  EXPECT_TRUE(leads(at(s, icon_centre(10)), 0));
  const QColor exr = at(s, icon_centre(11));
  EXPECT_TRUE(exr.red() > exr.green() + 80 && exr.blue() > exr.green() + 80);
  EXPECT_TRUE(yellowish(at(s, icon_centre(12))));
  // Nothing past the bundle: the hidden apps have no tile.
  EXPECT_FALSE(leads(at(s, icon_centre(14)), 1) || leads(at(s, icon_centre(14)), 2));
  // The squircle leaves the square's corners to the page.
  const QPoint corner = g.icon_centre(5) - QPoint(50, 50);
  EXPECT_TRUE(at(s, corner).green() + 40 > at(s, corner).red()) << screen.saved("grid.png");
  // Statuses: the runtime's launcher package runs, the app without a usable ABI says so.
  EXPECT_TRUE(holds(s, status_box(3), QColor("#5fd08a")));
  EXPECT_TRUE(holds(s, status_box(4), QColor("#e0726d")));
  EXPECT_FALSE(holds(s, status_box(0), QColor("#5fd08a")));
  // A label in a script the launcher's own font lacks: a system face draws it.
  EXPECT_TRUE(distinct_glyphs(s, g.label_box(1), 2)) << screen.saved("grid.png");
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
    g = GridPlaces::of(window_width(s), 14);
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
  screen.saved("tile-starting.png");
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
  session.click(g.icon_centre(13).x(), g.icon_centre(13).y());
  ASSERT_TRUE(session.wait_for_request("LaunchApp", 2));
  EXPECT_EQ(admin_payloads<p::request::LaunchApp>(session.daemon()).back().package_name, "com.suite.main");
}

TEST(GridEndToEnd, InstallPicksAPackageInTheDialogAndShowsTheInstall) {
  korvo::testing::TempDir home;
  img::write_file_bytes(home.str() + "/Racer.apk", "PK");
  img::write_file_bytes(home.str() + "/notes.txt", "not a package");
  korvo::testing::DaemonInventory inventory = korvo::testing::demo_inventory();
  inventory.answers["InstallApp"] =
      p::response::InstalledApp{p::AppSummary{.details = {{.package_name = "com.example.racer", .label = "Racer"}}}};
  LauncherSession session(inventory);
  session.daemon().script(DaemonSocket::Admin, "InstallApp", reply::Held{});
  ASSERT_TRUE(session.launch({}, {{"HOME", home.str()}})) << session.output();
  Screen screen(session);
  const int width = window_width(screen.shot());
  const QPoint install = GridPlaces::of(width, 2).install_button();
  // The button's fill beside its label.
  const QPoint install_fill = install + QPoint(58, 0);
  // The click needs the Install button at rest on a page with no picker over it; one click then
  // opens the picker.
  const auto open_picker = [&] {
    if (!screen.wait_for(
            [&](const QImage& s) { return !PickerPlaces::find(s, width) && at(s, install_fill).blue() > 200; }))
      return false;
    session.click(install.x(), install.y());
    return screen.wait_for([&](const QImage& s) { return PickerPlaces::find(s, width).has_value(); });
  };

  // Cancelled: nothing is sent.
  ASSERT_TRUE(open_picker()) << screen.saved("dialog.png");
  session.key("Escape");
  ASSERT_TRUE(screen.wait_for([&](const QImage& s) { return !PickerPlaces::find(s, width); })) << screen.saved("dialog.png");
  EXPECT_EQ(session.request_count("InstallApp"), 0u);

  // Chosen: the package alone is listed (the filter hides the rest), clicked once it is; then
  // Open.
  ASSERT_TRUE(open_picker()) << screen.saved("dialog.png");
  PickerPlaces picker;
  const auto row_listed = [&](const QImage& s) {
    const auto found = PickerPlaces::find(s, width);
    return found && (picker = *found).lists(s, 1, 0);
  };
  ASSERT_TRUE(screen.wait_for(row_listed)) << screen.saved("grid-chooser.png");
  session.click(picker.row_name(0).x(), picker.row_name(0).y());
  session.click(picker.open_button().x(), picker.open_button().y());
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

// The threads of a process now, and its peak resident size in KiB.
std::size_t thread_count(int pid) {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator(fmt::format("/proc/{}/task", pid))) ++count;
  return count;
}
[[maybe_unused]] long peak_kib(int pid) {
  std::ifstream status(fmt::format("/proc/{}/status", pid));
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return 0;
}
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds bound = std::chrono::seconds(10)) {
  const auto end = korvo::testing::wait_end(bound);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

// Icons under names that are no files to read: a FIFO from the start, and a FIFO swapped in for a
// shown icon under the old file's timestamp. The grid shows the others, no worker stays behind
// on a tick, and the window still closes.
TEST(GridEndToEnd, IconsThatAreNoFilesHoldNeitherTheGridNorAThreadNorTheWindow) {
  korvo::testing::TempDir dir;
  const std::string fifo = dir / "fifo.png";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string swapped = dir / "swapped.png";
  img::write_file_bytes(swapped, img::encode(solid(QColor(0, 0, 230)), "png"));
  korvo::testing::DaemonInventory inventory;
  inventory.installed_apps = {app("org.example.fifo", "Fifo", fifo),
                              app("org.example.red", "Red", dir / "red.png"),
                              app("org.example.swapped", "Swapped", swapped)};
  img::write_file_bytes(dir / "red.png", img::encode(solid(QColor(230, 0, 0)), "png"));
  LauncherSession session(inventory);
  ASSERT_TRUE(session.launch()) << session.output();
  Screen screen(session);
  GridPlaces g;
  ASSERT_TRUE(screen.wait_for([&](const QImage& s) {
    g = GridPlaces::of(window_width(s), 3);
    return leads(at(s, g.icon_centre(1) - QPoint(40, 0)), 0) && leads(at(s, g.icon_centre(2) - QPoint(40, 0)), 2);
  })) << screen.saved("fifo.png") << "\n" << session.output();
  EXPECT_TRUE(generated(at(screen.last(), g.icon_centre(0) - QPoint(40, 0))));

  const int pid = session.launcher().pid();
  std::size_t lists = session.request_count("ListInstalledApps");
  ASSERT_TRUE(session.wait_for_request("ListInstalledApps", lists + 1));
  const std::size_t threads = thread_count(pid);

  struct stat old {};
  ASSERT_EQ(::stat(swapped.c_str(), &old), 0);
  const std::string fresh = dir / "fresh";
  ASSERT_EQ(::mkfifo(fresh.c_str(), 0600), 0);
  const timespec times[2] = {old.st_atim, old.st_mtim};
  ASSERT_EQ(::utimensat(AT_FDCWD, fresh.c_str(), times, 0), 0);
  std::filesystem::rename(fresh, swapped);
  // Republished without it: the FIFO is not the icon it replaced.
  EXPECT_TRUE(screen.wait_for([&](const QImage& s) { return generated(at(s, g.icon_centre(2) - QPoint(40, 0))); }))
      << screen.saved("swapped.png");
  lists = session.request_count("ListInstalledApps");
  ASSERT_TRUE(session.wait_for_request("ListInstalledApps", lists + 2, std::chrono::seconds(12)));
  // The ticks' workers end: none is left waiting on a FIFO.
  EXPECT_TRUE(eventually([&] { return thread_count(pid) <= threads; })) << thread_count(pid) << " threads, " << threads << " before";

  const auto window = session.window();
  ASSERT_TRUE(window);
  session.display().x11().request_close(*window);
  const int status = session.launcher().wait_exit();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

// Many legal but very large icons: each decoded once, a few at a time, so the peak stays bounded
// and the grid comes.
TEST(GridEndToEnd, HugeIconsAreShownWithABoundedPeak) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizer's own memory hides the launcher's, and its decodes are slow: fewer icons.
  constexpr int count = 12;
#else
  constexpr int count = 50;
#endif
  korvo::testing::TempDir dir;
  QImage big(5600, 5600, QImage::Format_RGBA8888);
  big.fill(QColor(230, 0, 0));
  const std::string bytes = img::encode(big, "png");
  big = QImage();
  korvo::testing::DaemonInventory inventory;
  for (int i = 0; i < count; ++i) {
    const std::string path = dir / fmt::format("icon{:02}.png", i);
    img::write_file_bytes(path, bytes);
    inventory.installed_apps.push_back(app(fmt::format("org.example.app{:02}", i), fmt::format("App {:02}", i), path));
  }
  LauncherSession session(inventory);
  ASSERT_TRUE(session.launch()) << session.output();
  Screen screen(session);
  ASSERT_TRUE(screen.wait_for(
      [&](const QImage& s) {
        const GridPlaces g = GridPlaces::of(window_width(s), count);
        return leads(at(s, g.icon_centre(0)), 0) && leads(at(s, g.icon_centre(g.columns - 1)), 0);
      },
      std::chrono::seconds(40)))
      << screen.saved("huge.png") << "\n" << session.output();
#if !defined(__SANITIZE_ADDRESS__)
  // About 260 MB here, every icon decoded once and reduced while read; a whole decode of one is
  // 125 MB, and decodes piling up reached gigabytes.
  EXPECT_LT(peak_kib(session.launcher().pid()), 640L * 1024) << "KiB at the peak";
#endif
}

// Ten thousand run-state notifications at once become a few publications: the keys are
// answered right after the burst.
TEST(GridEndToEnd, ABurstOfRunStateNotificationsLeavesTheKeysAnswered) {
  korvo::testing::TempDir dir;
  korvo::testing::DaemonInventory inventory;
  img::write_file_bytes(dir / "red.png", img::encode(solid(QColor(230, 0, 0)), "png"));
  img::write_file_bytes(dir / "blue.png", img::encode(solid(QColor(0, 0, 230)), "png"));
  for (int i = 0; i < 500; ++i) {
    std::optional<std::string> icon;
    if (i < 2) icon = dir / (i == 0 ? "red.png" : "blue.png");
    inventory.installed_apps.push_back(app(fmt::format("org.example.app{:03}", i), fmt::format("App {:03}", i), icon));
  }
  LauncherSession session(inventory);
  ASSERT_TRUE(session.launch()) << session.output();
  Screen screen(session);
  GridPlaces g;
  ASSERT_TRUE(screen.wait_for([&](const QImage& s) {
    g = GridPlaces::of(window_width(s), 500);
    const QColor glow = at(s, g.glow_probe());
    return glow.red() > glow.blue() + 4;
  })) << screen.saved("burst.png");
  ASSERT_TRUE(session.daemon().wait_for_subscribers(1));
  for (int i = 0; i < 10000; ++i) {
    const std::string package = fmt::format("org.example.app{:03}", i % 500);
    if (i % 2 == 0) session.daemon().push(p::notification::RuntimeStopping{package, "d"});
    else session.daemon().push(p::notification::RuntimeExited{package, "d"});
  }
  session.key("Right");
  EXPECT_TRUE(screen.wait_for(
      [&](const QImage& s) {
        const QColor glow = at(s, g.glow_probe());
        return glow.blue() > glow.red() + 4;
      },
      std::chrono::seconds(5)))
      << screen.saved("burst.png");
}

// The daemon's first list is slow: until it comes the page shows no "No apps installed"; once an
// empty list comes, it does.
TEST(GridEndToEnd, TheEmptyStateWaitsForTheDaemonsList) {
  LauncherSession session(korvo::testing::DaemonInventory{});
  session.daemon().script(DaemonSocket::Admin, "ListInstalledApps", reply::Held{});
  ASSERT_TRUE(session.launch()) << session.output();
  ASSERT_TRUE(session.wait_for_request("ListInstalledApps"));
  Screen screen(session);
  const auto empty_text = [](const QImage& s) {
    const int width = window_width(s);
    return holds(s, QRect(288 + (width - 288) / 2 - 60, 200, 120, 400), QColor("#9aa0ad"), 10);
  };
  // The window up and the list asked for: the page as it stands while the list is awaited.
  ASSERT_TRUE(screen.wait_for([](const QImage& s) { return window_width(s) > 600; }));
  EXPECT_FALSE(empty_text(screen.shot())) << screen.saved("awaiting.png");
  session.daemon().release_held();
  EXPECT_TRUE(screen.wait_for(empty_text)) << screen.saved("empty.png");
}

// A PNG that decodes, with a comment chunk whose checksum is wrong: libpng warns about it each
// time it reads the file.
std::string png_with_a_broken_chunk(QColor colour) {
  std::string png = img::encode(solid(colour), "png");
  const std::string comment("\0\0\0\x0AtEXtComment\0hi\0\0\0\0", 22);
  return png.insert(33, comment);  // after the signature and IHDR
}

// The light pixels of a box (a name's glyphs), apart from the page under them, which the focus
// glow shades differently under each tile: for comparing what two tiles draw.
std::vector<bool> glyphs(const QImage& shot, QRect box) {
  std::vector<bool> mask;
  for (int y = box.top(); y <= box.bottom(); ++y)
    for (int x = box.left(); x <= box.right(); ++x) mask.push_back(shot.pixelColor(x, y).lightness() > 110);
  return mask;
}

// Names that would spoof are drawn as the plain text they hold, in its order, on one line; and a
// daemon that floods the launcher (hundreds of broken icons, ten thousand raises, a stream that
// then breaks) leaves a few lines on its standard error, its repeats counted.
TEST(GridEndToEnd, SpoofingNamesAreDrawnInOrderAndFloodsAreCounted) {
  korvo::testing::TempDir icons;
  korvo::testing::DaemonInventory inventory;
  // The first tile holds the focus and draws differently; the compared ones follow it.
  const std::vector<std::string> names = {"Focus", "\u202Ekpa.live", "kpa.live", "evil.apk", "first\nsecond\nthird",
                                          "first second third"};
  for (std::size_t i = 0; i < names.size(); ++i) inventory.installed_apps.push_back(app(fmt::format("org.example.n{}", i), names[i]));
  constexpr int broken_icons = 300;
  for (int i = 0; i < broken_icons; ++i) {
    const std::string path = fmt::format("{}/broken{}.png", icons.str(), i);
    img::write_file_bytes(path, png_with_a_broken_chunk(QColor(0, 0, 200)));
    inventory.installed_apps.push_back(app(fmt::format("org.example.b{:03}", i), fmt::format("Broken {}", i), path));
  }
  LauncherSession session(inventory);
  ASSERT_TRUE(session.launch()) << session.output();
  Screen screen(session);
  GridPlaces g;
  // The name under tile i, between its icon and its status line.
  const auto name_box = [&](int i) {
    const QPoint c = g.icon_centre(i);
    return QRect(c.x() - 72, c.y() + 54, 144, 26);
  };
  const auto drawn = [&](const QImage& s, int i) { return glyphs(s, name_box(i)); };
  ASSERT_TRUE(screen.wait_for([&](const QImage& s) {
    g = GridPlaces::of(window_width(s), int(names.size()) + broken_icons);
    return drawn(s, 2) != drawn(s, 3) && holds(s, name_box(2), QColor("#cdd2dc"), 30);
  })) << screen.saved("spoof.png");
  const QImage& s = screen.last();
  screen.saved("spoofing-names.png");
  // The glow shades the page under each tile a little differently, which moves a few edge
  // pixels across the line; another name differs in a hundred and more.
  const auto differing = [&](int a, int b) {
    const auto x = drawn(s, a), y = drawn(s, b);
    return std::inner_product(x.begin(), x.end(), y.begin(), 0, std::plus<>(), std::not_equal_to<>());
  };
  constexpr int same = 12;
  EXPECT_LE(differing(1, 2), same) << "the override reordered the name";
  EXPECT_GT(differing(1, 3), 5 * same);
  EXPECT_LE(differing(4, 5), same) << "the line breaks made lines of their own";

  // Ten thousand raises on a launcher without a Wayland activator, then the stream breaks: the
  // reader cannot subscribe again and the launcher ends, writing what it counted.
  ASSERT_TRUE(session.daemon().wait_for_subscribers(1));
  for (int i = 0; i < 10000; ++i) session.daemon().push(p::notification::RaiseLauncherWithToken{"token"});
  session.daemon().stop();
  EXPECT_EQ(WEXITSTATUS(session.launcher().wait_exit()), 0) << session.output();
  const std::string& out = session.output();
  const auto lines_with = [&](std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; (at = out.find(text, at)) != std::string::npos; at += text.size()) ++count;
    return count;
  };
  EXPECT_EQ(lines_with("launcher raise skipped: no Wayland activator"), 2u) << out;
  EXPECT_EQ(lines_with("launcher raise skipped: no Wayland activator (repeated 9999 times)"), 1u) << out;
  EXPECT_EQ(lines_with("libpng warning: tEXt: CRC error"), 1u) << out;
  EXPECT_LT(std::ranges::count(out, '\n'), 30) << out;
}

}  // namespace
}  // namespace korvo::launcher::testing
