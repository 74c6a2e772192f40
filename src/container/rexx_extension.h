// The container extension: a marker in the header's Reserved field that adds
// a strong hash of the body, zstd compression in the expansion step, and a
// table of further sections stored after the body. A container whose Reserved
// field does not begin with the marker is read exactly as before; behind its
// body only an intact section table counts (it means the marker was damaged,
// and the file is refused), any other bytes there are never used.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/verdict.h"
#include "container/byte_order.h"
#include "container/rexx_code.h"

// The one extension version this runtime reads. A newer producer that changes
// the layout raises it, so that this runtime refuses the file (1020) instead
// of misreading it.
constexpr uint8_t kExtensionVersion = 1;

// Offsets within Reserved.
constexpr std::size_t kExtensionMarkerOffset = 0;
constexpr std::size_t kExtensionMarkerSize = 4;
constexpr uint8_t kExtensionMarker[kExtensionMarkerSize] = {'S', 'P', 'X', 0x1A};
constexpr std::size_t kExtensionVersionOffset = 4;
constexpr std::size_t kExtensionFlagsOffset = 5;  // bytes 6 and 7 are zero
constexpr std::size_t kExtensionHashOffset = 8;   // XXH3-128: low half, then high half
static_assert(kExtensionHashOffset + 16 == kRexxCodeReservedSize);

// Flags of the marker and of each section.
constexpr uint8_t kFlagCompressed = 0x01;  // the stored bytes are a zstd frame
constexpr uint8_t kFlagSections = 0x02;    // a section table follows the body (marker only)
constexpr uint8_t kExtensionFlagsKnown = kFlagCompressed | kFlagSections;
constexpr uint8_t kSectionFlagsKnown = kFlagCompressed;

// A 128-bit XXH3 hash of a body as handed to the interpreter.
struct RexxCodeHash {
  uint64_t low = 0;
  uint64_t high = 0;
};

inline bool operator==(const RexxCodeHash& a, const RexxCodeHash& b) {
  return a.low == b.low && a.high == b.high;
}
inline bool operator!=(const RexxCodeHash& a, const RexxCodeHash& b) { return !(a == b); }

// What the marker says.
struct RexxCodeExtension {
  bool marked = false;
  uint8_t version = 0;
  uint8_t flags = 0;
  RexxCodeHash hash;
};

RexxCodeExtension DecodeRexxCodeExtension(const RexxCodeHeader& header);
void EncodeRexxCodeExtension(const RexxCodeExtension& extension, RexxCodeHeader* header);

// The verdicts on a marker, after Magic has been accepted.
enum class ExtensionVerdict {
  kOk,             // unmarked, or marked with a layout this runtime reads
  kNewerVersion,   // 1020
  kUnknownFlags,   // 1015: a version-1 marker never carries other flags
};
ExtensionVerdict CheckRexxCodeExtension(const RexxCodeExtension& extension);

// The section table, directly behind the body of a marked container whose
// flags include kFlagSections:
//   table header (24 bytes): marker "SPXT", entry count, table length (header,
//     entries and names), 4 zero bytes, XXH3-64 of the bytes after the header;
//   entries (64 bytes each);
//   names, each at an offset from the start of the table;
// then the sections' stored bytes, one after the other in the table's order.
constexpr std::size_t kSectionTableHeaderSize = 24;
constexpr uint8_t kSectionTableMarker[4] = {'S', 'P', 'X', 'T'};
constexpr std::size_t kSectionEntrySize = 64;

// A 128-bit hash as stored: the low half, then the high half.
struct StoredHash {
  Le64 low;
  Le64 high;
};

// The table header and an entry exactly as stored, each described once: read
// and written whole, their fields as host numbers.
struct StoredTableHeader {
  uint8_t marker[4];  // 0x00: kSectionTableMarker
  Le32 count;         // 0x04
  Le32 length;        // 0x08: header, entries and names
  uint8_t zero[4];    // 0x0C
  Le64 hash;          // 0x10: XXH3-64 of the bytes after the header
};
static_assert(sizeof(StoredTableHeader) == kSectionTableHeaderSize, "no padding");

