/*
 * Builds Verdicts and their text. Refusal formats its message through FormatMessage, and
 * RefusalLine adds a bell and a newline to RefusalText's "SCRIPACK(code): message", or gives
 * nothing for a told refusal.
 */
#include "common/verdict.h"

#include <cstdarg>
#include <cstdio>
#include <vector>

#include "common/error_codes.h"

std::string FormatMessage(const char* format, va_list args) {
  va_list counting;
  va_copy(counting, args);
  // A first pass with a null buffer measures the text. It works on a copy because vsnprintf leaves
  // its list unusable. If measuring fails, the buffer holds one zeroed byte and the result is
  // empty.
  int length = std::vsnprintf(nullptr, 0, format, counting);
  va_end(counting);
  std::vector<char> text(length < 0 ? 1 : static_cast<std::size_t>(length) + 1);
  std::vsnprintf(text.data(), text.size(), format, args);
  return text.data();
}

Verdict Refusal(int code, const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string message = FormatMessage(format, args);
  va_end(args);
  return Verdict{code, message};
}

Verdict CheckAllocation(const void* buffer, unsigned long size, const char* full_path) {
  if (buffer != nullptr) return {};
  return Refusal(kErrAllocate, "Allocate(%lu) for rexx code failed (%s)", size, full_path);
}

Verdict ToldRefusal(int code) {
  Verdict verdict{code, ""};
  verdict.told = true;
  return verdict;
}

std::string RefusalText(const Verdict& verdict) {
  return "SCRIPACK(" + std::to_string(verdict.code) + "): " + verdict.message;
}

std::string RefusalLine(const Verdict& verdict) {
  if (verdict.told) return "";
  return RefusalText(verdict) + "\a\n";
}
