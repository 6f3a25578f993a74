// A file of its own: X11's headers define macros (Status, None, Bool) that would take the names
// of the rest of the launcher's code.
#include "glx_renderer.hpp"
#include "renderer_probe.hpp"

#include <GL/glx.h>
#include <GL/glxext.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cstring>

namespace korvo::launcher {

namespace {

// Xlib and GLX are loaded when the probe first asks, as Qt's own GL integration loads them: a
// program linked against them carries GLX's thread-local state from its start, which only this
// question needs.
struct GlxCalls {
  decltype(&XOpenDisplay) open_display = nullptr;
  decltype(&glXQueryExtensionsString) query_extensions = nullptr;
  decltype(&glXGetProcAddressARB) get_proc_address = nullptr;
};

template <class Function>
Function symbol(void* library, const char* name) {
  return library == nullptr ? nullptr : reinterpret_cast<Function>(::dlsym(library, name));
}

const GlxCalls& glx_calls() {
  // Kept loaded for the process: unloading would drop the driver the query loaded, which a
  // context made later would load again.
  static const GlxCalls calls = [] {
    void* xlib = ::dlopen("libX11.so.6", RTLD_NOW | RTLD_GLOBAL);
    void* glx = ::dlopen("libGLX.so.0", RTLD_NOW | RTLD_GLOBAL);
    return GlxCalls{symbol<decltype(&XOpenDisplay)>(xlib, "XOpenDisplay"),
                    symbol<decltype(&glXQueryExtensionsString)>(glx, "glXQueryExtensionsString"),
                    symbol<decltype(&glXGetProcAddressARB)>(glx, "glXGetProcAddressARB")};
  }();
  return calls;
}

// Mesa's name on the opened display; nothing when its GLX has no such query.
std::optional<std::string> renderer_named(const GlxCalls& calls, Display* display) {
  if (calls.query_extensions == nullptr || calls.get_proc_address == nullptr) return std::nullopt;
  const int screen = DefaultScreen(display);
  const char* extensions = calls.query_extensions(display, screen);
  if (extensions == nullptr || std::strstr(extensions, "GLX_MESA_query_renderer") == nullptr) return std::nullopt;
  const auto query = reinterpret_cast<PFNGLXQUERYRENDERERSTRINGMESAPROC>(
      calls.get_proc_address(reinterpret_cast<const GLubyte*>("glXQueryRendererStringMESA")));
  if (query == nullptr) return std::nullopt;
  // Mesa answers with the name its GL_RENDERER gives.
  const char* name = query(display, screen, 0, GLX_RENDERER_DEVICE_ID_MESA);
  if (name == nullptr) return std::nullopt;
  return std::string(name);
}

}  // namespace

std::optional<std::string> glx_renderer_without_context() {
  const GlxCalls& calls = glx_calls();
  if (calls.open_display == nullptr) return std::nullopt;
  // Kept open for the process, as the libraries are.
  static Display* const display = calls.open_display(nullptr);
  if (display == nullptr) return std::nullopt;
  return renderer_named(calls, display);
}

void run_glx_renderer_probe() {
  const GlxCalls& calls = glx_calls();
  Display* const display = calls.open_display != nullptr ? calls.open_display(nullptr) : nullptr;
  if (display == nullptr) ::_exit(1);
  // The X server drops the connection as the probe ends.
  end_renderer_probe(renderer_named(calls, display));
}

}  // namespace korvo::launcher
