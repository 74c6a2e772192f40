/*
 * Decodes one stored code a chunk at a time. Each chunk is descrambled in place when there is a
 * key, then added up where it lies, copied by ExpandRexxCode, or fed to zstd in 16 KiB pieces.
 * Every produced byte goes into a byte sum and, for hashed forms, an XXH3 state. CheckExpansion
 * and CheckSums turn the results into verdicts.
 */
#include "container/decode_stored_code.h"

#include "build_config.h"
#include "common/error_codes.h"
#include "container/checksum.h"
#include "container/code_hash.h"
#include "container/descramble.h"
#include "container/expand.h"
#include "container/zstd_expander.h"

namespace {

// zstd is fed this much at a time, so that what one piece expands to is
// still in cache when it is added up and hashed.
constexpr uint32_t kZstdPieceSize = 16u << 10;

// The hash state is started only when `hashed` is set, and it is read only then.
struct Sums {
  bool hashed = false;
  uint64_t byte_sum = 0;
  CodeHashState hash;
};

void AddUp(Sums* sums, const uint8_t* bytes, uint32_t length) {
  sums->byte_sum += RexxCodeByteSum(bytes, length);
  if (sums->hashed) AddToCodeHash(&sums->hash, bytes, length);
}

// One chunk through zstd, a piece at a time.
int ExpandCompressedChunk(ZstdExpander* zstd, const uint8_t* chunk, uint32_t length, Sums* sums) {
  for (uint32_t done = 0; done < length;) {
    // A 40 KiB chunk goes as pieces of 16, 16 and 8 KiB.
    uint32_t piece = length - done < kZstdPieceSize ? length - done : kZstdPieceSize;
    uint32_t from = 0, made = 0;
    int rc = ExpandZstdPiece(zstd, chunk + done, piece, &from, &made);
    // A piece's output is added before its rc is tested; the sums count only when the result is 0.
    AddUp(sums, zstd->destination + from, made);
    if (rc != 0) return rc;
    done += piece;
  }
  return 0;
}

}  // namespace

StoredCodeForm BodyForm(const RexxCodeHeader& header) {
  RexxCodeExtension extension = DecodeRexxCodeExtension(header);
  StoredCodeForm form;
  form.scramble_key = HeaderScrambleKey(header);
  // Only a marked container can be compressed or hashed.
  form.compressed = extension.marked && (extension.flags & kFlagCompressed) != 0;
  form.hashed = extension.marked;
  form.expanded_length = header.ExpandedLength;
  return form;
}

bool NeedsExpansion(const StoredCodeForm& form) {
  // With key 5 and no compression, an unmarked code is copied into a buffer, while a marked one is
  // checked in place.
  return form.compressed || (form.scramble_key != 0 && !form.hashed);
}

int DecodeStoredCode(const StoredCodeForm& form, uint8_t* stored, uint32_t stored_length,
                     uint8_t* expanded, uint32_t* produced_length, DecodedCodeSums* result) {
  Sums sums;
  sums.hashed = form.hashed;
  if (form.hashed) StartCodeHash(&sums.hash);
  ZstdExpander zstd;
  int rc = form.compressed ? StartZstdExpander(&zstd, expanded, *produced_length) : 0;

  uint32_t capacity = *produced_length;
  uint32_t produced = 0;
  uint8_t chain = kInitialChainByte;
  // A nonzero rc, including one from starting zstd, stops decoding before the next chunk.
  for (uint32_t done = 0; rc == 0 && done < stored_length;) {
    uint32_t bytes_to_end = stored_length - done;
    uint32_t chunk = bytes_to_end < kDecodeChunkSize ? bytes_to_end : kDecodeChunkSize;
    uint8_t* at = stored + done;
    if (form.scramble_key != 0) {
      // The chain byte runs from one chunk into the next, so the chunks must go in order.
      // bytes_to_end places each chunk's mask relative to the end of the code.
      chain = DescrambleRexxCodeChunk(form.scramble_key, chain, at, chunk, bytes_to_end);
    }
    if (expanded == nullptr) {
      AddUp(&sums, at, chunk);
      produced += chunk;
    } else if (form.compressed) {
      rc = ExpandCompressedChunk(&zstd, at, chunk, &sums);
      produced = zstd.produced;
    } else {
      // The copy may run a chunk at a time; the capacity left bounds each.
      uint32_t made = capacity - produced;
      rc = ExpandRexxCode(expanded + produced, &made, at, chunk);
      if (rc == 0) AddUp(&sums, expanded + produced, made);
      produced += rc == 0 ? made : 0;
    }
    done += chunk;
  }
  if (form.compressed) {
    int end_rc = FinishZstdExpander(&zstd);
    if (rc == 0) rc = end_rc;
    // Only a compressed code is held to expanded_length.
    if (rc == 0 && produced != form.expanded_length) rc = kExpandLengthDiffers;
  }
  *produced_length = produced;
  // The checksum is built from the total sum and the produced length, so summing piece by piece
  // gives the same value as a single pass.
  result->checksum = RexxCodeChecksumOfSum(sums.byte_sum, produced);
  if (form.hashed) result->hash = FinishCodeHash(&sums.hash);
  return rc;
}

StoredCodeForm SectionForm(const RexxSectionEntry& entry, uint32_t scramble_key) {
  StoredCodeForm form;
  form.scramble_key = scramble_key;
  form.compressed = (entry.flags & kFlagCompressed) != 0;
  form.hashed = true;
  form.expanded_length = entry.expanded_length;
  return form;
}

Verdict CheckExpansion(int rc) {
  if (rc == 0) return {};
  return Refusal(kErrDecompress, "Decompress of rexx code failed (CompressRc=%d)", rc);
}

Verdict CheckSums(const DecodedCodeSums& sums, uint32_t checksum, bool hashed,
                  const RexxCodeHash& hash) {
  // The hash is compared right after the checksum, with the same outcome: a
  // code whose damage keeps the 16-bit sum is still caught.
  if (sums.checksum == RecordedChecksum(checksum) && (!hashed || sums.hash == hash)) return {};
  return Refusal(kErrCorruption, "Runtime Corruption Detected");
}
