/*
 * Plain loops that model the descrambler and the checksum, plus helpers that make random byte
 * bodies and ASCII-upper-case text.
 */
#include "tests/support/reference_models.h"

#include "build_config.h"

void ReferenceDescramble(uint32_t key, uint8_t* buffer, uint32_t length) {
  uint8_t previous = kInitialChainByte;
  for (uint32_t i = 0; i < length; ++i) {
    // t counts down from the end. For length 5, byte 0 uses t=4 and key byte key & 0xFF, and byte
    // 4 uses t=0.
    uint32_t t = length - 1 - i;
    uint8_t key_byte = static_cast<uint8_t>(key >> (8 * (t % 4)));
    // The uint8_t cast keeps only t mod 256. Each plain byte is chained into the next step.
    previous = static_cast<uint8_t>(previous ^ t ^ key_byte ^ buffer[i]);
    buffer[i] = previous;
  }
}

uint16_t ReferenceChecksum(const uint8_t* buffer, uint32_t length) {
  uint16_t sum = 0x912;
  for (uint32_t i = 0; i < length; ++i) {
    sum = static_cast<uint16_t>(sum + buffer[i] + (length - 1 - i));
  }
  return sum;
}

std::vector<uint8_t> RandomBytes(std::mt19937* random, uint32_t length) {
  std::vector<uint8_t> bytes(length);
  for (auto& byte : bytes) byte = static_cast<uint8_t>((*random)());
  return bytes;
}

std::string AsciiUpper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}
