// The software renderer's frames as the window systems show them, through the built launcher on
// the default renderer where Mesa draws in software: on an X server, on weston (nested in an X
// server of the case's own, so that the test's pointer and keys reach it and its composited output
// can be read back) and on the tests' compositor (taking its buffers back at once, or keeping the
// one it shows). A table of sequences, each on each: the settings page scrolled and its sheet
// opened, each of an app's sheets opened and closed, the pages switched, the window resized and
// the window hidden and shown again. A tests' build of the launcher compares every frame it
// presents with a full repaint of the same scene (KORVO_LAUNCHER_CHECK_FRAMES), as its buffer
// holds it and as a compositor taking only the presented rectangle shows it, and names each frame
// that differs; the screen shows what the window system kept.
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "grid_places.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_compositor.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "launcher_fixture.hpp"

namespace korvo::launcher {
namespace {

namespace p = protocol;
using testing::Env;
using testing::eventually;

// The window each place gives the launcher: fitted to a 1280 × 800 screen, at its top left.
constexpr int window_width = 1184, window_height = 704;
constexpr std::uint32_t window_background = 0x14161B;
constexpr const char* differs = "differs from a full repaint";

std::uint32_t red(std::uint32_t rgb) { return rgb >> 16 & 0xFF; }
std::uint32_t blue(std::uint32_t rgb) { return rgb & 0xFF; }
// A colour a few steps from another in each channel (an edge a fraction of a pixel off).
std::function<bool(std::uint32_t)> near(std::uint32_t expected) {
  return [expected](std::uint32_t rgb) {
    for (int shift = 0; shift < 24; shift += 8)
      if (std::abs(int(rgb >> shift & 0xFF) - int(expected >> shift & 0xFF)) > 4) return false;
    return true;
  };
}

// How many pixels of two images of the window differ by more than a step or two of a channel
// (antialiased edges come out that far apart between a repaint of a part and of the whole).
int differing_pixels(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return a.width() * a.height() + 1;
  int count = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb ca = a.pixel(x, y), cb = b.pixel(x, y);
      count += std::abs(qRed(ca) - qRed(cb)) > 16 || std::abs(qGreen(ca) - qGreen(cb)) > 16 ||
               std::abs(qBlue(ca) - qBlue(cb)) > 16;
    }
  return count;
}

// The demo program's inventory, the device identity a predefined one: the identity sheet shows it
// lit once the daemon's answer is in, where it showed the default before.
korvo::testing::DaemonInventory frames_inventory() {
  korvo::testing::DaemonInventory inventory = korvo::testing::demo_program_inventory();
  inventory.device_identity.global_profile =
      p::device_identity::Predefined{{p::PredefinedDeviceIdentity::GooglePixel9}};
  return inventory;
}

// Where the launcher shows its window, and the test's hands and eyes there.
class Place {
 public:
  virtual ~Place() = default;
  // Starts the launcher with the environment on top of the place's own, up to its first frame.
  virtual bool launch(const Env& env) = 0;
  virtual const std::string& output() const = 0;
  // Ends the launcher: all it wrote, what it wrote since it was last read too.
  virtual const std::string& finish() = 0;
  virtual bool click(int x, int y) = 0;
  virtual bool point_at(int x, int y) = 0;
  // Wheel notches, down for a positive count.
  virtual bool wheel(int x, int y, int notches) = 0;
  // By the key's X name: "Escape", "Return", "Down", "space", "shift".
  virtual bool key(const std::string& name) = 0;
  virtual std::optional<std::uint32_t> pixel(int x, int y) = 0;
  // The window as the window system shows it.
  virtual QImage shown() = 0;
  // The window resized as the window system does it; false where a place cannot.
  virtual bool resize(int width, int height) = 0;
  // The environment a launcher that is to be hidden and shown again starts with.
  virtual Env hiding_env() const { return {}; }
  // The window hidden and shown again: until it is shown again.
  virtual bool hide_and_show() = 0;
};

// The launcher's own X server, the launcher on it or on a weston nested in it.
class ScreenPlace : public Place {
 public:
  explicit ScreenPlace(bool weston) : weston_(weston), session_(frames_inventory()) {}

