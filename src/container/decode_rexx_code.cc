#include <cstdlib>

#include "container/decode_stored_code.h"
#include "container/rexx_code.h"
#include "container/rexx_extension.h"
#include "launcher/fatal_error.h"
#include "platform/body_buffer.h"

namespace {

// Replaces the stored body by its expansion and hands back the expansion's
// sums; on a refusal the body stays the caller's first buffer.
Verdict ExpandBody(const RexxCodeHeader& header, const StoredCodeForm& form, uint8_t** body,
                   uint32_t* body_length, const char* full_path, DecodedCodeSums* sums) {
  // A capacity past 32 bits would wrap to a buffer too small for the body;
  // it is refused as a failed expansion before anything is allocated.
  if (header.ExpandedLength > UINT32_MAX - kExpansionSlack) {
    return CheckExpansion(kExpandCapacityOverflow);
  }
  uint32_t capacity = header.ExpandedLength + kExpansionSlack;
  auto* expanded = static_cast<uint8_t*>(AllocateBodyBuffer(capacity));
  Verdict verdict = CheckAllocation(expanded, capacity, full_path);
  if (!Passed(verdict)) return verdict;
  uint32_t produced = capacity;
  verdict = CheckExpansion(DecodeStoredCode(form, *body, *body_length, expanded, &produced, sums));
  if (!Passed(verdict)) {
    std::free(expanded);
    return verdict;
  }
  std::free(*body);
  *body = expanded;
  *body_length = produced;
  return {};
}

}  // namespace

Verdict VerifyRexxCode(const RexxCodeHeader& header, uint8_t** body, uint32_t* body_length,
                       const char* full_path, uint32_t* scramble_key) {
  StoredCodeForm form = BodyForm(header);
  *scramble_key = form.scramble_key;
  DecodedCodeSums sums;
  if (NeedsExpansion(form)) {
    Verdict verdict = ExpandBody(header, form, body, body_length, full_path, &sums);
    if (!Passed(verdict)) return verdict;
  } else {
    uint32_t length = *body_length;
    DecodeStoredCode(form, *body, *body_length, nullptr, &length, &sums);
  }
  return CheckSums(sums, header.Checksum, form.hashed, DecodeRexxCodeExtension(header).hash);
}

uint32_t DecodeRexxCode(const RexxCodeHeader& header, uint8_t** body, uint32_t* body_length,
                        const char* full_path) {
  uint32_t scramble_key = 0;
  EndOnRefusal(VerifyRexxCode(header, body, body_length, full_path, &scramble_key));
  return scramble_key;
}
