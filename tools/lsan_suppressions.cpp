// Leaks of system libraries the demo generator cannot free, for the leak
// checker of the sanitizer builds: fontconfig keeps its configuration and
// caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
