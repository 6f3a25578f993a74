#include "ui_platform.hpp"

#include <QGuiApplication>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformintegration.h>

#include <array>
#include <cstdlib>
#include <future>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "clipboard.hpp"
#include "display.hpp"
#include "egl_renderer.hpp"
#include "glx_renderer.hpp"
#include "korvo/support/log.hpp"
#include "korvo/support/utf8.hpp"
#include "native_window.hpp"
#include "options.hpp"
#include "renderer_memo.hpp"
#include "renderer_probe.hpp"
#include "workers.hpp"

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

// The tests' builds keep OpenGL on a software rasteriser with it set to 1.
constexpr const char* software_opengl_variable = "KORVO_LAUNCHER_ALLOW_SOFTWARE_OPENGL";

// GL_RENDERER of a context of Qt's own, made current on an offscreen surface.
Result<std::string> qt_gl_renderer() {
  QOpenGLContext context;
  if (!context.create()) return fail("no OpenGL context can be created");
  QOffscreenSurface surface;
  surface.create();
  if (!context.makeCurrent(&surface)) return fail("the OpenGL context cannot be made current");
  const auto* name = reinterpret_cast<const char*>(context.functions()->glGetString(GL_RENDERER));
  std::string renderer = name != nullptr ? name : "";
  context.doneCurrent();
  return renderer;
}

// What became of a remembered rasteriser, for KORVO_LOG=debug.
template <class... Args>
void memo_record(fmt::format_string<Args...> format, Args&&... args) {
  if (log::enabled(log::Level::Debug))
    log::record(log::Level::Debug, "korvo_launcher::renderer_memo", fmt::format(format, std::forward<Args>(args)...));
}

// Qt's xcb platform draws OpenGL through GLX unless QT_XCB_GL_INTEGRATION names another way.
bool qt_draws_opengl_through_glx() {
  const char* integration = std::getenv("QT_XCB_GL_INTEGRATION");
  return integration == nullptr || *integration == '\0' || std::string_view(integration) == "xcb_glx";
}

// A software rasteriser the memo answered for in this start, asked again after the first frame.
struct RememberedRenderer {
  std::string setup;
  std::string renderer;
};
std::optional<RememberedRenderer> answered_by_memo;
// Set once Qt has been asked for an OpenGL context on Wayland (by the probe's thread, before the
// renderer's choice is read).
bool qt_context_on_wayland = false;

// The selection's failure for a software rasteriser, which is remembered for the set-up it was
// found on. Written on a thread of its own: the window need not wait for the disk.
Status drawn_in_software_by(const std::string& renderer, const std::optional<std::string>& setup) {
  if (setup) (void)start_worker([digest = *setup, renderer] { remember_software_renderer(digest, renderer); });
  return fail(fmt::format("OpenGL is drawn in software by {}", renderer));
}

// OpenGL on the CPU redraws the whole window for every frame of an animation: a progress row took
// more than a core that way, against a few per cent on the software renderer.
bool software_opengl_allowed() { return software_opengl_override_enabled() && env_text(software_opengl_variable) == "1"; }

// A probe that gave no answer leaves the question to the launcher, which then keeps Mesa's driver
// (and LLVM) loaded, or takes longer to start: the user's log says why, in one line.
void probe_gave_no_answer(const Error& error) { log::warn("{}; Mesa is asked in the launcher", error.text); }

// What the X11 probe learns on a thread of its own while Qt's platform starts, through the
// connection that found the X server answering: the set-up's digest, a software rasteriser
// remembered for it, and, where the X server offers no direct rendering (Mesa can then only draw
// on the CPU), Mesa's answer from a probe process, which takes Mesa's driver and LLVM with it
// when it ends. Where a GPU may draw, Mesa is asked in the launcher once Qt's platform is up
// (Xlib's threads are set up by then): the driver it loads is the one the context made next uses.
struct GlxAhead {
  std::optional<std::string> setup;
  std::optional<std::string> remembered;
  std::optional<Result<std::optional<std::string>>> probed;
};

