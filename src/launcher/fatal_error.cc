#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "launcher/fatal_error.h"

void FatalError(int code, const char* format, ...) {
  std::fprintf(stderr, "SCRIPACK(%d): ", code);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputs("\a\n", stderr);
  // exit() rather than _exit(): whatever standard output still holds (the
  // extraction dialogue) must reach its reader.
  std::exit(code);
}
