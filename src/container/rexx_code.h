// The container that carries the program: its 52-byte header, and how its
// body is descrambled, expanded and verified. Finding and reading it in a
// packed file is container/load_rexx_code.h.
#pragma once

#include <cstddef>
#include <cstdint>

#include "common/verdict.h"
#include "container/byte_order.h"
#include "platform/body_buffer.h"

constexpr std::size_t kRexxCodeHeaderSize = 52;
constexpr uint16_t kRexxCodeMagic = 0x24C5;  // stored as the bytes C5 24
constexpr std::size_t kRexxCodeReservedSize = 24;

// CodeForm 2 marks a body of source text; any other value a tokenised image.
constexpr uint32_t kCodeFormSource = 2;
constexpr uint32_t kCodeFormTokenized = 1;

// The expansion buffer is this much larger than ExpandedLength.
constexpr uint32_t kExpansionSlack = 100;

// VerifyRexxCode descrambles, expands and adds up a scrambled body this many
// bytes at a time, so that each chunk is read from memory once and stays in
// the cache for the other two steps; whole-body passes would each go to
// memory. Large enough that a chunk's setup costs nothing, small enough to
// stay in the second-level cache.
constexpr uint32_t kDecodeChunkSize = 128u << 10;

// Results of ExpandRexxCode other than 0, reported as "CompressRc".
constexpr int kExpandOutputTooLarge = 1;     // the source does not fit the capacity given
constexpr int kExpandCapacityOverflow = 2;   // ExpandedLength + kExpansionSlack exceeds 32 bits
constexpr int kExpandZstdError = 3;          // a compressed body's frame is damaged
constexpr int kExpandLengthDiffers = 4;      // it expands to other than ExpandedLength

// The header exactly as stored, described once: its fields read and assign
// as host numbers, and the record is read and written whole.
struct RexxCodeHeader {
  Le16 Magic;           // 0x00
  Le16 HeaderLength;    // 0x02
  Le32 StoredLength;    // 0x04
  Le32 ExpandedLength;  // 0x08
  Le32 CodeForm;        // 0x0C
  Le32 Stamp;           // 0x10
  Le32 Checksum;        // 0x14: only the low 16 bits are the checksum
  Le32 KeyField;        // 0x18: the scramble key XOR the build's key constant
  uint8_t Reserved[kRexxCodeReservedSize];  // 0x1C
};
static_assert(sizeof(RexxCodeHeader) == kRexxCodeHeaderSize, "the stored header has no padding");
static_assert(alignof(RexxCodeHeader) == 1, "a header may lie at any byte");

// Field offsets within the stored header.
constexpr std::size_t kMagicOffset = offsetof(RexxCodeHeader, Magic);
constexpr std::size_t kHeaderLengthOffset = offsetof(RexxCodeHeader, HeaderLength);
constexpr std::size_t kStoredLengthOffset = offsetof(RexxCodeHeader, StoredLength);
constexpr std::size_t kExpandedLengthOffset = offsetof(RexxCodeHeader, ExpandedLength);
constexpr std::size_t kCodeFormOffset = offsetof(RexxCodeHeader, CodeForm);
constexpr std::size_t kStampOffset = offsetof(RexxCodeHeader, Stamp);
constexpr std::size_t kChecksumOffset = offsetof(RexxCodeHeader, Checksum);
constexpr std::size_t kKeyFieldOffset = offsetof(RexxCodeHeader, KeyField);
constexpr std::size_t kReservedOffset = offsetof(RexxCodeHeader, Reserved);
static_assert(kKeyFieldOffset == 0x18 && kReservedOffset == 0x1C);

// The scramble key a header carries, KeyField XOR the build's key constant;
// 0 for a plain body.
uint32_t HeaderScrambleKey(const RexxCodeHeader& header);

// The KeyField that carries `scramble_key` (0: a plain body).
uint32_t KeyFieldFor(uint32_t scramble_key);

// The checksum a 32-bit checksum field records, a header's or a section's:
// its low 16 bits.
uint16_t RecordedChecksum(uint32_t checksum_field);

// The checksum a header records.
uint16_t HeaderChecksum(const RexxCodeHeader& header);

RexxCodeHeader DecodeRexxCodeHeader(const uint8_t (&bytes)[kRexxCodeHeaderSize]);
void EncodeRexxCodeHeader(const RexxCodeHeader& header, uint8_t (&bytes)[kRexxCodeHeaderSize]);
