#include <cstdarg>
#include <cstdio>
#include <vector>

#include "launcher/fatal_error.h"
#include "tests/fuzz/fatal_exit.h"

void FatalError(int code, const char* format, ...) {
  // Formatted as the real one formats it, so that a bad argument is caught here.
  va_list args;
  va_start(args, format);
  va_list counting;
  va_copy(counting, args);
  int length = std::vsnprintf(nullptr, 0, format, counting);
  va_end(counting);
  std::vector<char> text(length < 0 ? 1 : static_cast<std::size_t>(length) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  va_end(args);
  throw FatalExit{code, text.data()};
}
