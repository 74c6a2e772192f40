#include <memory>
#include <new>

#include "container/decode_stored_code.h"
#include "container/rexx_extension.h"
#include "platform/body_buffer.h"

Verdict VerifyRexxSection(uint32_t scramble_key, RexxSection* section, const char* full_path) {
  const RexxSectionEntry& entry = section->entry;
  StoredCodeForm form = SectionForm(entry, scramble_key);
  // A section's expansion must come to exactly its ExpandedLength (a copy's
  // is its StoredLength), so its buffer needs no spare bytes.
  uint32_t capacity = entry.expanded_length;
  std::unique_ptr<uint8_t[]> expanded;
  if (NeedsExpansion(form)) {
    expanded.reset(new (std::nothrow) uint8_t[capacity]);
    Verdict verdict = CheckAllocation(expanded.get(), capacity, full_path);
    if (!Passed(verdict)) return verdict;
    // A large image is written once from end to end, as a body is.
    AdviseHugePages(expanded.get(), capacity);
  }
  uint32_t produced = expanded ? capacity : section->length;
  DecodedCodeSums sums;
  int rc = DecodeStoredCode(form, section->bytes.get(), section->length, expanded.get(), &produced,
                            &sums);
  Verdict verdict = CheckExpansion(rc);
  if (!Passed(verdict)) return verdict;
  if (expanded) {
    section->bytes = std::move(expanded);
    section->length = produced;
  }
  return CheckSums(sums, entry.checksum, true, entry.hash);
}

Verdict VerifyRexxSections(uint32_t scramble_key, std::vector<RexxSection>* sections,
                           const char* full_path) {
  for (RexxSection& section : *sections) {
    Verdict verdict = VerifyRexxSection(scramble_key, &section, full_path);
    if (!Passed(verdict)) return verdict;
  }
  return {};
}
