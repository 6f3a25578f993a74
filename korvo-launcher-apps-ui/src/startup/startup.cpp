#include "startup.hpp"

#include <QGuiApplication>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <signal.h>

#include <algorithm>
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "admin_client.hpp"
#include "app_workers.hpp"
#include "decoder_messages.hpp"
#include "desktop_setup.hpp"
#include "diagnostics.hpp"
#include "gamescope.hpp"
#include "launcher_quick_window.hpp"
#include "korvo/error_tracking/program.hpp"
#include "korvo/support/child_process.hpp"
#include "korvo/support/log.hpp"
#include "korvo/transport/runtime_dir.hpp"
#include "native_window.hpp"
#include "options.hpp"
#include "renderer_memo.hpp"
#include "shell_events.hpp"
#include "store_extension_pages.hpp"
#include "tile_images.hpp"
#include "ui_platform.hpp"
#include "ui_callbacks.hpp"
#include "ui_thread.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

namespace {

constexpr std::chrono::seconds refresh_interval{3};
// The largest an app's icon is drawn, in pixels of the scene: a grid tile's 104 grown by 7 % while
// selected (the switcher's 92 grows to 104).
constexpr double largest_icon_side = 104 * 1.07;

// The most grid tiles a screen of this size shows, counting those it cuts: a tile is 148 x 180
// with 22 px between columns and 30 between rows.
std::size_t tiles_on(QSize screen) {
  const auto fit = [](int length, int cell) { return std::size_t(std::max(length, 0) / cell + 2); };
  return fit(screen.width(), 148 + 22) * fit(screen.height(), 180 + 30);
}

Error ui_error(const Error& error) { return Error(error.kind, fmt::format("UI error: {}", error.text)); }

// Gamescope hides and shows the window on every raise, so the loop must outlive a hidden
// window; only a close request or a quit ends it.
Status run_gamescope_event_loop(LauncherWindow& root) {
  QGuiApplication::setQuitOnLastWindowClosed(false);
  QQuickWindow* window = launcher_window_window(root);
  // By signature: the close event's type is private to Qt Quick.
  QObject::connect(window, SIGNAL(closing(QQuickCloseEvent*)), qApp, SLOT(quit()));
  window->show();
  QGuiApplication::exec();
  return launcher_window_hide(root);
}

// KORVO_LAUNCHER_REPORT_FIRST_FRAME=1 writes one line when the first frame is on screen; the
// start-up benchmark and the window tests wait for it.
void report_first_frame(QQuickWindow& window) {
  if (env_text("KORVO_LAUNCHER_REPORT_FIRST_FRAME") != "1") return;
  QObject::connect(
      &window, &QQuickWindow::frameSwapped, &window, [] { log::line("first frame presented"); },
      static_cast<Qt::ConnectionType>(Qt::DirectConnection | Qt::SingleShotConnection));
}

}  // namespace

void periodic_refresh(const SharedState& state, const WeakWindow& weak) {
  // In this order: the apps, then the open views' lists (logs, stores, extensions).
  Status started = spawn_refresh_apps_worker(state, weak);
  if (started && read_flag(state->logs_view_open)) started = spawn_load_logs_worker(state, weak);
  if (started && read_flag(state->app_stores_page_open)) started = spawn_list_app_stores_worker(state, weak);
  if (started && read_flag(state->extensions_page_open)) started = spawn_list_extensions_worker(state, weak);
  if (!started) log::line(started.error().text);
}

