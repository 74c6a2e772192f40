/*
 * Turns SOURCE_DATE_EPOCH, when set, into the container's 32-bit stamp, or else takes the current
 * time; a clock before 1970 stamps 0.
 */
#include <charconv>
#include <ctime>

#include "producer/producer.h"

bool PackStamp(const char* source_date_epoch, uint32_t* stamp, std::string* error) {
  if (source_date_epoch == nullptr) {
    std::time_t now = std::time(nullptr);
    *stamp = now < 0 ? 0 : static_cast<uint32_t>(now);
    return true;
  }
  std::string text = source_date_epoch;
  uint32_t value = 0;
  const char* end = text.data() + text.size();
  auto [stop, failure] = std::from_chars(text.data(), end, value);
  // Unsigned from_chars refuses a sign, an empty value and anything above 4294967295; stop != end
  // refuses trailing text, so "5s" fails.
  if (failure != std::errc() || stop != end) {
    *error = "SOURCE_DATE_EPOCH '" + text + "' is not a number of seconds from 0 to 4294967295";
    return false;
  }
  *stamp = value;
  return true;
}
