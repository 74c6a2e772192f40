#include <cstdlib>

#include "build_config.h"
#include "container/rexx_code.h"
#include "launcher/launcher.h"
#include "platform/body_buffer.h"

uint32_t DecodeRexxCode(const RexxCodeHeader& header, uint8_t** body, uint32_t* body_length,
                        const char* full_path) {
  uint32_t scramble_key = header.KeyField ^ kKeyConstant;
  if (scramble_key != 0) {
    DescrambleRexxCode(scramble_key, *body, *body_length);

    // A capacity past 32 bits would wrap to a buffer too small for the body;
    // it is refused as a failed expansion before anything is allocated.
    if (header.ExpandedLength > UINT32_MAX - kExpansionSlack) {
      FatalError(kErrDecompress, "Decompress of rexx code failed (CompressRc=%d)",
                 kExpandCapacityOverflow);
    }
    uint32_t capacity = header.ExpandedLength + kExpansionSlack;
    auto* expanded = static_cast<uint8_t*>(AllocateBodyBuffer(capacity));
    if (expanded == nullptr) {
      FatalError(kErrAllocate, "Allocate(%lu) for rexx code failed (%s)",
                 static_cast<unsigned long>(capacity), full_path);
    }
    uint32_t produced = capacity;
    int rc = ExpandRexxCode(expanded, &produced, *body, *body_length);
    if (rc != 0) FatalError(kErrDecompress, "Decompress of rexx code failed (CompressRc=%d)", rc);
    std::free(*body);
    *body = expanded;
    *body_length = produced;
  }

  if (RexxCodeChecksum(*body, *body_length) != (header.Checksum & 0xFFFFu)) {
    FatalError(kErrCorruption, "Runtime Corruption Detected");
  }
  return scramble_key;
}
