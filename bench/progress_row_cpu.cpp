// The launcher's share of a core while an install's progress row animates, over 30 seconds
// (--seconds N), against the tests' daemon: on X11 (a private Xvfb) and on Wayland (the tests'
// compositor) with the renderer the launcher chooses by itself, which on a machine without a GPU
// is the software renderer through the launcher's presenter, and on X11 with OpenGL drawn by
// Mesa's software rasteriser, which only a tests' build keeps (KORVO_LAUNCHER_RENDERER_ENV_OVERRIDE).
// Beside each, the Apps page idling, the floor of the same launcher. The target: an extension's or
// a store's progress row at most 15 % of a core as the launcher starts by default.
//   progress_row_cpu [--seconds N] [--case x11-default|x11-opengl|wayland-default]
#include <unistd.h>

#include <QImage>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "korvo/testing/scratch.hpp"
#include "korvo/testing/test_compositor.hpp"
#include "launcher_fixture.hpp"
#include "selected_renderer.hpp"

namespace {

namespace p = korvo::protocol;
using korvo::launcher::testing::Child;
using korvo::launcher::testing::Env;
using korvo::launcher::testing::LauncherSession;
using korvo::launcher::testing::eventually;

constexpr int rail_x = 100, rail_app_stores_y = 153, rail_extensions_y = 205;
// The first row of a page: the page's header, then rows 88 high.
constexpr int first_row_centre = 24 + 47 + 12 + 44;

// The process's CPU time so far (user and system), in seconds.
double cpu_seconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  // The fields after the command's name, which stands in parentheses and may hold spaces.
  std::istringstream rest(line.substr(line.rfind(')') + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoull(field);
    if (i == 15) stime = std::stoull(field);
  }
  return double(utime + stime) / double(::sysconf(_SC_CLK_TCK));
}

double share_over(pid_t pid, int seconds) {
  const double before = cpu_seconds(pid);
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return (cpu_seconds(pid) - before) / wall * 100;
}

korvo::testing::DaemonInventory inventory() {
  auto inventory = korvo::testing::demo_inventory();
  p::ExtensionEntry pad{.id = "pad", .display_name = "Gamepad bridge", .version = "1.0"};
  pad.live_enabled = true;
  inventory.modules = korvo::testing::ModuleStore{
      .extensions = {pad},
      .app_stores = {{"zeta", "org.zeta.store", "Zeta Store", "Apps from Zeta", "https://zeta", false, std::nullopt}}};
  return inventory;
}

struct Figures {
  double idle = 0, extension = 0, store = 0;
};

// What a case drives: a click at a window point, and the first row's right half as pixels.
struct Window {
  std::function<bool(int, int)> click;
  std::function<std::optional<QImage>()> row;
};

// Until the first row's right half changes between two looks: its segment sweeps.
bool row_animates(const Window& window) {
  return eventually([&] {
    const auto before = window.row();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const auto after = window.row();
    return before && after && *before != *after;
  });
}

// The Apps page, then the Extensions page with an install under way, then the App Stores page
// with one.
std::optional<Figures> measure(pid_t pid, korvo::testing::TestDaemon& daemon, const Window& window, int seconds) {
  Figures f;
  // Settled once the first frames and the icons are done.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  f.idle = share_over(pid, std::min(seconds, 10));

  const auto listed = [&](const char* variant) {
    return eventually([&] {
      for (const auto& name : daemon.variants(korvo::testing::DaemonSocket::Admin))
        if (name == variant) return true;
      return false;
    });
  };
  if (!window.click(rail_x, rail_extensions_y) || !listed("ListExtensions")) return std::nullopt;
  daemon.push(p::notification::ExtensionInstallProgress{std::nullopt, "pad", p::ExtensionInstallPhase::InstallingApks, 40,
                                                        std::nullopt});
  if (!row_animates(window)) {
    std::fprintf(stderr, "no extension progress row animates\n");
    return std::nullopt;
  }
  f.extension = share_over(pid, seconds);

  if (!window.click(rail_x, rail_app_stores_y) || !listed("ListAppStores")) return std::nullopt;
  daemon.push(p::notification::AppStoreInstallProgress{"zeta", p::AppStoreInstallPhase::Downloading, 42, std::nullopt});
  if (!row_animates(window)) {
    std::fprintf(stderr, "no store progress row animates\n");
    return std::nullopt;
  }
  f.store = share_over(pid, seconds);
  return f;
}

std::optional<Figures> on_x11(bool opengl, int seconds, std::string& renderer) {
  korvo::testing::TempDir shots;
  LauncherSession session(inventory());
  // The fixture keeps OpenGL on a software rasteriser for the tests; the default path does not.
  Env env{{std::string(korvo::launcher::testing::software_opengl_variable), std::nullopt}};
  if (opengl) env = {{"LIBGL_ALWAYS_SOFTWARE", "1"}};
  if (!session.launch({}, env) || !session.daemon().wait_for_subscribers(1)) return std::nullopt;
  renderer = korvo::bench::selected_renderer(session.output());
  if (opengl && renderer != "opengl") {
    std::fprintf(stderr, "the launcher did not keep OpenGL (a build without KORVO_LAUNCHER_RENDERER_ENV_OVERRIDE?): %s\n",
                 session.output().c_str());
    return std::nullopt;
  }
  const std::string shot = shots.str() + "/shot.png";
  const Window window{[&](int x, int y) { return session.click(x, y); },
                      [&]() -> std::optional<QImage> {
                        if (!session.screenshot(shot)) return std::nullopt;
                        return QImage(QString::fromStdString(shot)).copy(640, first_row_centre - 20, 540, 40);
                      }};
  return measure(session.launcher().pid(), session.daemon(), window, seconds);
}

std::optional<Figures> on_wayland(int seconds, std::string& renderer) {
  korvo::testing::TempDir scratch;
  auto compositor = korvo::testing::TestCompositor::start(scratch.str());
  auto daemon = korvo::testing::TestDaemon::start(scratch / "run", inventory());
  if (!compositor || !daemon) {
    std::fprintf(stderr, "the tests' compositor or daemon does not start\n");
    return std::nullopt;
  }
  Env env = korvo::launcher::testing::launcher_base_env();
  env["KORVO_LAUNCHER_RUNTIME_DIR"] = (*daemon)->runtime_dir();
  env["WAYLAND_DISPLAY"] = std::string(korvo::testing::TestCompositor::socket_name);
  env["XDG_RUNTIME_DIR"] = scratch.str();
  env[std::string(korvo::launcher::testing::software_opengl_variable)] = std::nullopt;
  Child launcher(KORVO_LAUNCHER_BIN, {}, env);
  if (!launcher.wait_for_line("first frame presented") || !(*compositor)->wait_for_toplevel() ||
      !(*daemon)->wait_for_subscribers(1)) {
    std::fprintf(stderr, "the launcher does not come up on the tests' compositor: %s\n", launcher.output().c_str());
    return std::nullopt;
  }
  renderer = korvo::bench::selected_renderer(launcher.output());
  const std::string shot = scratch.str() + "/shot.ppm";
  auto& control = **compositor;
  const Window window{[&](int x, int y) { return control.command("click " + std::to_string(x) + " " + std::to_string(y)).has_value(); },
                      [&]() -> std::optional<QImage> {
                        if (!control.command("snapshot " + shot)) return std::nullopt;
                        return QImage(QString::fromStdString(shot)).copy(600, first_row_centre - 20, 540, 40);
                      }};
  auto figures = measure(launcher.pid(), **daemon, window, seconds);
  launcher.terminate();
  return figures;
}

}  // namespace

