#include <utility>

#include "common/error_codes.h"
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
