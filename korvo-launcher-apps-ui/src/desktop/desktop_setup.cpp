/*
 * Runs window set-up tasks once the native window exists, and turns drop events into app installs.
 * Each set-up passes its task to schedule, which queues it on the event loop; there a WhenNative
 * object holds it until the platform surface is made, runs it and deletes itself. The weak window
 * is upgraded again at each stage, because the window can go away in between. The drop set-up
 * joins the two halves: its receiver reports to handle_dropped_files, which plans the install and
 * starts the worker.
 */
#include "desktop_setup.hpp"

#include <QGuiApplication>
#include <QPlatformSurfaceEvent>
#include <QQuickWindow>
#include <QScreen>
#include <QThread>

#include <cmath>
#include <functional>
#include <limits>

#include <fmt/format.h>

#include "app_workers.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/path.hpp"
#include "korvo/support/utf8.hpp"
#include "native_window.hpp"
#include "package_kinds.hpp"
#include "window_activator.hpp"
#include "write_groups.hpp"

namespace korvo::launcher {

namespace {

using Task = std::function<void(LauncherWindow&, QQuickWindow&)>;

// Qt's largest window size, which a window without a maximum has.
constexpr int largest_window = (1 << 24) - 1;

// Casting a double outside the target's range is undefined, so both ends are caught first. The
// negated test also sends NaN to 0, because NaN > 0 is false; infinity gives the maximum. The cast
// cuts fractions off, so the caller rounds beforehand.
std::uint32_t saturated_u32(double value) {
  if (!(value > 0)) return 0;
  if (value >= double(std::numeric_limits<std::uint32_t>::max())) return std::numeric_limits<std::uint32_t>::max();
  return std::uint32_t(value);
}

// The comparison keeps the unsigned subtraction from wrapping below zero. With a limit of 1440,
// 1920 becomes 1824 and then 1440, 1280 becomes 1184, and 96 or less becomes 1.
std::uint32_t fitted(std::uint32_t logical, std::uint32_t limit) {
  const std::uint32_t less = logical > 96 ? logical - 96 : 0;
  return std::min(std::max(less, 1u), limit);
}

// Runs the task once the window has its native window; at once when it has one already.
class WhenNative : public QObject {
 public:
  // As a child of the window it is deleted along with it, so a task whose surface never comes does
  // not outlive the window.
  WhenNative(QQuickWindow& window, Task task, WeakWindow weak)
      : QObject(&window), task_(std::move(task)), weak_(std::move(weak)) {
    window.installEventFilter(this);
  }
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::PlatformSurface &&
        static_cast<QPlatformSurfaceEvent*>(event)->surfaceEventType() == QPlatformSurfaceEvent::SurfaceCreated) {
      // Taken off first, so that a surface made later for the same window does not run the task a
      // second time.
      watched->removeEventFilter(this);
      // After Qt has finished making it.
      QMetaObject::invokeMethod(this, [this] { run(); }, Qt::QueuedConnection);
    }
    // The filter only watches; the event still reaches the window.
    return false;
  }
  void run() {
    if (LauncherWindow* root = weak_.upgrade()) task_(*root, *launcher_window_window(*root));
    deleteLater();
  }

 private:
  Task task_;
  WeakWindow weak_;
};

// The common start of every set-up: on the UI thread that scheduled it, while the window exists,
// once the native window does.
void schedule(const WeakWindow& weak, const char* what, Task task) {
  // Kept for the check in the queued call, which runs on the application object's thread: a task
  // scheduled from any other thread is dropped there without a log line.
  QThread* ui = QThread::currentThread();
  const bool queued = QMetaObject::invokeMethod(
      qApp,
      [weak, ui, task = std::move(task)]() mutable {
        if (QThread::currentThread() != ui) return;
        LauncherWindow* root = weak.upgrade();
        if (root == nullptr) return;
        QQuickWindow& window = *launcher_window_window(*root);
        auto* waiter = new WhenNative(window, std::move(task), weak);
        // The creation event of an existing native window has already passed, so waiting for it
        // could leave the task unrun.
        if (window.handle() != nullptr) waiter->run();
      },
      Qt::QueuedConnection);
  if (!queued) log::info("failed to schedule {}: the event loop refused the task", what);
}

// "failed to acquire … window…: …" when the native window's handles cannot be had.
bool acquire(QQuickWindow& window, std::string_view suffix) {
  // Only tests that the handles can be had; they are not passed on. The suffix brings its own
  // leading space, as " for activator" does.
  auto handle = native_window_handle(window);
  if (handle) return true;
  log::info("failed to acquire {} window{}: {}", native_platform_name(), suffix, handle.error().text);
  return false;
}

