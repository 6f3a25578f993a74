#pragma once

#include <optional>
#include <string>

#include "korvo/support/error.hpp"

namespace korvo::launcher {

// Mesa's GLX names its renderer for the default screen of the X display in DISPLAY without any
// context (GLX_MESA_query_renderer): the GL_RENDERER text a context of it would give.

// The name, asked in the launcher itself; nothing when the display cannot be opened or its GLX
// has no such query (no Mesa). Asking loads Mesa's driver and opens an X connection of its own,
// both kept for the process: where the driver is a GPU's, the context made next draws with it.
std::optional<std::string> glx_renderer_without_context();

// The same asked in a process of its own, the launcher's program started under a name that makes
// it the probe: Mesa's driver and LLVM, which no library gives back once loaded, and the probe's
// X connection go with it. Nothing when Mesa's GLX gives no name; an error when the probe could
// not ask (the display does not open, the process does not start or does not answer in time).
Result<std::optional<std::string>> glx_renderer_of_probe_process();

// Whether this process was started as that probe.
bool started_as_glx_renderer_probe(int argc, char** argv);
// The probe's whole life: writes the name and a line feed to standard output and exits with 0;
// exits with 0 having written nothing when the display's GLX has no such query, and with 1 when
// the display cannot be opened.
[[noreturn]] void run_glx_renderer_probe();

}  // namespace korvo::launcher
