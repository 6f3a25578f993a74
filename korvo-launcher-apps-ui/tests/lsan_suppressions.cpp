// fontconfig keeps its pattern caches for the process's life, and Qt's Wayland back end leaves
// its first globals' proxies when it disconnects; LeakSanitizer would count them.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libQt6WaylandClient.so\n";
}