  bool launch(const Env& env) override {
    Env full = env;
    if (weston_) {
      // A kiosk output of the window's size: the window fills it at the X server's top left.
      weston_process_.emplace("/usr/bin/weston",
                              std::vector<std::string>{"--backend=x11-backend.so", "--use-pixman",
                                                       "--shell=kiosk-shell.so", "--width=1184", "--height=704",
                                                       "--socket=korvo-test-weston", "--idle-time=0"},
                              Env{{"DISPLAY", session_.display().name()}, {"XDG_RUNTIME_DIR", runtime_.str()},
                                  {"WAYLAND_DISPLAY", std::nullopt}});
      if (!eventually([&] { return std::filesystem::exists(runtime_ / "korvo-test-weston"); })) return false;
      full["DISPLAY"] = std::nullopt;
      full["WAYLAND_DISPLAY"] = "korvo-test-weston";
      full["XDG_RUNTIME_DIR"] = runtime_.str();
    }
    launched_ = true;
    return session_.launch({}, full);
  }
  const std::string& output() const override { return launched_ ? session_.output() : nothing_; }
  const std::string& finish() override {
    if (launched_) session_.launcher().terminate();
    return output();
  }
  bool click(int x, int y) override { return session_.click(x, y); }
  bool point_at(int x, int y) override { return session_.move_pointer(x, y); }
  bool wheel(int x, int y, int notches) override { return session_.wheel(x, y, notches); }
  bool key(const std::string& name) override { return session_.key(name); }
  std::optional<std::uint32_t> pixel(int x, int y) override { return session_.pixel(x, y); }
  QImage shown() override { return session_.screen().copy(0, 0, window_width, window_height); }
  bool resize(int width, int height) override {
    // weston's kiosk keeps the window the size of its output.
    if (weston_) return false;
    return session_.resize_window(width, height) &&
           eventually([&] { return session_.drawn_width() == width && session_.pixel(10, height - 1) != 0u; });
  }
  Env hiding_env() const override {
    return weston_ ? Env{{"XDG_CURRENT_DESKTOP", "gamescope"}} : Env{};
  }
  bool hide_and_show() override {
    if (weston_) {
      // Under gamescope a raise hides the window and shows it again.
      session_.daemon().push(p::notification::RaiseLauncherWithToken{"raise-1"});
      return session_.wait_for_line("launcher raise skipped: no Wayland activator");
    }
    // Unmapped and mapped again, as a window manager minimises and restores it: the server keeps
    // nothing of it meanwhile, the root's black shows where it was.
    const auto window = session_.window();
    if (!window) return false;
    session_.display().x11().set_mapped(*window, false);
    if (!session_.wait_for_pixel(window_width / 2, window_height / 2, 0)) return false;
    session_.display().x11().set_mapped(*window, true);
    return bool(session_.window());
  }

 private:
  bool weston_;
  // Gone after the launcher and its X server, which the session holds.
  korvo::testing::TempDir runtime_;
  std::optional<testing::Child> weston_process_;
  testing::LauncherSession session_;
  bool launched_ = false;
  const std::string nothing_;
};

// The tests' compositor of the case's own, which copies every buffer committed to it.
class CompositorPlace : public Place {
 public:
  explicit CompositorPlace(bool holding) : holding_(holding) {
    auto compositor = korvo::testing::TestCompositor::start(scratch_.str());
    if (!compositor) throw std::runtime_error("the tests' compositor does not start: " + compositor.error().text);
    compositor_ = std::move(*compositor);
    auto daemon = korvo::testing::TestDaemon::start(scratch_ / "run", frames_inventory());
    if (!daemon) throw std::runtime_error("the tests' daemon does not start: " + daemon.error().text);
    daemon_ = std::move(*daemon);
  }
  ~CompositorPlace() override { launcher_.reset(); }

