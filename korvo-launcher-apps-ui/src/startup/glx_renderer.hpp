#pragma once

#include <optional>
#include <string>

namespace korvo::launcher {

// Mesa's GLX names its renderer for the default screen of the X display in DISPLAY without any
// context (GLX_MESA_query_renderer): the GL_RENDERER text a context of it would give.

// The name, asked in the launcher itself; nothing when the display cannot be opened or its GLX
// has no such query (no Mesa). Asking loads Mesa's driver and opens an X connection of its own,
// both kept for the process: where the driver is a GPU's, the context made next draws with it.
std::optional<std::string> glx_renderer_without_context();

// The probe process's whole life (the launcher's program under the probe's name, see
// renderer_probe.hpp): writes the name and a line feed to standard output and exits with 0;
// exits with 0 having written nothing when the display's GLX has no such query, and with 1 when
// the display cannot be opened.
[[noreturn]] void run_glx_renderer_probe();

}  // namespace korvo::launcher