void configure_desktop_window(LauncherWindow&, QQuickWindow& window) {
  if (auto handle = native_window_handle(window); !handle) {
    log::info("failed to configure desktop window: {}", handle.error().text);
    return;
  }
  window.setFlag(Qt::FramelessWindowHint, false);
  // Resizable, within the layout's own limits, which stay.
  if (window.maximumSize() == window.minimumSize()) window.setMaximumSize(QSize(largest_window, largest_window));
  QScreen* screen = window.screen();
  // A window without a screen is sized for the first one listed. With no screens at all the size
  // stays as it is, while the frame and maximum set above remain changed.
  if (screen == nullptr && !QGuiApplication::screens().isEmpty()) screen = QGuiApplication::screens().first();
  if (screen == nullptr) return;
  // Qt gives the screen's geometry in logical pixels, so it is multiplied by the ratio to make the
  // physical size desktop_window_size takes, which divides by the same ratio again.
  const qreal scale = screen->devicePixelRatio();
  const auto [width, height] =
      desktop_window_size(screen->geometry().width() * scale, screen->geometry().height() * scale, scale);
  window.resize(int(std::min<std::uint32_t>(width, largest_window)), int(std::min<std::uint32_t>(height, largest_window)));
}

// A path that would not reach the daemon as the one dropped: a NUL cuts it short, and bytes that
// are not UTF-8 would be sent as U+FFFD, naming another file.
bool path_sendable(std::string_view path) { return path.find('\0') == std::string_view::npos && utf8_valid(path); }

// The name goes into a text shown to the user, so a path that cannot be sent, or a name that is
// missing, not UTF-8 or blank, gives the placeholder instead.
std::string file_name_or_placeholder(const std::string& path) {
  if (!path_sendable(path)) return "Dropped file";
  const auto name = path_file_name(path);
  if (!name || !utf8_valid(*name) || trim_unicode_whitespace(*name).empty()) return "Dropped file";
  return std::string(*name);
}

}  // namespace

// A 3840 × 2160 monitor at scale 2 is 1920 × 1080 logical; less 96 that is 1824 × 984, which the
// limits cut to 1440 × 900. At scale 1.5, 1920 × 1200 gives 1280 × 800 and so 1184 × 704.
std::pair<std::uint32_t, std::uint32_t> desktop_window_size(double physical_width, double physical_height,
                                                            double scale) {
  const std::uint32_t width = saturated_u32(std::round(physical_width / scale));
  const std::uint32_t height = saturated_u32(std::round(physical_height / scale));
  return {fitted(width, 1440), fitted(height, 900)};
}

void schedule_desktop_window_setup(const WeakWindow& weak) {
  schedule(weak, "desktop window setup", configure_desktop_window);
}

void schedule_wayland_activator_setup(const WeakWindow& weak, const SharedState& state) {
  schedule(weak, "Wayland activator setup", [state](LauncherWindow&, QQuickWindow& window) {
    if (!acquire(window, " for activator")) return;
    auto activator = create_window_activator(window);
    if (!activator) {
      log::info("launcher activation unavailable: {}", activator.error());
      return;
    }
    state->activator.set(std::move(*activator));
  });
}

void schedule_wayland_drop_setup(const WeakWindow& weak, const SharedState& state) {
  schedule(weak, "Wayland DnD setup", [state, weak](LauncherWindow&, QQuickWindow& window) {
    if (!acquire(window, "")) return;
    auto receiver = start_wayland_drop_receiver(
        window, [state, weak](DropEvent event) { handle_dropped_files(state, weak, event); });
    if (!receiver) {
      show_status(state, weak, fmt::format("Wayland drag-and-drop unavailable: {}", receiver.error()));
      return;
    }
    // Stored because the receiver's destructor takes its event filter off the window: released
    // here, it would stop taking drags at once.
    state->drop_receiver.set(std::move(*receiver));
  });
}

std::variant<std::filesystem::path, std::string> plan_drop_install(const std::vector<std::string>& paths) {
  // The explicit std::string is needed: a bare literal converts to a path just as well, and the
  // variant could not choose between them.
  if (paths.empty()) return std::string("Drop did not contain any local files");
  // Refused before the kind is looked at, as a file of no package kind is.
  for (const std::string& path : paths)
    if (path_sendable(path) && drop_package_kind(path)) return std::filesystem::path(path);
  if (paths.size() == 1)
    return fmt::format("{} is not an APK, XAPK, APKM, App Bundle, or ESB", file_name_or_placeholder(paths.front()));
  return std::string("Dropped items do not include an APK, XAPK, APKM, App Bundle, or ESB");
}

void handle_dropped_files(const SharedState& state, const WeakWindow& weak, const DropEvent& event) {
  // Each event sets the overlay and only HoverStarted turns it on, so a drop or failure clears it
  // even with no HoverEnded before it.
  post_drop_overlay(weak, std::holds_alternative<drop::HoverStarted>(event));
  constexpr std::string_view heading = "Couldn't install the dropped files";
  if (const auto* failed = std::get_if<drop::Failed>(&event)) {
    show_failure(state, weak, heading, fmt::format("Drop failed: {}", failed->message));
    return;
  }
  const auto* dropped = std::get_if<drop::FilesDropped>(&event);
  if (dropped == nullptr) return;
  // Asked before the paths are looked at, so during an install even a drop without a package gets
  // this answer.
  if (install_in_progress_get(*state)) {
    show_failure(state, weak, heading, "Install already in progress");
    return;
  }
  auto plan = plan_drop_install(dropped->paths);
  if (auto* message = std::get_if<std::string>(&plan)) {
    show_failure(state, weak, heading, std::move(*message));
    return;
  }
  if (auto started = spawn_install_app_worker(state, weak, std::get<std::filesystem::path>(plan)); !started)
    log::line(started.error().text);
}

}  // namespace korvo::launcher