  bool launch(const Env& env) override {
    // Holding the buffer it shows until the next one, the compositor has the pool hand out the
    // other buffer, which lacks the last frame.
    if (holding_ && !compositor_->command("release latest")) return false;
    Env full = testing::launcher_base_env();
    full["KORVO_LAUNCHER_RUNTIME_DIR"] = daemon_->runtime_dir();
    full["WAYLAND_DISPLAY"] = std::string(korvo::testing::TestCompositor::socket_name);
    full["XDG_RUNTIME_DIR"] = scratch_.str();
    for (const auto& [name, value] : env) full[name] = value;
    launcher_.emplace(KORVO_LAUNCHER_BIN, std::vector<std::string>{}, full);
    return launcher_->wait_for_line("first frame presented", testing::first_frame_bound) &&
           eventually([&] { return toplevel_width() == window_width; });
  }
  const std::string& output() const override { return launcher_ ? launcher_->output() : nothing_; }
  const std::string& finish() override {
    if (launcher_) launcher_->terminate();
    return output();
  }
  bool click(int x, int y) override { return bool(compositor_->command(fmt::format("click {} {}", x, y))); }
  bool point_at(int x, int y) override { return bool(compositor_->command(fmt::format("motion 1 {} {}", x, y))); }
  bool wheel(int x, int y, int notches) override {
    return bool(compositor_->command(fmt::format("wheel {} {} {}", x, y, notches)));
  }
  bool key(const std::string& name) override {
    static const std::map<std::string, int> evdev = {{"Escape", 1}, {"Return", 28}, {"Down", 108}, {"space", 57},
                                                       {"shift", 42}};
    return bool(compositor_->command(fmt::format("key {}", evdev.at(name))));
  }
  std::optional<std::uint32_t> pixel(int x, int y) override { return compositor_->pixel(x, y); }
  QImage shown() override {
    const std::string path = scratch_ / "shown.ppm";
    if (!compositor_->command("snapshot " + path)) return {};
    return QImage(QString::fromStdString(path)).convertToFormat(QImage::Format_RGB32);
  }
  bool resize(int width, int height) override {
    return compositor_->command(fmt::format("configure {} {}", width, height)) &&
           eventually([&] { return toplevel_width() == width; });
  }
  Env hiding_env() const override { return {{"XDG_CURRENT_DESKTOP", "gamescope"}}; }
  bool hide_and_show() override {
    // Under gamescope a raise hides the window and shows it again, on a new surface, which the
    // compositor is asked to activate.
    daemon_->push(p::notification::RaiseLauncherWithToken{"raise-1"});
    return eventually([&] {
      return (" " + compositor_->command("activations").value_or("") + " ").find(" raise-1@main ") !=
                 std::string::npos &&
             compositor_->toplevel().value_or(std::map<std::string, std::string>{})["mapped"] == "1";
    });
  }

 private:
  int toplevel_width() {
    auto toplevel = compositor_->toplevel();
    return toplevel ? std::atoi((*toplevel)["width"].c_str()) : 0;
  }

