#include <cstdlib>

#include "build_config.h"
#include "container/rexx_code.h"
#include "launcher/fatal_error.h"
#include "platform/body_buffer.h"

namespace {

// Descrambles the body in place, chunk by chunk, and passes each chunk
// through the expansion step into `expanded` behind what is there already,
// with the remaining capacity as its limit, so that no write can pass the
// capacity. The expansion step is a plain copy, which is why it may be
// applied a chunk at a time; a real decompressor would need the whole body.
// `*produced_length` holds the capacity on entry and the bytes produced on
// return. Returns the sum of the bytes produced.
uint64_t DescrambleAndExpand(uint32_t key, uint8_t* body, uint32_t body_length,
                             uint8_t* expanded, uint32_t* produced_length) {
  uint32_t capacity = *produced_length;
  uint32_t produced = 0;
  uint64_t byte_sum = 0;
  uint8_t chain = kInitialChainByte;
  for (uint32_t done = 0; done < body_length;) {
    uint32_t bytes_to_end = body_length - done;
    uint32_t chunk = bytes_to_end < kDecodeChunkSize ? bytes_to_end : kDecodeChunkSize;
    chain = DescrambleRexxCodeChunk(key, chain, body + done, chunk, bytes_to_end);

    uint32_t chunk_produced = capacity - produced;
    int rc = ExpandRexxCode(expanded + produced, &chunk_produced, body + done, chunk);
    if (rc != 0) FatalError(kErrDecompress, "Decompress of rexx code failed (CompressRc=%d)", rc);
    byte_sum += RexxCodeByteSum(expanded + produced, chunk_produced);
    produced += chunk_produced;
    done += chunk;
  }
  *produced_length = produced;
  return byte_sum;
}

// Replaces the scrambled body by its expansion; returns the expansion's
// checksum.
uint16_t DecodeScrambledBody(const RexxCodeHeader& header, uint32_t scramble_key, uint8_t** body,
                             uint32_t* body_length, const char* full_path) {
  // A capacity past 32 bits would wrap to a buffer too small for the body;
  // it is refused as a failed expansion before anything is allocated.
  if (header.ExpandedLength > UINT32_MAX - kExpansionSlack) {
    FatalError(kErrDecompress, "Decompress of rexx code failed (CompressRc=%d)",
               kExpandCapacityOverflow);
  }
  uint32_t capacity = header.ExpandedLength + kExpansionSlack;
  auto* expanded = static_cast<uint8_t*>(AllocateBodyBuffer(capacity));
  if (expanded == nullptr) {
    FatalAllocateFailed(capacity, full_path);
  }
  uint32_t produced = capacity;
  uint64_t byte_sum = DescrambleAndExpand(scramble_key, *body, *body_length, expanded, &produced);
  std::free(*body);
  *body = expanded;
  *body_length = produced;
  return RexxCodeChecksumOfSum(byte_sum, produced);
}

}  // namespace

uint32_t DecodeRexxCode(const RexxCodeHeader& header, uint8_t** body, uint32_t* body_length,
                        const char* full_path) {
  uint32_t scramble_key = HeaderScrambleKey(header);
  uint16_t checksum =
      scramble_key != 0
          ? DecodeScrambledBody(header, scramble_key, body, body_length, full_path)
          : RexxCodeChecksum(*body, *body_length);
  if (checksum != HeaderChecksum(header)) {
    FatalError(kErrCorruption, "Runtime Corruption Detected");
  }
  return scramble_key;
}
