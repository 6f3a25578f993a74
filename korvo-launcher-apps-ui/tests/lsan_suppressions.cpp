// fontconfig keeps its pattern caches for the process's life, and Qt's Wayland back end leaves
// its first globals' proxies when it disconnects, with the scene's image textures they still
// reach; LeakSanitizer would count them.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libQt6WaylandClient.so\n"
         "leak:QQuickPixmap::load\n"
         "leak:QSGRenderContext::textureForFactory\n"
         "leak:QQuickBorderImage::updatePaintNode\n";
}
