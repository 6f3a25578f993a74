#include "launcher_fixture.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <QImage>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

#include <fmt/format.h>

#include "grid_places.hpp"
#include "korvo/testing/case_time.hpp"

namespace korvo::launcher::testing {

namespace {

using namespace std::chrono_literals;

// Polls the condition every few milliseconds until it holds or the bound has passed (or the
// case's time ends).
template <class Condition>
bool within(std::chrono::milliseconds bound, Condition condition) {
  const auto end = korvo::testing::wait_end(bound);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// How long gdb is given for the stacks: it reads the symbols of a sanitizer build's launcher and
// of Qt, which a loaded machine has taken seconds for.
constexpr auto stacks_bound = std::chrono::seconds(12);

// Where each thread of a process stands: its name, state, kernel wait and system call, and its
// stack where gdb is installed. A start that stalls says so in the case's output.
std::string thread_states(int pid) {
  namespace fs = std::filesystem;
  const auto read = [](const fs::path& path) {
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  };
  std::string out = "\nthe launcher's threads:\n";
  std::error_code error;
  for (const auto& task : fs::directory_iterator(fmt::format("/proc/{}/task", pid), error)) {
    const std::string stat = read(task.path() / "stat");
    const auto close = stat.rfind(')');
    const char state = close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
    out += fmt::format("  {} {} {} wchan={} syscall={}\n", task.path().filename().string(), read(task.path() / "comm"),
                       state, read(task.path() / "wchan"), read(task.path() / "syscall"));
  }
  if (fs::exists("/usr/bin/gdb"))
    out += run_capture(fmt::format("timeout -k 1 {} /usr/bin/gdb -p {} -batch -nx -ex 'thread apply all bt' 2>&1",
                                   stacks_bound.count() - 1, pid));
  return out;
}

}  // namespace

Env launcher_base_env() {
  return {{"DISPLAY", std::nullopt},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"WAYLAND_SOCKET", std::nullopt},
          {"QT_QPA_PLATFORM", std::nullopt},
          {"QT_QUICK_BACKEND", std::nullopt},
          {"QMLSCENE_DEVICE", std::nullopt},
          {"XDG_CURRENT_DESKTOP", std::nullopt},
          {"KORVO_REMOTE_PROFILE", std::nullopt},
          {"KORVO_DIAGNOSTICS_DIR", std::nullopt},
          {"KORVO_ERROR_TRACKING_DSN", ""},
          // With no session bus named, Qt's accessibility bridge has libdbus fork and exec
          // dbus-launch; a sanitizer build's child can hang before its exec, and the launcher waits
          // on it for ever. A bus that can't exist fails at once.
          {"DBUS_SESSION_BUS_ADDRESS", "unix:path=/dev/null/no-session-bus"},
          {std::string(software_opengl_variable), "1"},
          {"KORVO_LAUNCHER_REPORT_FIRST_FRAME", "1"}};
}

korvo::testing::DaemonInventory options_inventory() {
  auto inventory = korvo::testing::demo_inventory();
  inventory.app_settings = korvo::testing::AppSettingsStore{};
  inventory.input_profiles = korvo::testing::InputProfileStore{};
  inventory.answers["GetHostGamepads"] = protocol::response::HostGamepads{};
  return inventory;
}

bool renderer_lines_match(const std::string& output, const std::vector<std::string>& patterns) {
  std::vector<std::string> lines;
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("korvo-launcher-apps-ui: Qt ") || line.starts_with("korvo-launcher-apps-ui: selected Qt "))
      lines.push_back(line);
  if (lines.size() != patterns.size()) return false;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (!std::regex_match(lines[i], std::regex(patterns[i]))) return false;
  return true;
}

const std::vector<std::string> software_over_llvmpipe = {
    R"(korvo-launcher-apps-ui: Qt opengl renderer unavailable \(OpenGL is drawn in software by llvmpipe \(.+\)\))",
    "korvo-launcher-apps-ui: selected Qt software renderer"};

