// The identification at the start of a tokenised image, and whether the linked
// interpreter would run the image. An image it refuses runs nothing and gives
// no result, which the runtime could not tell from a program that returned
// none; so the runtime, inspect and the producer check first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "common/verdict.h"
#include "container/rexx_code.h"

// The identification as the interpreter (Regina 3.6) writes it: a signature
// field; the interpreter's version string, which it does not check; an
// architecture block whose first four machine words hold 1, 2, 3 and 4, so
// they show the word size and byte order; then, as machine words, the image's
// total size and its format number.
constexpr std::size_t kImageSignatureOffset = 0;
constexpr std::size_t kImageSignatureSize = 32;
constexpr std::size_t kImageVersionOffset = 32;
constexpr std::size_t kImageVersionSize = 64;
constexpr std::size_t kImageArchitectureOffset = 96;
constexpr std::size_t kImageArchitectureSize = 128;
constexpr std::size_t kImageTotalSizeOffset = 224;  // the format number is the next word
constexpr int kImageArchitectureWords = 4;
static_assert(kImageVersionOffset == kImageSignatureOffset + kImageSignatureSize);
static_assert(kImageArchitectureOffset == kImageVersionOffset + kImageVersionSize);
static_assert(kImageTotalSizeOffset == kImageArchitectureOffset + kImageArchitectureSize);

// "Regina's Internal Format", CR LF, zero bytes to the end of the field.
extern const uint8_t kImageSignature[kImageSignatureSize];

// The format number of the images the linked interpreter makes and runs.
constexpr uint64_t kInterpreterImageFormat = 10;

enum class ImageByteOrder { kLittleEndian, kBigEndian };

// How far an image's identification could be read.
enum class ImageKind {
  kTooShort,             // the body ends inside the identification
  kUnknownSignature,     // the signature field is not the interpreter's
  kUnknownArchitecture,  // the architecture words are none of 32 or 64 bits, either order
  kIdentified,           // every field below was read
};

struct ImageIdentification {
  ImageKind kind = ImageKind::kTooShort;
  unsigned word_size = 0;        // bytes per machine word: 4 or 8
  ImageByteOrder byte_order = ImageByteOrder::kLittleEndian;
  // The interpreter version recorded, unprintable bytes shown as '?'; read
  // whenever the signature is known.
  std::string version;
  uint64_t total_size = 0;
  uint64_t format = 0;
};

// Reads the identification of the `length`-byte image at `body`, never past
// its end.
ImageIdentification IdentifyImage(const uint8_t* body, uint32_t length);

// The machine this interpreter runs on, as an image records it.
unsigned InterpreterWordSize();
ImageByteOrder InterpreterByteOrder();

struct ImageComparison {
  bool runs_here = false;
  // What the image holds and what this interpreter expects, e.g.
  // "image: 32-bit big-endian, format 10; interpreter: 64-bit little-endian,
  // format 10"; set whether or not the image runs.
  std::string text;
};

// Whether the linked interpreter would run the `length`-byte image at `body`.
ImageComparison CompareImageWithInterpreter(const uint8_t* body, uint32_t length);

// The runtime's check before the interpreter call: passes a source body and
// an image this interpreter runs; refuses any other image with 1019.
Verdict CheckImageRunsHere(const RexxCodeHeader& header, const uint8_t* body, uint32_t length,
                           const char* full_path);
