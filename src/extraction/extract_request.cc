#include "extraction/extract_request.h"

#include <cctype>

#include "platform/names.h"

namespace {

// The value of a hexadecimal digit of either case, or -1 for any other byte.
int HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

std::string ExtractRequestName(const char* full_path) { return AsciiUpperCase(full_path); }

uint32_t ConvertExtractKey(const char* text) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexDigitValue(p[2]) >= 0) p += 2;

  uint64_t value = 0;
  bool too_large = false;
  for (int digit; (digit = HexDigitValue(*p)) >= 0; ++p) {
    value = value * 16 + static_cast<uint64_t>(digit);
    if (value > UINT32_MAX) {
      too_large = true;
      value = UINT32_MAX;  // keeps the sum from overflowing on long digit runs
    }
  }
  if (too_large) return UINT32_MAX;
  uint32_t result = static_cast<uint32_t>(value);
  return negative ? static_cast<uint32_t>(0u - result) : result;
}
