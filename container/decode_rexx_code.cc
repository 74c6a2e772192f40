#include <cstdlib>

#include "build_config.h"
#include "container/rexx_code.h"
#include "launcher/fatal_error.h"
#include "platform/body_buffer.h"

namespace {

Verdict CheckExpansion(int rc) {
  if (rc == 0) return {};
  return Refusal(kErrDecompress, "Decompress of rexx code failed (CompressRc=%d)", rc);
}

Verdict CheckChecksum(uint16_t checksum, const RexxCodeHeader& header) {
  if (checksum == HeaderChecksum(header)) return {};
  return Refusal(kErrCorruption, "Runtime Corruption Detected");
}

// Descrambles the body in place, chunk by chunk, and passes each chunk
// through the expansion step into `expanded` behind what is there already,
// with the remaining capacity as its limit, so that no write can pass the
// capacity. The expansion step is a plain copy, which is why it may be
// applied a chunk at a time; a real decompressor would need the whole body.
// `*produced_length` holds the capacity on entry and the bytes produced on
// return; `*byte_sum` receives the sum of the bytes produced.
Verdict DescrambleAndExpand(uint32_t key, uint8_t* body, uint32_t body_length,
                            uint8_t* expanded, uint32_t* produced_length, uint64_t* byte_sum) {
  uint32_t capacity = *produced_length;
  uint32_t produced = 0;
  uint8_t chain = kInitialChainByte;
  *byte_sum = 0;
  for (uint32_t done = 0; done < body_length;) {
    uint32_t bytes_to_end = body_length - done;
    uint32_t chunk = bytes_to_end < kDecodeChunkSize ? bytes_to_end : kDecodeChunkSize;
    chain = DescrambleRexxCodeChunk(key, chain, body + done, chunk, bytes_to_end);

    uint32_t chunk_produced = capacity - produced;
    Verdict verdict =
        CheckExpansion(ExpandRexxCode(expanded + produced, &chunk_produced, body + done, chunk));
    if (!Passed(verdict)) return verdict;
    *byte_sum += RexxCodeByteSum(expanded + produced, chunk_produced);
    produced += chunk_produced;
    done += chunk;
  }
  *produced_length = produced;
  return {};
}

// Replaces the scrambled body by its expansion and hands back the expansion's
// checksum; on a refusal the body stays the caller's first buffer.
Verdict DecodeScrambledBody(const RexxCodeHeader& header, uint32_t scramble_key, uint8_t** body,
                            uint32_t* body_length, const char* full_path, uint16_t* checksum) {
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
  uint64_t byte_sum = 0;
  verdict = DescrambleAndExpand(scramble_key, *body, *body_length, expanded, &produced, &byte_sum);
  if (!Passed(verdict)) {
    std::free(expanded);
    return verdict;
  }
  std::free(*body);
  *body = expanded;
  *body_length = produced;
  *checksum = RexxCodeChecksumOfSum(byte_sum, produced);
  return {};
}

}  // namespace

Verdict VerifyRexxCode(const RexxCodeHeader& header, uint8_t** body, uint32_t* body_length,
                       const char* full_path, uint32_t* scramble_key) {
  *scramble_key = HeaderScrambleKey(header);
  if (*scramble_key == 0) return CheckChecksum(RexxCodeChecksum(*body, *body_length), header);
  uint16_t checksum = 0;
  Verdict verdict =
      DecodeScrambledBody(header, *scramble_key, body, body_length, full_path, &checksum);
  if (!Passed(verdict)) return verdict;
  return CheckChecksum(checksum, header);
}

uint32_t DecodeRexxCode(const RexxCodeHeader& header, uint8_t** body, uint32_t* body_length,
                        const char* full_path) {
  uint32_t scramble_key = 0;
  EndOnRefusal(VerifyRexxCode(header, body, body_length, full_path, &scramble_key));
  return scramble_key;
}