  bool holding_;
  korvo::testing::TempDir scratch_;
  std::unique_ptr<korvo::testing::TestCompositor> compositor_;
  std::unique_ptr<korvo::testing::TestDaemon> daemon_;
  std::optional<testing::Child> launcher_;
  const std::string nothing_;
};

enum class Where { X11, Weston, Compositor, HoldingCompositor };
enum class Sequence { ScrollThenSheet, AppSheets, Pages, Resize, HideAndShow };

std::string name_of(Where where) {
  switch (where) {
    case Where::X11: return "X11";
    case Where::Weston: return "Weston";
    case Where::Compositor: return "TestsCompositor";
    case Where::HoldingCompositor: return "TestsCompositorHoldingTheShownBuffer";
  }
  return "";
}
std::string name_of(Sequence sequence) {
  switch (sequence) {
    case Sequence::ScrollThenSheet: return "SettingsScrolledToItsEndAndBackThenItsSheet";
    case Sequence::AppSheets: return "EachAppSheetOpenedAndClosed";
    case Sequence::Pages: return "EachPageInTurn";
    case Sequence::Resize: return "Resized";
    case Sequence::HideAndShow: return "HiddenAndShownAgain";
  }
  return "";
}

class SoftwareFrames : public ::testing::TestWithParam<std::tuple<Where, Sequence>> {
 protected:
  void SetUp() override {
    const Where where = std::get<0>(GetParam());
    if (where == Where::Weston && !std::filesystem::exists("/usr/bin/weston")) GTEST_SKIP() << "no weston";
    if (where == Where::X11 || where == Where::Weston)
      place_ = std::make_unique<ScreenPlace>(where == Where::Weston);
    else
      place_ = std::make_unique<CompositorPlace>(where == Where::HoldingCompositor);
  }
  void TearDown() override {
    if (!place_) return;
    // Each frame's line is written before the frame is presented: every frame shown is judged.
    const std::string& output = place_->finish();
    EXPECT_EQ(output.find(differs), std::string::npos) << output;
  }

  // The launcher on the default renderer, every frame checked, up to the first tile's focus.
  void start(const Env& env = {}) {
    Env full = {{std::string(testing::software_opengl_variable), std::nullopt},
                {"KORVO_LAUNCHER_CHECK_FRAMES", "1"}};
    for (const auto& [name, value] : env) full[name] = value;
    ASSERT_TRUE(place_->launch(full)) << place_->output();
    ASSERT_TRUE(testing::renderer_lines_match(place_->output(), testing::software_over_llvmpipe)) << place_->output();
    ASSERT_NE(place_->output().find("checking every frame against a full repaint"), std::string::npos)
        << "a build without KORVO_LAUNCHER_RENDERER_ENV_OVERRIDE?\n" << place_->output();
    ASSERT_TRUE(until_pixel(testing::GridPlaces::of(window_width, 3).glow_probe(),
                            [](std::uint32_t rgb) { return blue(rgb) > red(rgb) + 20; }))
        << "the first tile never had the focus";
  }
  // Until the pixel holds; a failure says what was there last and keeps the screen.
  ::testing::AssertionResult until_pixel(QPoint at, const std::function<bool(std::uint32_t)>& holds) {
    std::optional<std::uint32_t> rgb;
    if (eventually([&] { return (rgb = place_->pixel(at.x(), at.y())) && holds(*rgb); }))
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << fmt::format("({}, {}) stayed {:06X}: ", at.x(), at.y(), rgb.value_or(0))
                                         << keep(place_->shown(), fmt::format("at-{}-{}", at.x(), at.y()));
  }
  ::testing::AssertionResult until_pixel(QPoint at, std::uint32_t rgb) {
    return until_pixel(at, [rgb](std::uint32_t seen) { return seen == rgb; });
  }
  // Until the window is at rest: shown the same twice in a row.
  QImage at_rest() {
    QImage last = place_->shown(), now;
    eventually([&] { return differing_pixels(now = place_->shown(), std::exchange(last, now)) == 0; });
    return now;
  }
  // The screen written where a failing case's reader finds it.
  std::string keep(const QImage& image, const std::string& name) {
    const std::filesystem::path dir = std::filesystem::path(KORVO_BINARY_DIR) / "screenshots";
    std::filesystem::create_directories(dir);
    const std::string path = (dir / (name_of(std::get<0>(GetParam())) + "-" + name + ".png")).string();
    image.save(QString::fromStdString(path));
    return path;
  }