int main(int argc, char** argv) {
  int seconds = 30;
  std::vector<std::string> cases = {"x11-default", "x11-opengl", "wayland-default"};
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--seconds") {
      seconds = std::max(1, std::atoi(argv[i + 1]));
    } else if (option == "--case") {
      cases = {argv[i + 1]};
    } else {
      std::fprintf(stderr, "usage: progress_row_cpu [--seconds N] [--case x11-default|x11-opengl|wayland-default]\n");
      return 1;
    }
  }
  int status = 0;
  for (const std::string& name : cases) {
    std::string renderer;
    const auto figures = name == "x11-default"       ? on_x11(false, seconds, renderer)
                         : name == "x11-opengl"      ? on_x11(true, seconds, renderer)
                         : name == "wayland-default" ? on_wayland(seconds, renderer)
                                                     : std::nullopt;
    if (!figures) {
      std::fprintf(stderr, "%s: no figures\n", name.c_str());
      status = 1;
      continue;
    }
    const char* goal = name.ends_with("default") ? " (target 15 %)" : "";
    const char* on = renderer.c_str();
    std::printf("%s, %s renderer: Apps page idle %.1f %% of a core\n", name.c_str(), on, figures->idle);
    std::printf("%s, %s renderer: extension progress row %.1f %% of a core%s\n", name.c_str(), on, figures->extension, goal);
    std::printf("%s, %s renderer: store progress row %.1f %% of a core%s\n", name.c_str(), on, figures->store, goal);
    std::fflush(stdout);
  }
  return status;
}
