// Leaks of system libraries that the user interface cannot free, for the
// leak checker of the sanitizer builds of the test programs: fontconfig
// keeps its configuration and caches for the life of the process.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:libdbus-1.so\n";
}
