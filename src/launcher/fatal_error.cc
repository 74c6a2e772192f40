#include "launcher/fatal_error.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

void FatalError(const Verdict& verdict) {
  std::fputs(RefusalLine(verdict).c_str(), stderr);
  // exit() rather than _exit(): whatever standard output still holds (the
  // extraction dialogue) must reach its reader.
  std::exit(verdict.code);
}

void FatalError(int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = FormatMessage(format, args);
  va_end(args);
  FatalError(Verdict{code, message});
}

void EndOnRefusal(const Verdict& verdict) {
  if (!Passed(verdict)) FatalError(verdict);
}
