/*
 * Reads a marked container's section table and sections from the file position just behind the
 * body. ReadTable reads the 24-byte header and lets ParseSectionTableHeader check it against the
 * bytes left before image_end. Only then does it size a buffer for the whole table and parse it.
 * ReadSections then reads each section's stored bytes in table order, the order they lie in the
 * file. SectionTableFollows runs the same table read and keeps nothing.
 */
#include "container/section_reader.h"

#include <new>

#include "common/error_codes.h"
#include "platform/file_io.h"

namespace {

Verdict DamagedTable(const char* full_path) {
  return Refusal(kErrSectionTable, "Damaged section table in rexx code (%s)", full_path);
}

// This is zero when the body reaches image_end or beyond, and then ReadTable fails at its first
// check.
uint64_t BytesBehind(uint64_t body_end, uint64_t image_end) {
  return image_end > body_end ? image_end - body_end : 0;
}

// Reads the table from the position `file` stands at and checks it, with
// `available` bytes behind the body: false when none is there or it is damaged.
bool ReadTable(std::FILE* file, uint64_t available, std::vector<RexxSectionEntry>* entries,
               uint64_t* data_length) {
  uint8_t header[kSectionTableHeaderSize];
  uint32_t table_length = 0, count = 0;
  if (available < sizeof header || !ReadExactly(file, header, sizeof header) ||
      !ParseSectionTableHeader(header, available, &table_length, &count)) {
    return false;
  }
  // The header already read stays at the front, so offsets in the table count from its first byte.
  // Since table_length exceeds the header's size, the size of the rest read cannot wrap.
  std::vector<uint8_t> table(header, header + sizeof header);
  table.resize(table_length);
  return ReadExactly(file, table.data() + sizeof header, table_length - sizeof header) &&
         ParseSectionTable(table.data(), table_length, count, available, entries, data_length);
}

}  // namespace

Verdict ReadSections(std::FILE* file, uint64_t body_end, uint64_t image_end,
                     std::vector<RexxSection>* sections, const char* full_path) {
  std::vector<RexxSectionEntry> entries;
  uint64_t data_length = 0;
  if (!ReadTable(file, BytesBehind(body_end, image_end), &entries, &data_length)) {
    return DamagedTable(full_path);
  }

  sections->resize(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    RexxSection& section = (*sections)[i];
    section.entry = std::move(entries[i]);
    section.length = section.entry.stored_length;
    section.bytes.reset(new (std::nothrow) uint8_t[section.length]);
    Verdict verdict = CheckAllocation(section.bytes.get(), section.length, full_path);
    if (!Passed(verdict)) return verdict;
    // The sizes fit the file, so a short read means it changed under us.
    if (!ReadExactly(file, section.bytes.get(), section.length)) return DamagedTable(full_path);
  }
  return {};
}

bool SectionTableFollows(std::FILE* file, uint64_t body_end, uint64_t image_end) {
  std::vector<RexxSectionEntry> entries;
  uint64_t data_length = 0;
  return ReadTable(file, BytesBehind(body_end, image_end), &entries, &data_length);
}