  // The rail's entries and the pages' marks at rest.
  static constexpr int rail_x = 100, rail_mark_x = 200;
  static constexpr int apps_y = 101, stores_y = 153, extensions_y = 205, settings_y = 257;
  static constexpr std::uint32_t rail_selected = 0x1D2D3E;
  // The settings page at its top shows the product logo here (the wheel may leave it a fraction of
  // a pixel off); at its end the last button's fill.
  static constexpr QPoint settings_logo{433, 77}, settings_last_button{500, 560};
  // The options list of an app, against the window's right edge, and its rows' spots.
  static constexpr int panel_x = window_width - 440, edge_line = 0x2A2E37;
  static int row_spot_y(int row) { return 202 + 64 * row + (row >= 4 ? 43 : 0); }

  bool row_lit(int row) {
    const auto rgb = place_->pixel(panel_x + 300, row_spot_y(row));
    return rgb && int(blue(*rgb)) - int(red(*rgb)) > 12;
  }
  // Until exactly this row of the options list is lit and the panel in front has come to rest.
  bool until_lit_row(int row, int edge = panel_x) {
    return eventually([&] {
      for (int k = 0; k < 5; ++k)
        if (row_lit(k) != (k == row)) return false;
      return place_->pixel(edge, 300) == std::uint32_t(edge_line);
    });
  }

  void scroll_then_sheet() {
    ASSERT_TRUE(place_->click(rail_x, settings_y));
    ASSERT_TRUE(until_pixel(settings_logo, near(0x89CEFA)));
    ASSERT_TRUE(place_->wheel(700, 400, 30));
    ASSERT_TRUE(until_pixel(settings_last_button, 0x1F2228));
    ASSERT_TRUE(place_->wheel(700, 400, -30));
    ASSERT_TRUE(until_pixel(settings_logo, near(0x89CEFA)));
    // "Device identity" opens its sheet beside the page, the stored "Google Pixel 9" lit once the
    // daemon's answer is in (a choice made before it would be undone by it); "Custom…" is lit
    // once chosen.
    ASSERT_TRUE(place_->click(521, 220));
    ASSERT_TRUE(until_pixel({790, 349}, 0x182532));
    ASSERT_TRUE(place_->click(830, 649));
    ASSERT_TRUE(until_pixel({1141, 649}, 0x182532));
    // Right of "Select" and "Back" the hint bar shows the page's colour alone: nothing of the
    // cards that scrolled under it. (The pointer out of the way first: weston draws it on its
    // output.)
    ASSERT_TRUE(place_->point_at(150, 400));
    QImage shown;
    int foreign = 0;
    eventually([&] {
      shown = place_->shown();
      foreign = 0;
      for (int y = window_height - 40; y < window_height; ++y)
        for (int x = 480; x < window_width; ++x) foreign += (shown.pixel(x, y) & 0xFFFFFF) != window_background;
      return foreign == 0;
    });
    EXPECT_EQ(foreign, 0) << keep(shown, "hint-bar");
    // The row closes its sheet again: the page has the whole width back.
    ASSERT_TRUE(place_->click(521, 220));
    ASSERT_TRUE(until_pixel({1000, 40}, 0x181D24));
  }

  void app_sheets() {
    // The window takes the keyboard where the pointer clicked: the hint bar gives it to the shell.
    ASSERT_TRUE(place_->click(window_width - 10, window_height - 10));
    ASSERT_TRUE(place_->key("space"));
    ASSERT_TRUE(until_lit_row(0));
    for (int row = 0; row < 5; ++row) {
      SCOPED_TRACE(row);
      if (row > 0) {
        ASSERT_TRUE(place_->key("Down"));
      }
      ASSERT_TRUE(until_lit_row(row));
      ASSERT_TRUE(place_->key("Return"));
      // The sheet covers the row's highlight and comes to rest; the controls sheet is twice as wide.
      const int edge = row == 0 ? window_width - 880 : panel_x;
      ASSERT_TRUE(eventually([&] { return !row_lit(row) && place_->pixel(edge, 300) == std::uint32_t(edge_line); }));
      ASSERT_TRUE(place_->key("Escape"));
      ASSERT_TRUE(until_lit_row(row));
    }
    ASSERT_TRUE(place_->key("Escape"));
    ASSERT_TRUE(until_pixel({window_width - 84, 650}, window_background));
  }

