/*
 * Writes and checks the 32-byte trailer that locates a packed image inside a standalone file.
 * Encoding hashes bytes 0 to 15 once both positions are stored, and puts the magic last. Decoding
 * tests the magic, then that hash, then that the image and trailer end exactly at the file's end.
 */
#include "container/standalone_trailer.h"

#include <cstring>

#include "container/byte_order.h"
#include "container/code_hash.h"

bool StartsWithElfMagic(const uint8_t* bytes, std::size_t length) {
  return length >= sizeof kElfMagic && std::memcmp(bytes, kElfMagic, sizeof kElfMagic) == 0;
}

void EncodeStandaloneTrailer(const ImageWindow& window, uint8_t (&trailer)[kTrailerSize]) {
  StoreLe64(trailer + kTrailerImageOffset, window.offset);
  StoreLe64(trailer + kTrailerImageLength, window.length);
  StoreLe64(trailer + kTrailerCheck, HashTableBytes(trailer, kTrailerCheck));
  std::memcpy(trailer + kTrailerMagicOffset, kTrailerMagic, sizeof kTrailerMagic);
}

bool DecodeStandaloneTrailer(const uint8_t (&trailer)[kTrailerSize], uint64_t file_size,
                             ImageWindow* window) {
  if (std::memcmp(trailer + kTrailerMagicOffset, kTrailerMagic, sizeof kTrailerMagic) != 0) {
    return false;
  }
  if (LoadLe64(trailer + kTrailerCheck) != HashTableBytes(trailer, kTrailerCheck)) return false;
  window->offset = LoadLe64(trailer + kTrailerImageOffset);
  window->length = LoadLe64(trailer + kTrailerImageLength);
  // Compared without a sum that could wrap.
  if (file_size < kTrailerSize || window->offset > file_size - kTrailerSize) return false;
  // Example: for a 1000-byte file with offset 600, the length must be 1000 - 32 - 600 = 368.
  return window->length == file_size - kTrailerSize - window->offset;
}
