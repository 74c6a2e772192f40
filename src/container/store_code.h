// How a producer stores a code in a marked container: compressed when that
// makes it smaller, then scrambled, with the checksum and hash of the code
// itself, which is what the runtime hands to the interpreter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "container/packed_layout.h"
#include "container/rexx_extension.h"

// The zstd level. Expansion runs at about the same speed at any level; 9
// stores within a few per cent of the slowest levels and still packs a
// 20 MB tokenised image in a second or two.
constexpr int kCompressionLevel = 9;

// Codes shorter than this are stored as they are: expanding even a tiny frame
// sets up its decoding tables first, which costs a small program's start
// about 3% per frame (some 16,000 instructions), to save at most a few
// kilobytes of file.
constexpr std::size_t kMinCompressedLength = 4096;

struct StoredCode {
  std::string bytes;             // as stored in the file
  uint8_t flags = 0;             // kFlagCompressed, or 0
  uint32_t expanded_length = 0;  // the code's own length
  uint32_t checksum = 0;
  RexxCodeHash hash;
};

// `scramble_key` 0 stores the code plain. `compress` false never compresses.
StoredCode StoreCode(const std::string& code, uint32_t scramble_key, bool compress);

// One zstd frame holding `code`, with its length recorded in the frame; empty
// should compression fail.
std::string CompressCode(const std::string& code);

// A section to store: what it is, and its code.
struct SectionCode {
  uint16_t kind = kSectionRoutine;
  uint32_t code_form = kCodeFormSource;
  std::string name;
  std::string code;
  RexxCodeHash origin_hash;  // the hash of the body it was made from, if any
};

// The table and the sections' stored bytes behind it, as they follow a body.
std::string EncodeSections(const std::vector<SectionCode>& sections, uint32_t scramble_key,
                           bool compress);

// A marked container for `code`: its header (Reserved holding the marker),
// the stored body, and what follows the body (the section table and the
// sections, or nothing).
struct MarkedContainer {
  RexxCodeHeader header{};
  std::string stored_body;
  std::string behind_body;
};
MarkedContainer MakeMarkedContainer(const std::string& code, uint32_t scramble_key,
                                    uint32_t code_form, uint32_t stamp, bool compress,
                                    const std::vector<SectionCode>& sections);
