#include <cstdlib>

#include "build_config.h"
#include "container/decode_stored_code.h"
#include "container/rexx_code.h"
#include "container/rexx_extension.h"
#include "launcher/launcher.h"
#include "platform/body_buffer.h"

namespace {

[[noreturn]] void ReportExpansionFailure(int rc) {
  FatalError(kErrDecompress, "Decompress of rexx code failed (CompressRc=%d)", rc);
}

// Replaces the stored body by its expansion.
DecodedCodeSums ExpandBody(const RexxCodeHeader& header, const StoredCodeForm& form,
                           uint8_t** body, uint32_t* body_length, const char* full_path) {
  // A capacity past 32 bits would wrap to a buffer too small for the body;
  // it is refused as a failed expansion before anything is allocated.
  if (header.ExpandedLength > UINT32_MAX - kExpansionSlack) {
    ReportExpansionFailure(kExpandCapacityOverflow);
  }
  uint32_t capacity = header.ExpandedLength + kExpansionSlack;
  auto* expanded = static_cast<uint8_t*>(AllocateBodyBuffer(capacity));
  if (expanded == nullptr) {
    FatalError(kErrAllocate, "Allocate(%lu) for rexx code failed (%s)",
               static_cast<unsigned long>(capacity), full_path);
  }
  uint32_t produced = capacity;
  DecodedCodeSums sums;
  int rc = DecodeStoredCode(form, *body, *body_length, expanded, &produced, &sums);
  if (rc != 0) ReportExpansionFailure(rc);
  std::free(*body);
  *body = expanded;
  *body_length = produced;
  return sums;
}

}  // namespace

uint32_t DecodeRexxCode(const RexxCodeHeader& header, uint8_t** body, uint32_t* body_length,
                        const char* full_path) {
  StoredCodeForm form = BodyForm(header);
  DecodedCodeSums sums;
  if (NeedsExpansion(form)) {
    sums = ExpandBody(header, form, body, body_length, full_path);
  } else {
    uint32_t length = *body_length;
    DecodeStoredCode(form, *body, *body_length, nullptr, &length, &sums);
  }
  // The hash is compared right after the checksum, with the same outcome: a
  // body whose damage keeps the 16-bit sum is still caught.
  if (sums.checksum != (header.Checksum & 0xFFFFu) ||
      (form.hashed && sums.hash != DecodeRexxCodeExtension(header).hash)) {
    FatalError(kErrCorruption, "Runtime Corruption Detected");
  }
  return form.scramble_key;
}
