#include <cstdarg>

#include "container/verdict.h"
#include "launcher/fatal_error.h"
#include "tests/fuzz/fatal_exit.h"

void FatalError(int code, const char* format, ...) {
  // Formatted as the real one formats it, so that a bad argument is caught here.
  va_list args;
  va_start(args, format);
  std::string message = FormatMessage(format, args);
  va_end(args);
  throw FatalExit{code, message};
}
