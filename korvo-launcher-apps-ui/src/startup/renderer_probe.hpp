#pragma once

#include <optional>
#include <string>

#include "korvo/support/error.hpp"

namespace korvo::launcher {

// Asking Mesa what draws OpenGL loads its driver, and for a software rasteriser LLVM with it,
// which no library gives back once loaded. Where the answer can only be a software rasteriser,
// the question is asked in a process of its own, the launcher's program started under a name that
// makes it the probe, and all of that ends with it.
enum class RendererProbe {
  // Mesa's GLX on the X display in DISPLAY (glx_renderer.hpp).
  glx,
  // EGL on the Wayland compositor in WAYLAND_DISPLAY (egl_renderer.hpp).
  wayland_egl,
};

// The renderer's name as the probe gives it; nothing when the probe's way of asking gives no name
// (no Mesa GLX query; EGL with no context current without a surface); an error that says why
// when the probe gave no answer: it cannot be started, was killed at its limit (kind TimedOut),
// ended with a signal or a status other than 0 (the display does not open), or its answer is cut
// short, more than one line or too long.
Result<std::optional<std::string>> renderer_of_probe_process(RendererProbe probe);
// Whether this build lets KORVO_LAUNCHER_RENDERER_PROBE name a program started in the probe's
// place and KORVO_LAUNCHER_RENDERER_PROBE_LIMIT_MS its limit in milliseconds (10 s otherwise), so
// that the tests make a probe fail; built in with KORVO_LAUNCHER_RENDERER_ENV_OVERRIDE.
bool renderer_probe_override_enabled();

// Which probe this process was started as, if any.
std::optional<RendererProbe> started_as_renderer_probe(int argc, char** argv);
// A probe's end once it has asked: the name and a line feed on standard output, or nothing, and
// exit status 0 at once (nothing of Mesa's and LLVM's teardown is waited for); 1 when the output
// cannot be written.
[[noreturn]] void end_renderer_probe(const std::optional<std::string>& name);

}  // namespace korvo::launcher
