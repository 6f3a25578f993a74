/*
 * Runs a renderer probe or the launcher, by how the process was started; the probe functions never
 * return, so GLX does not run on into EGL.
 */
#include "egl_renderer.hpp"
#include "glx_renderer.hpp"
#include "renderer_probe.hpp"
#include "startup.hpp"

int main(int argc, char** argv) {
  using korvo::launcher::RendererProbe;
  if (const auto probe = korvo::launcher::started_as_renderer_probe(argc, argv)) {
    if (*probe == RendererProbe::glx) korvo::launcher::run_glx_renderer_probe();
    korvo::launcher::run_egl_renderer_probe();
  }
  korvo::launcher::launcher_main(argc, argv);
}