Status run_launcher_ui(bool show_copy_bundle_path) {
  quiet_image_decoder_messages();
  // Without a display the renderer's choice fails and says why, before anything else.
  if (!ensure_ui_platform()) return std::unexpected(choose_renderer().error());
  // The sprites are pixels alone: drawn on a thread of their own while the renderer is chosen,
  // the daemon asked and the window made, and taken where the window needs them first (their
  // painter reads the application's font, so not before the application exists). The OpenGL
  // probe runs beside the compiling of the window's QML, and the embedded faces register (with
  // the font database's listing of the system's fonts) on a thread of their own too.
  prepare_embedded_fonts();
  auto sprites = std::async(std::launch::async | std::launch::deferred, render_image_globals);
  std::future<Status> opengl = start_opengl_probe();
  std::string admin_socket;
  bool refused_before_window = false;
  // The renderer's choice and the daemon's answer come before the window: the launcher never
  // starts the daemon, and one that does not answer ends it before any window exists.
  const auto before_window = [&]() -> Status {
    refused_before_window = true;
    auto renderer = choose_renderer(std::move(opengl));
    if (!renderer) return std::unexpected(renderer.error());
    const std::string platform = native_platform_name();
    use_software_presenter(*renderer == "software" &&
                           (platform.starts_with("wayland") ? !qt_decorates_wayland_windows() : platform == "xcb"));
    if (auto id = set_application_id(); !id) return id;
    auto paths = transport::resolve_launcher_paths();
    if (!paths) return std::unexpected(paths.error());
    auto admin = bootstrap_get_admin_endpoint(paths->bootstrap_socket);
    if (!admin) return std::unexpected(admin.error());
    admin_socket = std::move(*admin);
    refused_before_window = false;
    return {};
  };

  auto created = launcher_window_new(before_window);
  if (!created) return std::unexpected(refused_before_window ? created.error() : ui_error(created.error()));
  std::unique_ptr<LauncherWindow> root = std::move(*created);
  const WeakWindow weak(root.get());
  ui_thread::open(qApp);

  apply_image_globals(*root, sprites.get());
  apply_startup_flags(*root, show_copy_bundle_path);
  QQuickWindow* window = launcher_window_window(*root);
  window->setWindowStates(window->windowStates() & ~Qt::WindowFullScreen);
  report_first_frame(*window);
  QObject::connect(
      window, &QQuickWindow::frameSwapped, window, [] { check_remembered_renderer(); },
      static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
  schedule_desktop_window_setup(weak);

  auto state = std::make_shared<LauncherAppState>();
  state->admin_socket_path = std::move(admin_socket);
  state->icons.set_image_side(int(std::ceil(largest_icon_side * qGuiApp->devicePixelRatio())));
  for (const QScreen* screen : QGuiApplication::screens())
    state->first_screen_tiles = std::max(state->first_screen_tiles.load(), tiles_on(screen->size()));
  state->diagnostics_dir = env_text("KORVO_DIAGNOSTICS_DIR").value_or("");
  root->set_logs_session(QString::fromStdString(state->diagnostics_dir));
  const bool gamescope_mode = gamescope_test();
  wire_ui_callbacks(*root, state);
  if (!gamescope_mode) schedule_wayland_drop_setup(weak, state);
  schedule_wayland_activator_setup(weak, state);

  QTimer refresh;
  refresh.setInterval(refresh_interval);
  QObject::connect(&refresh, &QTimer::timeout, [state, weak] { periodic_refresh(state, weak); });
  refresh.start();

  // Closing the gate first: a detached worker that finishes now finds posting closed and never
  // reaches the objects released after it.
  const auto teardown = [&] {
    ui_thread::close();
    refresh.stop();
    // Both work on Qt's window and connection, which go next; a worker using the activator is
    // waited for.
    state->drop_receiver.set(nullptr);
    state->activator.set(nullptr);
    root.reset();
    release_ui_platform();
  };
  Status started = start_shell_event_reader(state, weak);
  if (started) started = spawn_refresh_apps_worker(state, weak);
  if (!started) {
    teardown();
    return started;
  }
  Status loop = gamescope_mode ? run_gamescope_event_loop(*root) : launcher_window_run(*root);
  teardown();
  if (!loop) return std::unexpected(ui_error(loop.error()));
  return {};
}

void launcher_main(int argc, char** argv) {
  // Detached workers and the shell-event reader may still run at the end: run_program ends the
  // process without the static destructors they could race.
  run_program({program_name, "launcher-apps-ui", {.on_success = true, .on_error = false}}, [&]() -> Status {
    // The launcher ends by these as by default; what it started for the user (the directory
    // opener) ends with it rather than running on without an owner.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      if (auto caught = end_child_groups_on_signal(signal); !caught) return caught;
    }
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    auto options = parse_launcher_options(args);
    if (!options) return std::unexpected(options.error());
    Status ran = run_launcher_ui(options->show_copy_bundle_path);
    // The process ends next, without waiting for the threads still running.
    close_renderer_memo();
    return ran;
  });
}

}  // namespace korvo::launcher
