/*
 * Parses and builds the section table. Records are copied with memcpy into the packed Stored
 * structs, since they may lie at any byte. ParseSectionTableHeader bounds the count and length
 * before the caller sizes a buffer by them. ParseSectionTable then checks the hash, every entry,
 * and that the sections' stored bytes fit behind the table. EncodeSectionTable writes the same
 * layout and fills in the header last.
 */
#include <cstring>

#include "container/byte_order.h"
#include "container/code_hash.h"
#include "container/rexx_extension.h"

namespace {

RexxCodeHash LoadHash(const StoredHash& stored) { return {stored.low, stored.high}; }

StoredHash StoreHash(const RexxCodeHash& hash) {
  StoredHash stored;
  stored.low = hash.low;
  stored.high = hash.high;
  return stored;
}

// The table's own hash covers everything after its header, so that a damaged
// kind, name or length is caught even where it stays within bounds.
uint64_t TableHash(const uint8_t* table, uint32_t table_length) {
  // Callers pass at least the header's 24 bytes: the header check requires a full entry beyond it,
  // and the encoder starts from 24.
  return HashTableBytes(table + kSectionTableHeaderSize, table_length - kSectionTableHeaderSize);
}

bool KnownKind(uint16_t kind) {
  return kind == kSectionImage || kind == kSectionSource || kind == kSectionRoutine;
}

// One entry, checked on its own and against the table it lies in.
bool ParseEntry(const uint8_t* table, uint32_t table_length, uint32_t names_start,
                const uint8_t* at, RexxSectionEntry* entry) {
  StoredSectionEntry stored;
  std::memcpy(&stored, at, sizeof stored);
  entry->kind = stored.kind;
  entry->flags = stored.flags;
  entry->code_form = stored.code_form;
  entry->stored_length = stored.stored_length;
  entry->expanded_length = stored.expanded_length;
  entry->checksum = stored.checksum;
  uint32_t name_offset = stored.name_offset;
  uint32_t name_length = stored.name_length;
  entry->hash = LoadHash(stored.hash);
  entry->origin_hash = LoadHash(stored.origin_hash);

  if (!KnownKind(entry->kind) || (entry->flags & ~kSectionFlagsKnown) != 0) return false;
  if (entry->stored_length == 0) return false;
  // Only a compressed section expands; a copy keeps its length.
  bool compressed = (entry->flags & kFlagCompressed) != 0;
  if (!compressed && entry->expanded_length != entry->stored_length) return false;
  // The checks are ordered so that table_length - name_offset is computed only once name_offset
  // lies within the table. A name must start past the entries, and an empty name may sit at
  // table_length.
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

bool ParseSectionTableHeader(const uint8_t (&bytes)[kSectionTableHeaderSize], uint64_t available,
                             uint32_t* table_length, uint32_t* count) {
  StoredTableHeader header;
  std::memcpy(&header, bytes, sizeof header);
  if (std::memcmp(header.marker, kSectionTableMarker, sizeof kSectionTableMarker) != 0) {
    return false;
  }
  *count = header.count;
  *table_length = header.length;
  if (*count == 0 || *count > kMaxSections) return false;
  // With count capped at 4096, the entries end by 24 + 4096 * 64 = 262168, and the names add at
  // most 4096 * 255 = 1044480 bytes.
  uint64_t entries_end = kSectionTableHeaderSize + uint64_t{*count} * kSectionEntrySize;
  // The names follow the entries, none longer than the limit: a length beyond
  // them is damage, and nothing is read or allocated for it.
  uint64_t names_limit = uint64_t{*count} * kMaxSectionNameLength;
  // Example: count 2 gives entries_end 152, so table_length must lie between 152 and 152 + 510 =
  // 662, and not beyond available.
  return *table_length >= entries_end && *table_length - entries_end <= names_limit &&
         *table_length <= available;
}

bool ParseSectionTable(const uint8_t* table, uint32_t table_length, uint32_t count,
                       uint64_t available, std::vector<RexxSectionEntry>* entries,
                       uint64_t* data_length) {
  if (LoadLe64(table + kTableHashOffset) != TableHash(table, table_length)) return false;
  // This cannot wrap: count is at most kMaxSections, and table_length is at least names_start.
  auto names_start = static_cast<uint32_t>(kSectionTableHeaderSize + count * kSectionEntrySize);
  entries->assign(count, RexxSectionEntry{});
  uint64_t data = 0;
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* at = table + kSectionTableHeaderSize + i * kSectionEntrySize;
    if (!ParseEntry(table, table_length, names_start, at, &(*entries)[i])) return false;
    data += (*entries)[i].stored_length;
  }
  // The header check required available to be at least table_length, so this does not wrap.
  // Summing at most 4096 lengths in 64 bits cannot overflow.
  if (data > available - table_length) return false;
  *data_length = data;
  return true;
}

std::string EncodeSectionTable(const std::vector<RexxSectionEntry>& entries) {
  auto count = static_cast<uint32_t>(entries.size());
  std::size_t names_start = kSectionTableHeaderSize + entries.size() * kSectionEntrySize;
  // The header and entry slots start as zeros and are filled in place. The header goes in last,
  // once the length and hash are known.
  std::string table(names_start, '\0');
  // Names are appended as the entries are written, so the address is taken
  // afresh each time.
  auto bytes = [&table] { return reinterpret_cast<uint8_t*>(&table[0]); };
  for (uint32_t i = 0; i < count; ++i) {
    const RexxSectionEntry& entry = entries[i];
    // Each name's offset is the table's length so far, so the names follow the entries in entry
    // order.
    auto name_offset = static_cast<uint32_t>(table.size());
    table += entry.name;
    StoredSectionEntry stored{};
    stored.kind = entry.kind;
    stored.flags = entry.flags;
    stored.code_form = entry.code_form;
    stored.stored_length = entry.stored_length;
    stored.expanded_length = entry.expanded_length;
    stored.checksum = entry.checksum;
    stored.name_offset = name_offset;
    stored.name_length = static_cast<uint32_t>(entry.name.size());
    stored.hash = StoreHash(entry.hash);
    stored.origin_hash = StoreHash(entry.origin_hash);
    std::memcpy(bytes() + kSectionTableHeaderSize + i * kSectionEntrySize, &stored, sizeof stored);
  }
  auto table_length = static_cast<uint32_t>(table.size());
  StoredTableHeader header{};
  std::memcpy(header.marker, kSectionTableMarker, sizeof kSectionTableMarker);
  header.count = count;
  header.length = table_length;
  // The hash skips the header, so it can be taken while the header's slot still holds zeros.
  header.hash = TableHash(bytes(), table_length);
  std::memcpy(bytes(), &header, sizeof header);
  return table;
}