GlxAhead ask_glx_ahead() {
  xcb_connection_t* connection = answering_x11_connection();
  GlxAhead ahead;
  ahead.setup = glx_setup_digest(connection);
  if (ahead.setup) ahead.remembered = remembered_software_renderer(*ahead.setup);
  if (!ahead.remembered && connection != nullptr && !offers_direct_rendering(connection))
    ahead.probed = renderer_of_probe_process(RendererProbe::glx);
  return ahead;
}
std::future<GlxAhead> glx_ahead;

// On Wayland Mesa's EGL is asked in a probe process from the moment the compositor answers, where
// it can only draw on the CPU (the compositor takes no buffer a GPU drew): a software rasteriser
// it names is known without Mesa's driver and LLVM ever loaded in the launcher, where Qt's EGL
// integration, once asked whether it has OpenGL, keeps them. Where a GPU may draw, EGL is asked in
// the launcher, on Qt's connection, whose context then uses the driver that answered.
std::future<Result<std::optional<std::string>>> wayland_ahead;

Status probe_opengl() {
  const bool allowed = software_opengl_allowed();
  const auto display = native_display_handle();
  const auto* wayland = display ? std::get_if<rasterpane::WaylandDisplayHandle>(&*display) : nullptr;
  // Under X11 Mesa names its renderer without a context: a software rasteriser is known so,
  // without Qt's context and surface, which would tell the same some 15 ms later. Any other
  // answer, or none, is checked by a context of Qt's own. A software rasteriser found before on
  // the same set-up is known without asking at all.
  std::optional<std::string> setup;
  std::optional<std::string> named;
  if (wayland == nullptr && !allowed && QGuiApplication::platformName() == QLatin1String("xcb") &&
      qt_draws_opengl_through_glx()) {
    if (!QGuiApplicationPrivate::platformIntegration()->hasCapability(QPlatformIntegration::OpenGL))
      return fail("no OpenGL context can be created");
    GlxAhead ahead = glx_ahead.valid() ? glx_ahead.get() : ask_glx_ahead();
    setup = ahead.setup;
    if (ahead.remembered) {
      answered_by_memo = RememberedRenderer{*setup, *ahead.remembered};
      return fail(fmt::format("OpenGL is drawn in software by {}", *ahead.remembered));
    }
    std::optional<std::string> glx;
    if (!ahead.probed)
      glx = glx_renderer_without_context();
    else if (*ahead.probed)
      glx = **ahead.probed;
    else
      probe_gave_no_answer(ahead.probed->error());
    if (glx && drawn_in_software(*glx)) return drawn_in_software_by(*glx, setup);
  } else if (wayland != nullptr) {
    // Qt's first OpenGL context on Wayland settles for the whole process whether its windows get
    // client-side decorations, which the software renderer's presenter never draws (their margins
    // would shift every click off what it shows): there OpenGL is asked through EGL itself,
    // without a surface, and Qt makes its first context only for OpenGL. Where EGL cannot answer
    // so, Qt's own context decides, as where GLX gives no name.
    // A probe that could not ask tells nothing: EGL is asked here then.
    bool probe_asked = false;
    std::optional<std::string> probe_named;
    if (wayland_ahead.valid()) {
      if (auto answer = wayland_ahead.get()) {
        probe_asked = true;
        probe_named = std::move(*answer);
      } else {
        probe_gave_no_answer(answer.error());
      }
    }
    if (probe_named && drawn_in_software(*probe_named)) return drawn_in_software_by(*probe_named, setup);
    // Qt's side first: without its EGL integration it has no OpenGL to give the window.
    if (!QGuiApplicationPrivate::platformIntegration()->hasCapability(QPlatformIntegration::OpenGL))
      return fail("no OpenGL context can be created");
    named = probe_asked ? probe_named : egl_renderer_without_surface(wayland->display);
    qt_context_on_wayland = !named;
  }
  const auto renderer = named ? Result<std::string>(*named) : qt_gl_renderer();
  if (!renderer) return std::unexpected(renderer.error());
  if (drawn_in_software(*renderer) && !allowed) return drawn_in_software_by(*renderer, setup);
  return {};
}

