/*
 * Chooses the packed file's 32-bit stamp: the current time, clamped at 0, unless SOURCE_DATE_EPOCH
 * is set and holds a valid number.
 */
#include <ctime>

#include "producer/producer.h"

bool PackStamp(const char* source_date_epoch, uint32_t* stamp, std::string* error) {
  if (source_date_epoch == nullptr) {
    std::time_t now = std::time(nullptr);
    *stamp = now < 0 ? 0 : static_cast<uint32_t>(now);
    return true;
  }
  std::string text = source_date_epoch;
  uint64_t value = 0;
  // Ten digits at most keep the accumulated value within 64 bits. For example, "4294967296" passes
  // this length test but is refused as above UINT32_MAX.
  bool well_formed = !text.empty() && text.size() <= 10;
  for (char c : text) {
    well_formed = well_formed && c >= '0' && c <= '9';
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  if (!well_formed || value > UINT32_MAX) {
    *error = "SOURCE_DATE_EPOCH '" + text + "' is not a number of seconds from 0 to 4294967295";
    return false;
  }
  *stamp = static_cast<uint32_t>(value);
  return true;
}