bool has_mesa_driver(int pid) {
  std::ifstream maps(fmt::format("/proc/{}/maps", pid));
  const std::string text((std::istreambuf_iterator<char>(maps)), std::istreambuf_iterator<char>());
  return text.find("_dri.so") != std::string::npos || text.find("libLLVM") != std::string::npos ||
         text.find("libGLX_mesa") != std::string::npos;
}

LauncherSession::LauncherSession(korvo::testing::DaemonInventory inventory,
                                 const std::vector<std::string>& server_arguments)
    : display_(server_arguments) {
  auto started = korvo::testing::TestDaemon::start(scratch_ / "run", std::move(inventory));
  if (!started) throw std::runtime_error("the tests' daemon does not start: " + started.error().text);
  daemon_ = std::move(*started);
  if (!display_.started()) throw std::runtime_error("Xvfb does not start");
}

LauncherSession::~LauncherSession() {
  // The launcher goes before its daemon and its display.
  launcher_.reset();
}

bool LauncherSession::launch(const std::vector<std::string>& args, Env env, const std::string& working_dir) {
  Env full = launcher_base_env();
  full["DISPLAY"] = display_.name();
  full["KORVO_LAUNCHER_RUNTIME_DIR"] = daemon_->runtime_dir();
  for (auto& [name, value] : env) full[name] = std::move(value);
  launcher_.emplace(KORVO_LAUNCHER_BIN, args, full, std::nullopt, working_dir);
  // A start that fails keeps the case's time for its threads' stacks.
  if (launcher_->wait_for_line("first frame presented", korvo::testing::wait_bound(first_frame_bound, stacks_bound)))
    return true;
  stalled_ = launcher_->output() + thread_states(launcher_->pid());
  return false;
}

std::optional<std::uint32_t> LauncherSession::window(std::chrono::milliseconds bound) {
  std::optional<std::uint32_t> found;
  within(bound, [&] { return bool(found = display_.x11().find_window("Korvo Launcher", launcher_->pid())); });
  return found;
}

bool LauncherSession::wait_for_line(const std::string& text, std::chrono::milliseconds bound) {
  return launcher_->wait_for_line(text, bound);
}

std::size_t LauncherSession::request_count(const std::string& variant) const {
  const auto sent = daemon_->variants(korvo::testing::DaemonSocket::Admin);
  return std::size_t(std::ranges::count(sent, variant));
}

bool LauncherSession::wait_for_request(const std::string& variant, std::size_t count, std::chrono::milliseconds bound) {
  return within(bound, [&] { return request_count(variant) >= count; });
}

