#include "glx_renderer.hpp"
#include "startup.hpp"

int main(int argc, char** argv) {
  if (korvo::launcher::started_as_glx_renderer_probe(argc, argv)) korvo::launcher::run_glx_renderer_probe();
  korvo::launcher::launcher_main(argc, argv);
}
