// Decoding one stored code, the main body or a section, without ending the
// process: the runtime turns what it finds into its numbered errors, `inspect`
// into its report.
#pragma once

#include <cstdint>

#include "common/verdict.h"
#include "container/rexx_extension.h"

// How a code is stored.
struct StoredCodeForm {
  uint32_t scramble_key = 0;     // 0: stored plain
  bool compressed = false;       // a zstd frame (marked containers only)
  bool hashed = false;           // marked containers carry a hash to compare
  uint32_t expanded_length = 0;  // what a compressed code must expand to
};

// What decoding produced: the checksum and (when hashed) the hash of the
// decoded bytes, to be compared with what the container says.
struct DecodedCodeSums {
  uint16_t checksum = 0;
  RexxCodeHash hash;
};

// How the main body of the container `header` heads is stored.
StoredCodeForm BodyForm(const RexxCodeHeader& header);

// How a section is stored; it shares the body's scramble key.
StoredCodeForm SectionForm(const RexxSectionEntry& entry, uint32_t scramble_key);

// Whether the code goes through the expansion step into a buffer of its own:
// a compressed one, and a scrambled one in an unmarked container, whose
// expansion step copies it as it always has. Any other is descrambled and
// checked where it lies: copying an uncompressed code would cost as much as
// all the rest of decoding and need a second buffer of its size.
bool NeedsExpansion(const StoredCodeForm& form);

// Descrambles `stored` in place a chunk at a time and passes each chunk
// through the expansion step (a copy, or zstd) into `expanded`, whose
// capacity `*produced_length` holds on entry; on return it holds the bytes
// produced. Without expansion `expanded` is null and the bytes are added up
// and hashed where they are. Returns 0 or the expansion step's CompressRc;
// the sums are only meaningful for 0.
int DecodeStoredCode(const StoredCodeForm& form, uint8_t* stored, uint32_t stored_length,
                     uint8_t* expanded, uint32_t* produced_length, DecodedCodeSums* sums);

// The checks on what decoding found, shared by the body and the sections.
// The expansion step's result (1016 for any CompressRc but 0):
Verdict CheckExpansion(int rc);
// The 16-bit checksum, then, when `hashed`, the hash (1015 for either):
Verdict CheckSums(const DecodedCodeSums& sums, uint32_t checksum, bool hashed,
                  const RexxCodeHash& hash);
