/*
 * Turns a scramble key given in hexadecimal into a value, or draws one from the kernel's random
 * source; both refuse zero and anything at or above kExtractKeyCeiling.
 */
#include "producer/scramble_key.h"

#include <sys/random.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "extraction/extract_request.h"

bool ParseScrambleKey(const std::string& text, uint32_t* key, std::string* error) {
  // The prefix is skipped because from_chars takes no 0x; "0x1F" is parsed from offset 2 as two
  // digits, giving 31.
  std::size_t start = text.compare(0, 2, "0x") == 0 || text.compare(0, 2, "0X") == 0 ? 2 : 0;
  std::size_t digits = text.size() - start;
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, failure] = std::from_chars(text.data() + start, end, value, 16);
  // Nine or more digits are refused even when leading zeros keep the value in range, and stop !=
  // end refuses trailing text such as "12g".
  if (digits < 1 || digits > 8 || failure != std::errc() || stop != end) {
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

bool RandomScrambleKey(uint32_t* key, std::string* error) {
  // Drawing again until the value fits keeps the keys evenly spread.
  for (;;) {
    uint32_t value = 0;
    ssize_t got = getrandom(&value, sizeof value, 0);
    // An interrupted call is retried; any other failure, or fewer than four bytes, ends the search
    // with an error.
    if (got < 0 && errno == EINTR) continue;
    if (got != static_cast<ssize_t>(sizeof value)) {
      *error = std::string("cannot read the system's random source: ") +
               (got < 0 ? std::strerror(errno) : "short read");
      return false;
    }
    if (value != 0 && value < kExtractKeyCeiling) {
      *key = value;
      return true;
    }
  }
}