  void pages() {
    for (const int y : {stores_y, extensions_y, settings_y, apps_y}) {
      SCOPED_TRACE(y);
      ASSERT_TRUE(place_->click(rail_x, y));
      ASSERT_TRUE(until_pixel({rail_mark_x, y}, rail_selected));
    }
    // The grid again, its first tile's icon in the generated tiles' blue.
    ASSERT_TRUE(until_pixel(testing::GridPlaces::of(window_width, 3).icon_centre(0) - QPoint(40, 0),
                            [](std::uint32_t rgb) { return blue(rgb) > red(rgb) + 80; }));
  }

  void resized() {
    if (!place_->resize(900, 600)) GTEST_SKIP() << "the place keeps the window's size";
    ASSERT_TRUE(until_pixel(testing::GridPlaces::of(900, 3).glow_probe(),
                            [](std::uint32_t rgb) { return blue(rgb) > red(rgb) + 20; }));
    ASSERT_TRUE(place_->resize(window_width, window_height));
    ASSERT_TRUE(until_pixel(testing::GridPlaces::of(window_width, 3).glow_probe(),
                            [](std::uint32_t rgb) { return blue(rgb) > red(rgb) + 20; }));
  }

  // Shown again, the window shows what it showed before (no repaint changes it).
  void hidden_and_shown() {
    // Active first, with the keyboard, as it is once shown again: the focused tile's ring and its
    // grown icon at rest, the ring's grey left of the icon and the icon's blue foot further down
    // than the plain icon reaches.
    ASSERT_TRUE(place_->click(window_width - 10, window_height - 10));
    ASSERT_TRUE(place_->key("shift"));
    const QPoint icon = testing::GridPlaces::of(window_width, 3).icon_centre(0);
    ASSERT_TRUE(until_pixel(icon - QPoint(59, 0), 0x788089));
    ASSERT_TRUE(until_pixel(icon + QPoint(0, 55), 0x184063));
    const QImage before = at_rest();
    ASSERT_TRUE(place_->hide_and_show()) << place_->output();
    QImage after;
    const bool same = eventually([&] { return differing_pixels(after = place_->shown(), before) == 0; });
    EXPECT_TRUE(same) << differing_pixels(after, before) << " pixels differ: " << keep(before, "before-hiding")
                      << ", " << keep(after, "shown-again");
  }

  std::unique_ptr<Place> place_;
};

TEST_P(SoftwareFrames, EqualFullRepaints) {
  const Sequence sequence = std::get<1>(GetParam());
  ASSERT_NO_FATAL_FAILURE(start(sequence == Sequence::HideAndShow ? place_->hiding_env() : Env{}));
  switch (sequence) {
    case Sequence::ScrollThenSheet: return scroll_then_sheet();
    case Sequence::AppSheets: return app_sheets();
    case Sequence::Pages: return pages();
    case Sequence::Resize: return resized();
    case Sequence::HideAndShow: return hidden_and_shown();
  }
}

INSTANTIATE_TEST_SUITE_P(
    Places, SoftwareFrames,
    ::testing::Combine(::testing::Values(Where::X11, Where::Weston, Where::Compositor, Where::HoldingCompositor),
                       ::testing::Values(Sequence::ScrollThenSheet, Sequence::AppSheets, Sequence::Pages,
                                         Sequence::Resize, Sequence::HideAndShow)),
    [](const auto& info) {
      return name_of(std::get<0>(info.param)) + "_" + name_of(std::get<1>(info.param));
    });

}  // namespace
}  // namespace korvo::launcher
