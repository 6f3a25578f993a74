// A file of its own: X11's headers define macros (Status, None, Bool) that would take the names
// of the rest of the launcher's code.
#include "glx_renderer.hpp"

#include <GL/glx.h>
#include <GL/glxext.h>

#include <cstring>

namespace korvo::launcher {

std::optional<std::string> glx_renderer_without_context() {
  // Kept open for the process: closing it would unload the driver it loaded, which a context
  // made later would load again.
  static Display* const display = XOpenDisplay(nullptr);
  if (display == nullptr) return std::nullopt;
  const int screen = DefaultScreen(display);
  const char* extensions = glXQueryExtensionsString(display, screen);
  if (extensions == nullptr || std::strstr(extensions, "GLX_MESA_query_renderer") == nullptr) return std::nullopt;
  const auto query = reinterpret_cast<PFNGLXQUERYRENDERERSTRINGMESAPROC>(
      glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXQueryRendererStringMESA")));
  if (query == nullptr) return std::nullopt;
  // Mesa answers with the name its GL_RENDERER gives.
  const char* name = query(display, screen, 0, GLX_RENDERER_DEVICE_ID_MESA);
  if (name == nullptr) return std::nullopt;
  return std::string(name);
}

}  // namespace korvo::launcher