// Qt Quick takes its scene graph backend from QMLSCENE_DEVICE, else QT_QUICK_BACKEND; naming its
// software renderer there is the user's choice, which OpenGL gives way to.
Status environment_allows_opengl() {
  for (const char* variable : {"QMLSCENE_DEVICE", "QT_QUICK_BACKEND"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    const std::string_view backend = value;
    if (backend == "software" || backend == "softwarecontext")
      return fail(fmt::format("{}={} asks for the software renderer", variable, backend));
    return {};
  }
  return {};
}

}  // namespace

Status ensure_ui_platform() {
  if (platform != nullptr) return {};
  // Before the probes' threads, which read them, and Qt, which changes the live environment:
  // the environment as it stands, and the log level it gives.
  (void)start_environment();
  (void)log::enabled(log::Level::Info);
  auto chosen = choose_display_platform();
  if (!chosen) return std::unexpected(chosen.error());
  // The X11 probe's first part needs no Qt: it runs while Qt's platform starts.
  const std::string_view first = std::string_view(*chosen).substr(0, chosen->find_first_of(";:"));
  if (first == "xcb" && !software_opengl_allowed() && qt_draws_opengl_through_glx() && environment_allows_opengl())
    glx_ahead = std::async(std::launch::async | std::launch::deferred, ask_glx_ahead);
  if (first.starts_with("wayland") && !software_opengl_allowed() && environment_allows_opengl() &&
      wayland_compositor_takes_gpu_buffers() == false)
    wayland_ahead = std::async(std::launch::async | std::launch::deferred,
                               [] { return renderer_of_probe_process(RendererProbe::wayland_egl); });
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
    if (selected && candidate.opengl) selected = environment_allows_opengl();
    if (selected && candidate.opengl) selected = opengl_probe.valid() ? opengl_probe.get() : probe_opengl();
    if (selected) {
      QQuickWindow::setGraphicsApi(candidate.api);
      // Choosing the software renderer names its backend, which no variable overrides; for
      // OpenGL, naming Qt Quick's default backend keeps a backend the environment names (a
      // plugin's) from taking the window.
      if (candidate.opengl) QQuickWindow::setSceneGraphBackend(QStringLiteral("rhi"));
      log::info("selected Qt {} renderer", candidate.name);
      return std::string(candidate.name);
    }
    log::info("Qt {} renderer unavailable ({})", candidate.name, selected.error().text);
    last = selected.error();
  }
  return fail(last.kind, fmt::format("UI backend error: no Qt renderer available ({})", last.text));
}

bool drawn_in_software(std::string_view gl_renderer) {
  // As Mesa names them: "llvmpipe (LLVM 15.0.6, 256 bits)", "softpipe", "Software Rasterizer"
  // (swrast); zink over Vulkan's lavapipe names llvmpipe inside its own. A GPU's name may hold
  // "LLVM" (radeonsi's does), never these.
  const std::string name = ascii_lower(gl_renderer);
  for (std::string_view rasteriser : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
    if (name.find(rasteriser) != std::string::npos) return true;
  return false;
}

bool qt_decorates_wayland_windows() { return qt_context_on_wayland; }

void check_remembered_renderer() {
  if (!answered_by_memo) return;
  RememberedRenderer memo = *std::exchange(answered_by_memo, std::nullopt);
  (void)start_worker([memo = std::move(memo)] {
    const auto answer = renderer_of_probe_process(RendererProbe::glx);
    // A probe that gave no answer tells nothing of the memo, which stays as it is.
    if (!answer) return log::warn("{}; the remembered {} is not checked", answer.error().text, memo.renderer);
    if (*answer == memo.renderer) return memo_record("kept: Mesa names {}", memo.renderer);
    forget_software_renderer(memo.setup, memo.renderer);
    memo_record("forgotten: Mesa names {} in place of {}", answer->value_or("nothing"), memo.renderer);
  });
}

Status set_application_id() {
  if (platform == nullptr) return fail("UI app id error: no Qt platform is installed");
  const QString id = QString::fromUtf8(application_id.data(), qsizetype(application_id.size()));
  QGuiApplication::setDesktopFileName(id);
  QCoreApplication::setApplicationName(id);
  return {};
}

}  // namespace korvo::launcher
