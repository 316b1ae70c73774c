// The sanitizer options of every test program, in one place (a second definition breaks the link).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __asan_default_options() {
#if defined(VARDO_TEST_OPENS_WINDOWS)
  // The software GL driver leaks a few bytes when the window closes, and it is unloaded before
  // the leak report, so its frames cannot be named in a suppression.
  return "detect_leaks=0";
#else
  return "";
#endif
}
#endif
