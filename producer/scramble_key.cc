/*
 * Parses a scramble key given as an optional 0x or 0X prefix and 1 to 8 hexadecimal digits. The
 * key is accepted only when it is non-zero and below kExtractKeyCeiling.
 */
#include <cstdio>

#include "extraction/extract_request.h"
#include "extraction/hex_digit.h"
#include "producer/producer.h"

bool ParseScrambleKey(const std::string& text, uint32_t* key, std::string* error) {
  // For example, "0x1F" starts at 2 and gives 31, while "0x" alone leaves no digits and is
  // refused.
  std::size_t start = text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0 ? 2 : 0;
  std::size_t digits = text.size() - start;
  uint32_t value = 0;
  bool well_formed = digits >= 1 && digits <= 8;
  // The loop stops at the first character that is not a hex digit; eight digits at most keep the
  // shifts within 32 bits.
  for (std::size_t i = start; well_formed && i < text.size(); ++i) {
    int digit = HexDigitValue(text[i]);
    well_formed = digit >= 0;
    value = value << 4 | static_cast<uint32_t>(digit);
  }
  if (!well_formed) {
    *error = "bad key '" + text + "': expected 1 to 8 hexadecimal digits";
    return false;
  }
  // Key 0 marks a plain body, and the runtime never accepts an extraction
  // request at or above the ceiling.
  if (value == 0 || value >= kExtractKeyCeiling) {
    char ceiling[16];
    std::snprintf(ceiling, sizeof ceiling, "0x%08X", static_cast<unsigned>(kExtractKeyCeiling));
    *error = "key '" + text + "' cannot be used: a key must be non-zero and below " + ceiling;
    return false;
  }
  *key = value;
  return true;
}
