/*
 * Parses an extraction key as hexadecimal, with optional sign and "0x", into 32 bits.
 */
#include <cctype>

#include "extraction/extract_request.h"
#include "extraction/hex_digit.h"

uint32_t ConvertExtractKey(const char* text) {
  const char* p = text;
  while (std::isspace(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (*p == '+' || *p == '-') negative = *p++ == '-';
  // The prefix is skipped only when a hex digit follows: "0xZ" reads the '0' and stops at 'x',
  // giving 0.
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
  // This is checked before the sign, so "-100000000" gives 0xFFFFFFFF.
  if (too_large) return UINT32_MAX;
  uint32_t result = static_cast<uint32_t>(value);
  return negative ? static_cast<uint32_t>(0u - result) : result;
}
