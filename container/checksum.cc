#include "container/rexx_code.h"

uint16_t RexxCodeChecksum(const uint8_t* buffer, uint32_t length) {
  uint16_t sum = 0x912;
  for (uint32_t i = 0; i < length; ++i) {
    sum = static_cast<uint16_t>(sum + buffer[i] + (length - 1 - i));
  }
  return sum;
}
