#include "ui_platform.hpp"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QQuickWindow>
#include <QSGRendererInterface>

#include <array>
#include <future>
#include <memory>
#include <vector>

#include <fmt/format.h>

#include "clipboard.hpp"
#include "display.hpp"
#include "korvo/support/log.hpp"
#include "options.hpp"

namespace korvo::launcher {

namespace {

// Qt keeps references to argc and argv for the application's whole life.
struct Platform {
  std::vector<std::string> words;
  std::vector<char*> argv;
  int argc = 0;
  std::unique_ptr<QGuiApplication> app;
};
Platform* platform = nullptr;

Status probe_opengl() {
  QOpenGLContext context;
  if (!context.create()) return fail("no OpenGL context can be created");
  QOffscreenSurface surface;
  surface.create();
  if (!context.makeCurrent(&surface)) return fail("the OpenGL context cannot be made current");
  context.doneCurrent();
  return {};
}

}  // namespace

Status ensure_ui_platform() {
  if (platform != nullptr) return {};
  auto chosen = choose_display_platform();
  if (!chosen) return std::unexpected(chosen.error());
  // The launcher's own arguments are parsed already; Qt gets only what the launcher chose.
  auto p = std::make_unique<Platform>();
  p->words = {std::string(program_name), "-platform", *chosen, "-name", std::string(application_id)};
  for (auto& word : p->words) p->argv.push_back(word.data());
  p->argv.push_back(nullptr);
  p->argc = static_cast<int>(p->words.size());
  p->app = std::make_unique<QGuiApplication>(p->argc, p->argv.data());
  use_clipboard_of_platform(QGuiApplication::platformName().toStdString());
  platform = p.release();
  return {};
}

void release_ui_platform() {
  delete platform;
  platform = nullptr;
}

std::future<Status> start_opengl_probe() {
  // The xcb platform's GLX contexts and pbuffer surfaces are made on any thread (Qt's threaded
  // render loop makes its own there); elsewhere an offscreen surface may need a window, which
  // only the GUI thread makes.
  const bool any_thread = QGuiApplication::platformName() == QLatin1String("xcb");
  return std::async(any_thread ? std::launch::async | std::launch::deferred : std::launch::deferred, probe_opengl);
}

Result<std::string> choose_renderer() { return choose_renderer({}); }

Result<std::string> choose_renderer(std::future<Status> opengl_probe) {
  struct Candidate {
    std::string_view name;
    QSGRendererInterface::GraphicsApi api;
    bool opengl;
  };
  static constexpr std::array candidates = {
      Candidate{"opengl", QSGRendererInterface::OpenGL, true},
      Candidate{"software", QSGRendererInterface::Software, false},
  };
  Error last;
  for (const Candidate& candidate : candidates) {
    Status selected = ensure_ui_platform();
    if (selected && candidate.opengl) selected = opengl_probe.valid() ? opengl_probe.get() : probe_opengl();
    if (selected) {
      QQuickWindow::setGraphicsApi(candidate.api);
      log::info("selected Qt {} renderer", candidate.name);
      return std::string(candidate.name);
    }
    log::info("Qt {} renderer unavailable ({})", candidate.name, selected.error().text);
    last = selected.error();
  }
  return fail(last.kind, fmt::format("UI backend error: no Qt renderer available ({})", last.text));
}

Status set_application_id() {
  if (platform == nullptr) return fail("UI app id error: no Qt platform is installed");
  const QString id = QString::fromUtf8(application_id.data(), qsizetype(application_id.size()));
  QGuiApplication::setDesktopFileName(id);
  QCoreApplication::setApplicationName(id);
  return {};
}

}  // namespace korvo::launcher
