#include <cstdlib>
#include <cstring>

#include "execution/run_rexx_code.h"

std::string RexxResultText(const char* text, uint32_t length) {
  // The result buffer carries no terminator of its own: never look past length.
  const void* zero = std::memchr(text, '\0', length);
  std::size_t size = zero ? static_cast<const char*>(zero) - text : length;
  return std::string(text, size);
}

bool ConvertRexxResult(const std::string& text, int32_t* value) {
  const char* start = text.c_str();
  char* end = nullptr;
  // Out-of-range digits still count as consumed; strtoll saturates at 64 bits
  // and the 32-bit clamp follows.
  long long number = std::strtoll(start, &end, 10);
  if (number > INT32_MAX) number = INT32_MAX;
  if (number < INT32_MIN) number = INT32_MIN;
  *value = static_cast<int32_t>(number);
  return *end == '\0';
}
