// A standalone file is a native executable (the runtime), followed by a packed
// image laid out exactly as a file of the stub form (MZ header, LX header,
// container, sections), followed by this trailer at the very end of the file.
// Every position inside the image counts from the image's first byte, so the
// same image reads the same whether it stands alone or behind a runtime.
#pragma once

#include <cstddef>
#include <cstdint>

// The trailer, 32 bytes, little-endian:
//   0  image offset  (u64) the file position of the image's first byte
//   8  image length  (u64) the image's length; the trailer follows it directly
//  16  check         (u64) XXH3-64 of bytes 0 to 15
//  24  magic         8 bytes, kTrailerMagic
// The magic comes last so that a reader finds it at the end of the file.
constexpr std::size_t kTrailerSize = 32;
constexpr std::size_t kTrailerImageOffset = 0;
constexpr std::size_t kTrailerImageLength = 8;
constexpr std::size_t kTrailerCheck = 16;
constexpr std::size_t kTrailerMagicOffset = 24;
constexpr uint8_t kTrailerMagic[8] = {'S', 'P', 'K', 'I', 'M', 'A', 'G', 0x1A};

// Where the image lies in its file. A file of the stub form is an image from
// its first byte to its last.
struct ImageWindow {
  uint64_t offset = 0;
  uint64_t length = 0;
};

// The first bytes of an ELF file; a standalone file begins with them.
constexpr uint8_t kElfMagic[4] = {0x7F, 'E', 'L', 'F'};

bool StartsWithElfMagic(const uint8_t* bytes, std::size_t length);

void EncodeStandaloneTrailer(const ImageWindow& window, uint8_t (&trailer)[kTrailerSize]);

// The window a file's last kTrailerSize bytes describe, for a file of
// `file_size` bytes: false when the magic or the check does not match, or
// the image and trailer do not end exactly at the file's end (a cut file,
// bytes appended behind it).
bool DecodeStandaloneTrailer(const uint8_t (&trailer)[kTrailerSize], uint64_t file_size,
                             ImageWindow* window);
