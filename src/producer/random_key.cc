/*
 * Draws a scramble key from getrandom, retrying after EINTR and drawing anew until the value is
 * non-zero and below kExtractKeyCeiling.
 */
#include <sys/random.h>

#include <cerrno>
#include <cstring>

#include "extraction/extract_request.h"
#include "producer/producer.h"

bool RandomScrambleKey(uint32_t* key, std::string* error) {
  // Drawing again until the value fits keeps the keys evenly spread.
  for (;;) {
    uint32_t value = 0;
    ssize_t got = getrandom(&value, sizeof value, 0);
    if (got < 0 && errno == EINTR) continue;
    // A short read or any other error fails rather than keeping a partly filled value.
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
