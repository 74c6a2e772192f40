// Text that the number conversions read: boundary numbers written out in
// decimal or hexadecimal, random strings built from the characters that matter
// to a conversion, and a readable form of any text for failure messages.
#pragma once

#include <cstdint>
#include <random>
#include <string>
#include <vector>

using Uint128 = unsigned __int128;

inline std::string NumberText(Uint128 value, unsigned base) {
  const char* digits = "0123456789ABCDEF";
  std::string text;
  do {
    text.insert(text.begin(), digits[static_cast<unsigned>(value % base)]);
    value /= base;
  } while (value != 0);
  return text;
}

// 0, 1, and 2^31, 2^32, 2^63 and 2^64 with their neighbours at distance 1 and 2.
inline std::vector<Uint128> BoundaryNumbers() {
  std::vector<Uint128> numbers = {0, 1};
  for (int bits : {31, 32, 63, 64}) {
    Uint128 power = Uint128{1} << bits;
    for (Uint128 value : {power - 2, power - 1, power, power + 1, power + 2}) {
      numbers.push_back(value);
    }
  }
  return numbers;
}

// Strings of up to `max_length` characters, mostly drawn from `alphabet` and
// now and then any byte but zero.
inline std::string RandomText(std::mt19937_64& random, const std::string& alphabet,
                              std::size_t max_length) {
  std::size_t length = random() % (max_length + 1);
  std::string text;
  for (std::size_t i = 0; i < length; ++i) {
    if (random() % 16 == 0) {
      text += static_cast<char>(1 + random() % 255);
    } else {
      text += alphabet[random() % alphabet.size()];
    }
  }
  return text;
}

// The text with every byte outside printable ASCII written as \xNN.
inline std::string Escaped(const std::string& text) {
  std::string shown = "\"";
  for (unsigned char c : text) {
    if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
      shown += static_cast<char>(c);
    } else {
      const char* hex = "0123456789ABCDEF";
      shown += std::string("\\x") + hex[c >> 4] + hex[c & 0xF];
    }
  }
  return shown + "\"";
}
