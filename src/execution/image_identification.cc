/*
 * Reads the identification at the head of a tokenised image and judges it against the machine this
 * interpreter runs on. IdentifyImage checks the signature, records the version, finds the word
 * size and byte order by trying the four forms of the architecture words, and then reads the total
 * size and format. Each step stops early, keeping the kind reached so far, when the body ends too
 * soon. CompareImageWithInterpreter turns this into a yes or no plus readable text, which
 * CheckImageRunsHere wraps as the runtime's refusal.
 */
#include "execution/image_identification.h"

#include <cstring>

#include "common/error_codes.h"

const uint8_t kImageSignature[kImageSignatureSize] = "Regina's Internal Format\r\n";

namespace {

// One machine word of the image, `size` bytes in `order`, at `offset`; the
// caller has checked that it lies within the body.
uint64_t LoadWord(const uint8_t* body, std::size_t offset, unsigned size, ImageByteOrder order) {
  uint64_t value = 0;
  for (unsigned i = 0; i < size; ++i) {
    // Little-endian puts the low byte first, so it is read last. For size 4 and bytes 01 00 00 00,
    // i=3 reads offset 0, and the value ends as 1.
    unsigned at = order == ImageByteOrder::kLittleEndian ? size - 1 - i : i;
    value = value << 8 | body[offset + at];
  }
  return value;
}

bool HoldsArchitectureWords(const uint8_t* body, uint32_t length, unsigned size,
                            ImageByteOrder order) {
  // Four 8-byte words need 96+32=128 bytes; four 4-byte words need 112.
  if (kImageArchitectureOffset + kImageArchitectureWords * size > length) return false;
  for (int i = 0; i < kImageArchitectureWords; ++i) {
    if (LoadWord(body, kImageArchitectureOffset + i * size, size, order) !=
        static_cast<uint64_t>(i + 1)) {
      return false;
    }
  }
  return true;
}

std::string PrintableVersion(const uint8_t* field) {
  std::string version;
  // Stops at the first zero byte or after 64 bytes, so a field without a terminator still ends.
  for (std::size_t i = 0; i < kImageVersionSize && field[i] != 0; ++i) {
    bool printable = field[i] >= 0x20 && field[i] < 0x7F;
    version += printable ? static_cast<char>(field[i]) : '?';
  }
  return version;
}

std::string DescribeMachine(unsigned word_size, ImageByteOrder order, uint64_t format) {
  return std::to_string(word_size * 8) + "-bit " +
         (order == ImageByteOrder::kLittleEndian ? "little" : "big") + "-endian, format " +
         std::to_string(format);
}

std::string DescribeImage(const ImageIdentification& image, uint32_t length) {
  switch (image.kind) {
    case ImageKind::kTooShort:
      return std::to_string(length) + " bytes, too short for an identification";
    case ImageKind::kUnknownSignature:
      return "unknown signature";
    case ImageKind::kUnknownArchitecture:
      return "unknown word size and byte order";
    case ImageKind::kIdentified:
      break;
  }
  std::string description = DescribeMachine(image.word_size, image.byte_order, image.format);
  // A size mismatch is only described here; CompareImageWithInterpreter is what refuses it.
  if (image.total_size != length) {
    description += ", " + std::to_string(image.total_size) + " bytes recorded but " +
                   std::to_string(length) + " present";
  }
  return description;
}

}  // namespace

ImageIdentification IdentifyImage(const uint8_t* body, uint32_t length) {
  ImageIdentification image;
  // Under 32 bytes the kind stays kTooShort.
  if (length < kImageSignatureSize) return image;
  if (std::memcmp(body + kImageSignatureOffset, kImageSignature, kImageSignatureSize) != 0) {
    image.kind = ImageKind::kUnknownSignature;
    return image;
  }
  // The version is read only when its whole field is present; otherwise it stays empty.
  if (length >= kImageVersionOffset + kImageVersionSize) {
    image.version = PrintableVersion(body + kImageVersionOffset);
  }
  for (unsigned size : {8u, 4u}) {
    for (ImageByteOrder order : {ImageByteOrder::kLittleEndian, ImageByteOrder::kBigEndian}) {
      // The first form that matches wins, tried in the order 8-byte little, 8-byte big, 4-byte
      // little, 4-byte big. The word_size guard keeps later forms from overwriting it.
      if (image.word_size == 0 && HoldsArchitectureWords(body, length, size, order)) {
        image.word_size = size;
        image.byte_order = order;
      }
    }
  }
  if (image.word_size == 0) {
    // Only a body that holds four 64-bit words can be said to hold none of the four forms.
    if (length >= kImageArchitectureOffset + kImageArchitectureWords * 8) {
      image.kind = ImageKind::kUnknownArchitecture;
    }
    return image;
  }
  // With a word size found but no room for both words (for 8-byte words, 224+16=240 bytes), the
  // kind stays kTooShort while word_size and byte_order remain set.
  if (kImageTotalSizeOffset + 2 * image.word_size > length) return image;
  image.kind = ImageKind::kIdentified;
  image.total_size = LoadWord(body, kImageTotalSizeOffset, image.word_size, image.byte_order);
  image.format = LoadWord(body, kImageTotalSizeOffset + image.word_size, image.word_size,
                          image.byte_order);
  return image;
}

unsigned InterpreterWordSize() { return sizeof(void*); }

ImageByteOrder InterpreterByteOrder() {
#if __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
  return ImageByteOrder::kBigEndian;
#else
  return ImageByteOrder::kLittleEndian;
#endif
}

ImageComparison CompareImageWithInterpreter(const uint8_t* body, uint32_t length) {
  ImageIdentification image = IdentifyImage(body, length);
  ImageComparison comparison;
  // The length must equal the recorded total size exactly, so a cut or padded image is refused
  // even on a matching machine.
  comparison.runs_here = image.kind == ImageKind::kIdentified &&
                         image.word_size == InterpreterWordSize() &&
                         image.byte_order == InterpreterByteOrder() &&
                         image.format == kInterpreterImageFormat && image.total_size == length;
  comparison.text = "image: " + DescribeImage(image, length) + "; interpreter: " +
                    DescribeMachine(InterpreterWordSize(), InterpreterByteOrder(),
                                    kInterpreterImageFormat);
  return comparison;
}

Verdict CheckImageRunsHere(const RexxCodeHeader& header, const uint8_t* body, uint32_t length,
                           const char* full_path) {
  // A source body passes without inspection.
  if (header.CodeForm == kCodeFormSource) return {};
  ImageComparison comparison = CompareImageWithInterpreter(body, length);
  if (comparison.runs_here) return {};
  return Refusal(kErrImageCannotRun, "Tokenised rexx code cannot run here (%s) (%s)",
                 comparison.text.c_str(), full_path);
}
