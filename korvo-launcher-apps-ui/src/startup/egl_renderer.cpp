/*
 * Gets the OpenGL ES renderer's name by making a context current with no surface, either on a
 * caller's Wayland connection or in a probe process that opens its own and ends with the answer.
 */
#include "egl_renderer.hpp"

// Without X11's headers, whose macros (Status, None) would take the names of this code.
#define EGL_NO_X11
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <unistd.h>
#include <wayland-client.h>

#include "renderer_probe.hpp"

namespace korvo::launcher {

std::optional<std::string> egl_renderer_without_surface(wl_display* display) {
  const EGLDisplay egl = eglGetPlatformDisplay(EGL_PLATFORM_WAYLAND_KHR, display, nullptr);
  if (egl == EGL_NO_DISPLAY || eglInitialize(egl, nullptr, nullptr) != EGL_TRUE || eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE)
    return std::nullopt;
  const EGLint config_attributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
  const EGLint context_attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  EGLContext context = EGL_NO_CONTEXT;
  // A successful call may still match no configuration, so the count is checked too; the context
  // then stays EGL_NO_CONTEXT and nothing is returned.
  if (eglChooseConfig(egl, config_attributes, &config, 1, &configs) == EGL_TRUE && configs == 1)
    context = eglCreateContext(egl, config, EGL_NO_CONTEXT, context_attributes);
  if (context == EGL_NO_CONTEXT) return std::nullopt;
  std::optional<std::string> renderer;
  if (eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, context) == EGL_TRUE) {
    using GetString = const GLubyte* (*)(GLenum);
    const auto get_string = reinterpret_cast<GetString>(eglGetProcAddress("glGetString"));
    const auto* name = get_string != nullptr ? reinterpret_cast<const char*>(get_string(GL_RENDERER)) : nullptr;
    // Copied while the context is still current, since the text belongs to the driver.
    if (name != nullptr) renderer = name;
    // Released first, because EGL puts off destroying a context that is still current.
    eglMakeCurrent(egl, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
  }
  eglDestroyContext(egl, context);
  return renderer;
}

void run_egl_renderer_probe() {
  wl_display* const display = wl_display_connect(nullptr);
  // Ends at once, without running exit handlers or flushing stdio.
  if (display == nullptr) ::_exit(1);
  // The compositor drops the connection as the probe ends.
  end_renderer_probe(egl_renderer_without_surface(display));
}

}  // namespace korvo::launcher