struct StoredSectionEntry {
  Le16 kind;             // 0x00
  Le16 flags;            // 0x02
  Le32 code_form;        // 0x04
  Le32 stored_length;    // 0x08
  Le32 expanded_length;  // 0x0C
  Le32 checksum;         // 0x10: low 16 bits as in the header
  Le32 name_offset;      // 0x14: from the start of the table
  Le32 name_length;      // 0x18
  uint8_t zero[4];       // 0x1C
  StoredHash hash;       // 0x20
  StoredHash origin_hash;  // 0x30
};
static_assert(sizeof(StoredSectionEntry) == kSectionEntrySize, "no padding");
static_assert(alignof(StoredSectionEntry) == 1 && alignof(StoredTableHeader) == 1,
              "records may lie at any byte");

constexpr std::size_t kTableMarkerOffset = offsetof(StoredTableHeader, marker);
constexpr std::size_t kTableCountOffset = offsetof(StoredTableHeader, count);
constexpr std::size_t kTableLengthOffset = offsetof(StoredTableHeader, length);
constexpr std::size_t kTableHashOffset = offsetof(StoredTableHeader, hash);

constexpr std::size_t kEntryKindOffset = offsetof(StoredSectionEntry, kind);
constexpr std::size_t kEntryFlagsOffset = offsetof(StoredSectionEntry, flags);
constexpr std::size_t kEntryCodeFormOffset = offsetof(StoredSectionEntry, code_form);
constexpr std::size_t kEntryStoredLengthOffset = offsetof(StoredSectionEntry, stored_length);
constexpr std::size_t kEntryExpandedLengthOffset = offsetof(StoredSectionEntry, expanded_length);
constexpr std::size_t kEntryChecksumOffset = offsetof(StoredSectionEntry, checksum);
constexpr std::size_t kEntryNameOffsetOffset = offsetof(StoredSectionEntry, name_offset);
constexpr std::size_t kEntryNameLengthOffset = offsetof(StoredSectionEntry, name_length);
constexpr std::size_t kEntryHashOffset = offsetof(StoredSectionEntry, hash);
constexpr std::size_t kEntryOriginHashOffset = offsetof(StoredSectionEntry, origin_hash);
static_assert(kEntryHashOffset == 32 && kEntryOriginHashOffset == 48);

// Bounds that keep a damaged table from asking for much.
constexpr uint32_t kMaxSections = 4096;
constexpr uint32_t kMaxSectionNameLength = 255;

// What a section holds.
enum SectionKind : uint16_t {
  kSectionImage = 1,    // the tokenised image of the main body (a source)
  kSectionSource = 2,   // the source of the main body (an image)
  kSectionRoutine = 3,  // a routine, called by its name
};

// One entry of the table. `origin_hash` is the hash of the body this section
// was made from (an image's source), zero when none.
struct RexxSectionEntry {
  uint16_t kind = 0;
  uint16_t flags = 0;
  uint32_t code_form = 0;
  uint32_t stored_length = 0;
  uint32_t expanded_length = 0;
  uint32_t checksum = 0;
  std::string name;
  RexxCodeHash hash;
  RexxCodeHash origin_hash;
};

// The table is read in two steps, each checked against `available`, the
// bytes the file holds behind the body, before anything is sized by it.
// First its header (kSectionTableHeaderSize bytes): false when it is damaged
// or states a table longer than the file or than its entries and names can be.
bool ParseSectionTableHeader(const uint8_t (&header)[kSectionTableHeaderSize], uint64_t available,
                             uint32_t* table_length, uint32_t* count);
// Then the whole table (`table_length` bytes, its header included): false when
// its hash, an entry or a name is damaged, or the sections' stored bytes
// would reach past `available`. On success `*data_length` is their sum.
bool ParseSectionTable(const uint8_t* table, uint32_t table_length, uint32_t count,
                       uint64_t available, std::vector<RexxSectionEntry>* entries,
                       uint64_t* data_length);

// The table's bytes for `entries` (names as given).
std::string EncodeSectionTable(const std::vector<RexxSectionEntry>& entries);

// The text a kind is shown by.
const char* SectionKindName(uint16_t kind);

// A section read from a file: its entry and its bytes, as stored until
// VerifyRexxSection replaces them by the decoded, verified ones.
struct RexxSection {
  RexxSectionEntry entry;
  std::unique_ptr<uint8_t[]> bytes;
  uint32_t length = 0;
};
