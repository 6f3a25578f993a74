#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

struct xcb_connection_t;

namespace korvo::launcher::testing {

// The tests' view of an X server without a window manager: top-level windows are the root's
// children.
class X11 {
 public:
  explicit X11(const std::string& display);
  ~X11();
  X11(const X11&) = delete;
  X11& operator=(const X11&) = delete;
  bool connected() const;

  // The first mapped top-level window whose WM_NAME is the title and, when given, whose
  // _NET_WM_PID is the process (tests running at once share the display).
  std::optional<std::uint32_t> find_window(const std::string& title, std::optional<int> pid = std::nullopt);
  std::string wm_class(std::uint32_t window);
  // What a window manager sends when the user closes the window.
  void request_close(std::uint32_t window);
  // The colour of one pixel of the root window, as 0xRRGGBB.
  std::optional<std::uint32_t> root_pixel(int x, int y);
  // The whole screen as 0xRRGGBB pixels, row by row; empty when the server refuses.
  std::vector<std::uint32_t> screenshot(int& width, int& height);
  // A top-level window's place and size.
  struct Geometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const Geometry&) const = default;
  };
  std::optional<Geometry> geometry(std::uint32_t window);
  // Where the pointer is on the screen.
  std::optional<std::pair<int, int>> pointer();
  // A plain window of one colour above the others (no window manager places it), and its end.
  std::uint32_t show_cover(int x, int y, int width, int height, std::uint32_t rgb);
  void destroy(std::uint32_t window);
  // A window unmapped or mapped again, as a window manager minimises and restores it.
  void set_mapped(std::uint32_t window, bool mapped);
  // The server's auto-repeat of held keys on or off; true once the server has taken it.
  bool set_auto_repeat(bool on);
  // What the server sends a client for a key held down (`keysym`, e.g. 0xFF0D for Return) each
  // time it repeats it, `times` over: a release and a press stamped with one time, the server's
  // time of the moment. Sent to the window's client, as the server sends them: made by the
  // server, two fake key events would each take the time they were handled at, a millisecond
  // or more apart on a loaded machine.
  bool send_key_repeats(std::uint32_t window, std::uint32_t keysym, int times);

 private:
  std::string property(std::uint32_t window, const char* name);
  std::uint32_t atom(const char* name);
  std::optional<std::uint32_t> server_time();
  std::optional<std::uint8_t> keycode_of(std::uint32_t keysym);
  xcb_connection_t* connection_;
  std::uint32_t root_ = 0;
};

}  // namespace korvo::launcher::testing
