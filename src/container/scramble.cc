/*
 * Scrambles a body in place: each byte is XORed with the plain byte before it, its distance t from
 * the end, and key byte t mod 4.
 */
#include "build_config.h"
#include "container/rexx_code.h"
#include "container/scramble.h"

void ScrambleRexxCode(uint32_t key, uint8_t* buffer, uint32_t length) {
  uint8_t previous_plain = kInitialChainByte;
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t t = length - 1 - i;
    uint8_t key_byte = static_cast<uint8_t>(key >> (8 * (t % 4)));
    uint8_t plain = buffer[i];
    buffer[i] = static_cast<uint8_t>(plain ^ previous_plain ^ t ^ key_byte);
    previous_plain = plain;
  }
}
