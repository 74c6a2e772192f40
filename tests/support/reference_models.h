// Byte-at-a-time models written straight from the definitions, for tests to
// hold the real code against, and the random bodies they are fed. They are
// kept deliberately plain: no code under test is used here.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

// plain[i] = plain[i-1] ^ stored[i] ^ (t mod 256) ^ k[t mod 4], t = n-1-i,
// with the build's initial chaining byte before the first byte; in place.
void ReferenceDescramble(uint32_t key, uint8_t* buffer, uint32_t length);

// s = 0x912; s += b[i] + (n-1-i) for each byte, modulo 2^16.
uint16_t ReferenceChecksum(const uint8_t* buffer, uint32_t length);

// `length` bytes from `random`.
std::vector<uint8_t> RandomBytes(std::mt19937* random, uint32_t length);

// `text` with the ASCII letters a-z upper-cased and every other byte kept, as
// the runtime upper-cases a path for its request name.
std::string AsciiUpper(std::string text);
