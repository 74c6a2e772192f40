#include "build_config.h"
#include "container/rexx_code.h"

// Each plain byte is the previous plain byte XOR the stored byte XOR two values
// that depend on its distance t from the end of the body: t itself (mod 256)
// and key byte t mod 4, least significant first. The last byte takes k0.
void DescrambleRexxCode(uint32_t key, uint8_t* buffer, uint32_t length) {
  uint8_t previous = kInitialChainByte;
  for (uint32_t i = 0; i < length; ++i) {
    uint32_t t = length - 1 - i;
    uint8_t key_byte = static_cast<uint8_t>(key >> (8 * (t % 4)));
    previous = static_cast<uint8_t>(previous ^ t ^ key_byte ^ buffer[i]);
    buffer[i] = previous;
  }
}
