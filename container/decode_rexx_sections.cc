/*
 * Decodes every section of a marked container in table order, one at a time, through
 * DecodeStoredCode. The section's bytes are replaced only when its form needs an expansion buffer.
 * The result is checked against the entry's checksum and hash, and any failure goes to FatalError.
 */
#include <memory>
#include <new>

#include "container/decode_stored_code.h"
#include "container/rexx_extension.h"
#include "launcher/launcher.h"

namespace {

void DecodeSection(uint32_t scramble_key, RexxSection* section, const char* full_path) {
  const RexxSectionEntry& entry = section->entry;
  // The form depends on the scramble key as well as on the entry.
  StoredCodeForm form = SectionForm(entry, scramble_key);
  // A section's expansion must come to exactly its ExpandedLength (a copy's
  // is its StoredLength), so its buffer needs no spare bytes.
  uint32_t capacity = entry.expanded_length;
  std::unique_ptr<uint8_t[]> expanded;
  if (NeedsExpansion(form)) {
    expanded.reset(new (std::nothrow) uint8_t[capacity]);
    if (expanded == nullptr) {
      FatalError(kErrAllocate, "Allocate(%lu) for rexx code failed (%s)",
                 static_cast<unsigned long>(capacity), full_path);
    }
  }
  // Without an expansion buffer, decoding works on the section's own bytes, so its limit is the
  // stored length, and the section keeps its buffer and length.
  uint32_t produced = expanded ? capacity : section->length;
  DecodedCodeSums sums;
  int rc = DecodeStoredCode(form, section->bytes.get(), section->length, expanded.get(), &produced,
                            &sums);
  if (rc != 0) FatalError(kErrDecompress, "Decompress of rexx code failed (CompressRc=%d)", rc);
  // Only the low 16 bits of the entry's checksum take part in the comparison.
  if (sums.checksum != (entry.checksum & 0xFFFFu) || sums.hash != entry.hash) {
    FatalError(kErrCorruption, "Runtime Corruption Detected");
  }
  if (expanded) {
    section->bytes = std::move(expanded);
    section->length = produced;
  }
}

}  // namespace

void DecodeRexxSections(uint32_t scramble_key, std::vector<RexxSection>* sections,
                        const char* full_path) {
  for (RexxSection& section : *sections) DecodeSection(scramble_key, &section, full_path);
}
