#pragma once

#include <future>
#include <string>
#include <string_view>

#include "korvo/support/error.hpp"

namespace korvo::launcher {

// Starts Qt's GUI application on the display that answers, once per process. Fails, without
// touching Qt, when no display answers (Qt would abort the process instead).
Status ensure_ui_platform();
// Ends the GUI application started by ensure_ui_platform; UI thread, after the event loop.
void release_ui_platform();

// Chooses the Qt Quick renderer: OpenGL first, the software renderer when OpenGL cannot be used,
// is drawn by a software rasteriser, or the environment asks Qt Quick for its software renderer
// (QT_QUICK_BACKEND). The window then uses the renderer chosen, whatever scene graph backend the
// environment names. Writes the launcher's renderer lines to standard error; returns the chosen
// renderer's name, or "UI backend error: …" when neither can be used.
Result<std::string> choose_renderer();
// The same with the OpenGL probe started early by start_opengl_probe, so it runs while the
// launcher does its other start-up work.
Result<std::string> choose_renderer(std::future<Status> opengl_probe);
// Starts the OpenGL probe (creating a context and making it current): under X11, where such a
// probe runs on any thread, on a thread of its own; elsewhere when its result is asked for.
// Needs the GUI application (ensure_ui_platform).
std::future<Status> start_opengl_probe();

// Whether Qt has made an OpenGL context on Wayland (the renderer's choice, where EGL could not say
// what draws OpenGL): Qt's windows then get client-side decorations for the whole process, which
// only Qt's own drawing shows, so the software renderer keeps Qt's own buffers.
bool qt_decorates_wayland_windows();

// After the first frame of a start whose software renderer the memo chose: Mesa is asked again,
// in a probe process beside the launcher, and the memo forgotten when Mesa's answer has changed,
// so a remembered answer outlives a changed set-up by one start at most. Nothing otherwise.
void check_remembered_renderer();

// Whether an OpenGL renderer string (GL_RENDERER) names a software rasteriser (Mesa's llvmpipe,
// softpipe, swrast): OpenGL drawn on the CPU, far dearer there than Qt Quick's software renderer.
bool drawn_in_software(std::string_view gl_renderer);
// Whether this build lets KORVO_LAUNCHER_ALLOW_SOFTWARE_OPENGL=1 keep OpenGL on a software
// rasteriser, so that the tests use both renderers on a machine without a GPU. Fixed when
// building (KORVO_LAUNCHER_RENDERER_ENV_OVERRIDE, off unless the tests' build turns it on).
bool software_opengl_override_enabled();
// Whether this build lets KORVO_LAUNCHER_CHECK_FRAMES=1 compare every frame of the software
// presenter with a full repaint (FrameCheck); built in with the switch above.
bool frame_check_override_enabled();

// Names the application to the window system: WM_CLASS under X11, the app id under Wayland.
Status set_application_id();

}  // namespace korvo::launcher