bool LauncherSession::xdotool(const std::vector<std::string>& args) {
  Child tool("/usr/bin/xdotool", args, {{"DISPLAY", display_.name()}});
  const int status = tool.wait_exit(default_bound);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool LauncherSession::key(const std::string& keys) { return xdotool({"key", "--clearmodifiers", keys}); }
bool LauncherSession::type(const std::string& text) { return xdotool({"type", "--clearmodifiers", text}); }
bool LauncherSession::key_down(const std::string& key) { return xdotool({"keydown", key}); }
bool LauncherSession::key_repeat(std::uint32_t keysym, int times) {
  const auto found = window();
  return found && display_.x11().send_key_repeats(*found, keysym, times);
}
bool LauncherSession::key_up(const std::string& key) { return xdotool({"keyup", key}); }

// A synchronous move to where the pointer already is waits for a motion that never comes.
bool LauncherSession::click(int x, int y, int button) {
  if (display_.x11().pointer() == std::pair(x, y)) return xdotool({"click", std::to_string(button)});
  return xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", std::to_string(button)});
}

bool LauncherSession::move_pointer(int x, int y) {
  if (display_.x11().pointer() == std::pair(x, y)) return true;
  return xdotool({"mousemove", "--sync", std::to_string(x), std::to_string(y)});
}

bool LauncherSession::wheel(int x, int y, int notches) {
  if (notches == 0) return move_pointer(x, y);
  return move_pointer(x, y) && xdotool({"click", "--repeat", std::to_string(std::abs(notches)), "--delay", "20",
                                        notches > 0 ? "5" : "4"});
}

// In four moves: a flickable takes the first move past its threshold as the drag's start only.
bool LauncherSession::drag(int from_x, int from_y, int to_x, int to_y) {
  std::vector<std::string> args = {"mousedown", "1"};
  for (int step = 1; step <= 4; ++step)
    args.insert(args.end(), {"mousemove", "--sync", std::to_string(from_x + (to_x - from_x) * step / 4),
                             std::to_string(from_y + (to_y - from_y) * step / 4)});
  args.insert(args.end(), {"mouseup", "1"});
  return move_pointer(from_x, from_y) && xdotool(args);
}

bool LauncherSession::resize_window(int width, int height) {
  const auto found = window();
  return found && xdotool({"windowsize", std::to_string(*found), std::to_string(width), std::to_string(height)});
}

std::optional<std::uint32_t> LauncherSession::pixel(int x, int y) { return display_.x11().root_pixel(x, y); }

bool LauncherSession::wait_for_pixel(int x, int y, std::uint32_t rgb, std::chrono::milliseconds bound) {
  return within(bound, [&] { return pixel(x, y) == rgb; });
}

bool LauncherSession::repainted(std::chrono::milliseconds bound) {
  // Nothing of the launcher's is drawn in it.
  constexpr std::uint32_t cover_colour = 0xFF00FF;
  const auto shown = window(bound);
  const auto geometry = shown ? display_.x11().geometry(*shown) : std::nullopt;
  if (!geometry) return false;
  // The bottom right corner, or the top left one (the rail's brand) when the pointer is near it.
  int x = geometry->x + geometry->width - 40, y = geometry->y + geometry->height - 20;
  if (const auto at = display_.x11().pointer(); at && std::abs(at->first - x) < 16 && std::abs(at->second - y) < 16)
    x = geometry->x + 40, y = geometry->y + 20;
  // Twice: a launcher let go after a stall meets the first uncovering before its timers, and
  // draws its transitions where the stall left them; by the second they have moved on.
  for (int time = 0; time < 2; ++time) {
    const std::uint32_t cover = display_.x11().show_cover(x, y, 2, 2, cover_colour);
    const bool covered = within(bound, [&] { return pixel(x, y) == cover_colour; });
    display_.x11().destroy(cover);
    if (!covered || !within(bound, [&] {
          const auto rgb = pixel(x, y);
          return rgb && *rgb != cover_colour;
        }))
      return false;
  }
  return true;
}

int LauncherSession::drawn_width() {
  int width = 1280;
  while (width > 1 && pixel(width - 1, 300).value_or(0) == 0) --width;
  return width;
}

bool LauncherSession::wait_for_tile_focus(int tiles, std::chrono::milliseconds bound) {
  return within(bound, [&] {
    const QPoint probe = GridPlaces::of(drawn_width(), tiles).glow_probe();
    const auto glow = pixel(probe.x(), probe.y());
    // The bare page is faintly blue too (#14161B): the glow is far bluer (#192939).
    return glow && (*glow & 0xFF) > (*glow >> 16 & 0xFF) + 20;
  });
}

QImage LauncherSession::screen() {
  int width = 0, height = 0;
  const auto pixels = display_.x11().screenshot(width, height);
  if (pixels.empty()) return {};
  QImage image(width, height, QImage::Format_RGB32);
  // Row by row: the cases poll the screen, a pixel at a time through setPixel took most of a poll.
  for (int y = 0; y < height; ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    const std::uint32_t* from = pixels.data() + std::size_t(y) * std::size_t(width);
    for (int x = 0; x < width; ++x) line[x] = from[x] | 0xFF000000u;
  }
  return image;
}

bool LauncherSession::screenshot(const std::string& png_path) {
  const QImage image = screen();
  return !image.isNull() && image.save(QString::fromStdString(png_path), "PNG");
}

}  // namespace korvo::launcher::testing
