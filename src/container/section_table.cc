#include <cstring>

#include "container/byte_order.h"
#include "container/code_hash.h"
#include "container/rexx_extension.h"

namespace {

RexxCodeHash LoadHash(const uint8_t* p) { return {LoadLe64(p), LoadLe64(p + 8)}; }

void StoreHash(uint8_t* p, const RexxCodeHash& hash) {
  StoreLe64(p, hash.low);
  StoreLe64(p + 8, hash.high);
}

// The table's own hash covers everything after its header, so that a damaged
// kind, name or length is caught even where it stays within bounds.
uint64_t TableHash(const uint8_t* table, uint32_t table_length) {
  return HashTableBytes(table + kSectionTableHeaderSize, table_length - kSectionTableHeaderSize);
}

bool KnownKind(uint16_t kind) {
  return kind == kSectionImage || kind == kSectionSource || kind == kSectionRoutine;
}

// One entry, checked on its own and against the table it lies in.
bool ParseEntry(const uint8_t* table, uint32_t table_length, uint32_t names_start,
                const uint8_t* at, RexxSectionEntry* entry) {
  entry->kind = LoadLe16(at + kEntryKindOffset);
  entry->flags = LoadLe16(at + kEntryFlagsOffset);
  entry->code_form = LoadLe32(at + kEntryCodeFormOffset);
  entry->stored_length = LoadLe32(at + kEntryStoredLengthOffset);
  entry->expanded_length = LoadLe32(at + kEntryExpandedLengthOffset);
  entry->checksum = LoadLe32(at + kEntryChecksumOffset);
  uint32_t name_offset = LoadLe32(at + kEntryNameOffsetOffset);
  uint32_t name_length = LoadLe32(at + kEntryNameLengthOffset);
  entry->hash = LoadHash(at + kEntryHashOffset);
  entry->origin_hash = LoadHash(at + kEntryOriginHashOffset);

  if (!KnownKind(entry->kind) || (entry->flags & ~kSectionFlagsKnown) != 0) return false;
  if (entry->stored_length == 0) return false;
  // Only a compressed section expands; a copy keeps its length.
  bool compressed = (entry->flags & kFlagCompressed) != 0;
  if (!compressed && entry->expanded_length != entry->stored_length) return false;
  if (name_length > kMaxSectionNameLength || name_offset < names_start ||
      name_offset > table_length || name_length > table_length - name_offset) {
    return false;
  }
  const char* name = reinterpret_cast<const char*>(table + name_offset);
  if (std::memchr(name, '\0', name_length) != nullptr) return false;
  entry->name.assign(name, name_length);
  return true;
}

}  // namespace

bool ParseSectionTableHeader(const uint8_t (&header)[kSectionTableHeaderSize], uint64_t available,
                             uint32_t* table_length, uint32_t* count) {
  if (std::memcmp(header + kTableMarkerOffset, kSectionTableMarker, sizeof kSectionTableMarker) !=
      0) {
    return false;
  }
  *count = LoadLe32(header + kTableCountOffset);
  *table_length = LoadLe32(header + kTableLengthOffset);
  if (*count == 0 || *count > kMaxSections) return false;
  uint64_t entries_end = kSectionTableHeaderSize + uint64_t{*count} * kSectionEntrySize;
  // The names follow the entries, none longer than the limit: a length beyond
  // them is damage, and nothing is read or allocated for it.
  uint64_t names_limit = uint64_t{*count} * kMaxSectionNameLength;
  return *table_length >= entries_end && *table_length - entries_end <= names_limit &&
         *table_length <= available;
}

bool ParseSectionTable(const uint8_t* table, uint32_t table_length, uint32_t count,
                       uint64_t available, std::vector<RexxSectionEntry>* entries,
                       uint64_t* data_length) {
  if (LoadLe64(table + kTableHashOffset) != TableHash(table, table_length)) return false;
  auto names_start = static_cast<uint32_t>(kSectionTableHeaderSize + count * kSectionEntrySize);
  entries->assign(count, RexxSectionEntry{});
  uint64_t data = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* at = table + kSectionTableHeaderSize + i * kSectionEntrySize;
    if (!ParseEntry(table, table_length, names_start, at, &(*entries)[i])) return false;
    data += (*entries)[i].stored_length;
  }
  if (data > available - table_length) return false;
  *data_length = data;
  return true;
}

std::string EncodeSectionTable(const std::vector<RexxSectionEntry>& entries) {
  auto count = static_cast<uint32_t>(entries.size());
  std::size_t names_start = kSectionTableHeaderSize + entries.size() * kSectionEntrySize;
  std::string table(names_start, '\0');
  // Names are appended as the entries are written, so the address is taken
  // afresh each time.
  auto bytes = [&table] { return reinterpret_cast<uint8_t*>(&table[0]); };
  for (uint32_t i = 0; i < count; ++i) {
    const RexxSectionEntry& entry = entries[i];
    auto name_offset = static_cast<uint32_t>(table.size());
    table += entry.name;
    uint8_t* at = bytes() + kSectionTableHeaderSize + i * kSectionEntrySize;
    StoreLe16(at + kEntryKindOffset, entry.kind);
    StoreLe16(at + kEntryFlagsOffset, entry.flags);
    StoreLe32(at + kEntryCodeFormOffset, entry.code_form);
    StoreLe32(at + kEntryStoredLengthOffset, entry.stored_length);
    StoreLe32(at + kEntryExpandedLengthOffset, entry.expanded_length);
    StoreLe32(at + kEntryChecksumOffset, entry.checksum);
    StoreLe32(at + kEntryNameOffsetOffset, name_offset);
    StoreLe32(at + kEntryNameLengthOffset, static_cast<uint32_t>(entry.name.size()));
    StoreHash(at + kEntryHashOffset, entry.hash);
    StoreHash(at + kEntryOriginHashOffset, entry.origin_hash);
  }
  auto table_length = static_cast<uint32_t>(table.size());
  std::memcpy(bytes() + kTableMarkerOffset, kSectionTableMarker, sizeof kSectionTableMarker);
  StoreLe32(bytes() + kTableCountOffset, count);
  StoreLe32(bytes() + kTableLengthOffset, table_length);
  StoreLe64(bytes() + kTableHashOffset, TableHash(bytes(), table_length));
  return table;
}
