// Tokenised images with their identification rewritten, as other interpreter
// builds or damage would leave it, for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "execution/image_identification.h"

// Writes `value` as a `size`-byte machine word in `order` at `offset`.
inline void StoreImageWord(std::string* image, std::size_t offset, unsigned size,
                           ImageByteOrder order, uint64_t value) {
  for (unsigned i = 0; i < size; ++i) {
    unsigned shift = 8 * (order == ImageByteOrder::kLittleEndian ? i : size - 1 - i);
    (*image)[offset + i] = static_cast<char>(value >> shift);
  }
}

// `image` with its architecture words, total size and format number written
// as an interpreter with `word_size`-byte words in `order` writes them; the
// total size is the image's length.
inline std::string WithIdentification(std::string image, unsigned word_size,
                                      ImageByteOrder order, uint64_t format) {
  image.replace(kImageArchitectureOffset, kImageArchitectureWords * 8,
                kImageArchitectureWords * 8, '\0');
  for (int i = 0; i < kImageArchitectureWords; ++i) {
    StoreImageWord(&image, kImageArchitectureOffset + i * word_size, word_size, order,
                   static_cast<uint64_t>(i + 1));
  }
  image.replace(kImageTotalSizeOffset, 16, 16, '\0');
  StoreImageWord(&image, kImageTotalSizeOffset, word_size, order, image.size());
  StoreImageWord(&image, kImageTotalSizeOffset + word_size, word_size, order, format);
  return image;
}

struct ImageVariant {
  const char* name;
  std::string image;
  std::string held;  // the image's half of the comparison
};

// What this machine's interpreter expects, the other half.
inline std::string InterpreterExpects() {
  return "interpreter: 64-bit little-endian, format " + std::to_string(kInterpreterImageFormat);
}

// Images the interpreter of a 64-bit little-endian machine refuses, made from
// one it accepts.
inline std::vector<ImageVariant> RejectedImages(const std::string& image) {
  const auto little = ImageByteOrder::kLittleEndian, big = ImageByteOrder::kBigEndian;
  const std::string format = std::to_string(kInterpreterImageFormat);
  std::string bad_signature = image, signature_padding = image;
  bad_signature[0] ^= 0x01;
  signature_padding[kImageSignatureSize - 1] = 'x';
  std::string truncated = image.substr(0, image.size() - 10);
  return {
      {"bad signature", bad_signature, "unknown signature"},
      {"signature padding", signature_padding, "unknown signature"},
      {"other format number", WithIdentification(image, 8, little, kInterpreterImageFormat + 1),
       "64-bit little-endian, format " + std::to_string(kInterpreterImageFormat + 1)},
      {"other word size", WithIdentification(image, 4, little, kInterpreterImageFormat),
       "32-bit little-endian, format " + format},
      {"other byte order", WithIdentification(image, 8, big, kInterpreterImageFormat),
       "64-bit big-endian, format " + format},
      {"32-bit big-endian", WithIdentification(image, 4, big, kInterpreterImageFormat),
       "32-bit big-endian, format " + format},
      {"unknown architecture", WithIdentification(image, 2, little, kInterpreterImageFormat),
       "unknown word size and byte order"},
      {"shorter than the identification", image.substr(0, 100),
       "100 bytes, too short for an identification"},
      {"truncated", truncated,
       "64-bit little-endian, format " + format + ", " + std::to_string(image.size()) +
           " bytes recorded but " + std::to_string(truncated.size()) + " present"},
  };
}
