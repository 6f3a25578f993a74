#include "wayland_session.hpp"

#include <QQuickWindow>
#include <QSGRendererInterface>

#include <stdlib.h>

#include "launcher_quick_window.hpp"
#include "ui_platform.hpp"

namespace korvo::launcher::testing {

namespace {

korvo::testing::TempDir* runtime = nullptr;
std::unique_ptr<korvo::testing::TestCompositor> running;

class WaylandSession : public ::testing::Environment {
 public:
  void SetUp() override {
    runtime = new korvo::testing::TempDir();
    auto started = korvo::testing::TestCompositor::start(runtime->str());
    ASSERT_TRUE(started) << started.error().text;
    running = std::move(*started);
    setenv("XDG_RUNTIME_DIR", runtime->str().c_str(), 1);
    setenv("WAYLAND_DISPLAY", std::string(korvo::testing::TestCompositor::socket_name).c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("QT_QPA_PLATFORM");
    // No OpenGL: the software renderer, as the launcher chooses it when EGL is missing.
    setenv("QT_WAYLAND_CLIENT_BUFFER_INTEGRATION", "korvo-absent", 1);
    ASSERT_TRUE(ensure_ui_platform());
    QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
    use_software_presenter(true);
  }
  // Qt goes before its compositor, or it would find its connection broken.
  void TearDown() override {
    release_ui_platform();
    running.reset();
    delete runtime;
  }
};

const auto* registered = ::testing::AddGlobalTestEnvironment(new WaylandSession);

}  // namespace

korvo::testing::TestCompositor& compositor() { return *running; }

}  // namespace korvo::launcher::testing

// Qt's Wayland back end leaves proxies behind when it disconnects (see lsan_suppressions.cpp);
// only a full unwind through libwayland-client shows that they are Qt's.
extern "C" const char* __asan_default_options();
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0"; }
