#include <memory>
#include <new>
#include <utility>

#include "common/error_codes.h"
#include "container/decode_rexx_code.h"
#include "container/decode_stored_code.h"
#include "container/rexx_code.h"
#include "container/rexx_extension.h"
#include "platform/body_buffer.h"

namespace {

// Replaces the stored body by its expansion and hands back the expansion's
// sums; on a refusal the body stays the stored one.
Verdict ExpandBody(const RexxCodeHeader& header, const StoredCodeForm& form, BodyBuffer* body,
                   const char* full_path, DecodedCodeSums* sums) {
  // A capacity past 32 bits would wrap to a buffer too small for the body;
  // it is refused as a failed expansion before anything is allocated.
  if (header.ExpandedLength > UINT32_MAX - kExpansionSlack) {
    return CheckExpansion(kExpandCapacityOverflow);
  }
  uint32_t capacity = header.ExpandedLength + kExpansionSlack;
  BodyBuffer expanded;
  expanded.bytes.reset(static_cast<uint8_t*>(AllocateBodyBuffer(capacity)));
  Verdict verdict = CheckAllocation(expanded.data(), capacity, full_path);
  if (!Passed(verdict)) return verdict;
  uint32_t produced = capacity;
  verdict = CheckExpansion(
      DecodeStoredCode(form, body->data(), body->length, expanded.data(), &produced, sums));
  if (!Passed(verdict)) return verdict;
  expanded.length = produced;
  *body = std::move(expanded);
  return {};
}

}  // namespace

Verdict VerifyRexxCode(const RexxCodeHeader& header, BodyBuffer* body, const char* full_path,
                       uint32_t* scramble_key) {
  StoredCodeForm form = BodyForm(header);
  *scramble_key = form.scramble_key;
  DecodedCodeSums sums;
  if (NeedsExpansion(form)) {
    Verdict verdict = ExpandBody(header, form, body, full_path, &sums);
    if (!Passed(verdict)) return verdict;
  } else {
    uint32_t length = body->length;
    DecodeStoredCode(form, body->data(), body->length, nullptr, &length, &sums);
  }
  return CheckSums(sums, header.Checksum, form.hashed, DecodeRexxCodeExtension(header).hash);
}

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
