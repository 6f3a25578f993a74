#pragma once

#include <optional>
#include <string>

namespace korvo::launcher {

// The renderer Mesa's GLX names for the default screen of the X display in DISPLAY, asked
// without any context (GLX_MESA_query_renderer): the GL_RENDERER text a context of it would
// give. Nothing when the display cannot be opened or its GLX has no such query (no Mesa).
std::optional<std::string> glx_renderer_without_context();

}  // namespace korvo::launcher
