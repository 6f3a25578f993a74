#pragma once

// The end-to-end fixture of the launcher's tests: each case gets an X server of its own, so cases
// run in parallel; the tests' daemon with an inventory; the built launcher on both; keys and
// clicks through xdotool; the screen as pixels; bounded waits for the daemon's requests and the
// launcher's lines on standard error.
//
//     LauncherSession session;                       // Xvfb and the daemon, demo inventory
//     session.daemon().script(...);                  // optional, before the launcher starts
//     ASSERT_TRUE(session.launch());                 // the launcher, up to its first frame
//     ASSERT_TRUE(session.wait_for_request("ListInstalledApps", 2));
//     session.key("Escape");

#include <QImage>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "child.hpp"
#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_daemon.hpp"
#include "private_display.hpp"
#include "sent_requests.hpp"
#include "x11.hpp"

namespace korvo::launcher::testing {


// Set to 1, a tests' build of the launcher keeps OpenGL drawn by a software rasteriser (Mesa's
// llvmpipe under Xvfb and weston), which a user's build gives up for the software renderer.
inline constexpr std::string_view software_opengl_variable = "KORVO_LAUNCHER_ALLOW_SOFTWARE_OPENGL";
// Whether the launcher under test was built to heed it (KORVO_LAUNCHER_RENDERER_ENV_OVERRIDE).
constexpr bool software_opengl_override_built = KORVO_SOFTWARE_OPENGL_OVERRIDE_BUILT;

// The launcher's environment without any display, desktop, Qt Quick backend or crash-report
// endpoint of the test's own, asking for the first-frame line. It keeps OpenGL on a software
// rasteriser (software_opengl_variable), so the cases draw as they did before the launcher gave
// that up; the renderer's own cases take the variable out.
Env launcher_base_env();

// The demo inventory with the stores an app's options load from (its settings, the input
// profiles, the controllers), so that opening them fails nothing and shows no error dialog.
korvo::testing::DaemonInventory options_inventory();

// Whether the lines of the launcher's renderer choice in its output match the patterns (regular
// expressions), one line each, in order.
bool renderer_lines_match(const std::string& output, const std::vector<std::string>& patterns);
// The patterns of the choice where OpenGL is Mesa's software rasteriser, as under Xvfb and weston.
extern const std::vector<std::string> software_over_llvmpipe;
// Whether a process has Mesa's GLX or its driver (and LLVM with it) loaded, as its memory maps
// show.
bool has_mesa_driver(int pid);

// How long a launcher is given for its first frame, the slowest wait of a case: a sanitizer build
// starting many launchers at once on a loaded machine has been seen past 10 s, and a few of its
// starts past 30 s.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr std::chrono::milliseconds first_frame_bound = std::chrono::seconds(45);
#else
inline constexpr std::chrono::milliseconds first_frame_bound = std::chrono::seconds(30);
#endif

class LauncherSession {
 public:
  // The server arguments go to the case's Xvfb ("-extension", "MIT-SHM" for one without it).
  explicit LauncherSession(korvo::testing::DaemonInventory inventory = korvo::testing::demo_inventory(),
                           const std::vector<std::string>& server_arguments = {});
  ~LauncherSession();

  // Starts the launcher on the display against the daemon and waits for its first frame; false
  // with the launcher's output in output() when it does not come. working_dir: where it starts,
  // as a desktop starts it in the user's home (the test's own folder when empty).
  bool launch(const std::vector<std::string>& args = {}, Env env = {}, const std::string& working_dir = {});

  PrivateDisplay& display() { return display_; }
  korvo::testing::TestDaemon& daemon() { return *daemon_; }
  Child& launcher() { return *launcher_; }
  // The launcher's output; after a first frame that did not come, the output then, and where
  // its threads stood.
  const std::string& output() const { return stalled_.empty() ? launcher_->output() : stalled_; }
  const std::string& runtime_dir() const { return daemon_->runtime_dir(); }

  // The launcher's window (by its title and pid), once mapped.
  std::optional<std::uint32_t> window(std::chrono::milliseconds bound = default_bound);
  // Until a line containing the text is on the launcher's standard error.
  bool wait_for_line(const std::string& text, std::chrono::milliseconds bound = default_bound);
  // Until the daemon has received `count` admin requests of the variant.
  bool wait_for_request(const std::string& variant, std::size_t count = 1,
                        std::chrono::milliseconds bound = default_bound);
  std::size_t request_count(const std::string& variant) const;

  // xdotool on the case's display: keys by their X names ("Escape", "Return", "ctrl+a"), a click
  // at a screen position, the pointer moved there. True when xdotool succeeded.
  bool key(const std::string& keys);
  // The text typed on the keyboard, one key after the other.
  bool type(const std::string& text);
  // A key held down, then repeated as X repeats a held key to a client that does not ask for
  // detectable auto-repeat (a release and a press of one time, `times` over; the repeated key by
  // its keysym, 0xFF0D for Return), and let go.
  // With the server's own auto-repeat off (display().x11().set_auto_repeat(false)) these are
  // the only repeats, sent when the case says.
  bool key_down(const std::string& key);
  bool key_repeat(std::uint32_t keysym, int times);
  bool key_up(const std::string& key);
  bool click(int x, int y, int button = 1);
  bool move_pointer(int x, int y);
  // Wheel notches at a screen position, down for a positive count and up for a negative one.
  bool wheel(int x, int y, int notches);
  // The first button pressed at one point, the pointer moved to another (a point apart) and
  // released there: a selection dragged out, a list dragged along.
  bool drag(int from_x, int from_y, int to_x, int to_y);
  // The launcher's window resized as a user would, from its top left corner.
  bool resize_window(int width, int height);
  // The colour of a screen pixel (0xRRGGBB), and a bounded wait for one.
  std::optional<std::uint32_t> pixel(int x, int y);
  bool wait_for_pixel(int x, int y, std::uint32_t rgb, std::chrono::milliseconds bound = default_bound);
  // Until the launcher has drawn a frame after this call, and after its transitions have moved
  // on since the call: a patch of its window, covered by a window of the case's own and
  // uncovered again, twice, shows the launcher's colour again each time, which the server leaves
  // to the launcher to paint. Two looks a repaint apart are two frames between which anything
  // still moving has moved, however long a loaded machine held either on the screen. The patch
  // is 2 px in a corner of the window away from the pointer, so the pointer neither leaves nor
  // enters anything.
  bool repainted(std::chrono::milliseconds bound = default_bound);
  // The window's width as drawn: up to its last column of pixels that is not the black root
  // window (1 while nothing is drawn).
  int drawn_width();
  // Until the grid's first tile has the keyboard's focus, seen as its glow between the first two
  // rows of a grid of `tiles`: the state a key meant for the tile needs, so that key is pressed
  // once, after this.
  bool wait_for_tile_focus(int tiles = 2, std::chrono::milliseconds bound = default_bound);
  // The whole screen as the user sees it; null when the server refuses.
  QImage screen();
  // The screen written as a PNG file, for a look at what the user sees.
  bool screenshot(const std::string& png_path);

 private:
  bool xdotool(const std::vector<std::string>& args);

  korvo::testing::TempDir scratch_;
  PrivateDisplay display_;
  std::unique_ptr<korvo::testing::TestDaemon> daemon_;
  std::optional<Child> launcher_;
  std::string stalled_;
};

}  // namespace korvo::launcher::testing
