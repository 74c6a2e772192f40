/*
 * Writes printf-style error reports to standard error, each prefixed and newline-terminated.
 */
#include "producer/report_error.h"

#include <cstdarg>
#include <cstdio>

void ReportError(const char* format, ...) {
  std::fputs("scripack: ", stderr);
  va_list args;
  va_start(args, format);
  std::vfprintf(stderr, format, args);
  va_end(args);
  std::fputc('\n', stderr);
}
