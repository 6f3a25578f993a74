// fontconfig keeps its pattern caches for the process's life; LeakSanitizer would count them.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
