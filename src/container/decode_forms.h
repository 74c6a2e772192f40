// The forms in which the descrambler and the byte sum can run. The decoder
// picks the fastest the processor offers; tests run each one on its own, so
// that every form is checked on any processor that can run it.
#pragma once

#include <cstdint>

#include "container/checksum.h"
#include "container/descramble.h"

// kWords runs anywhere; kSse2 on every x86-64; kAvx2 where the processor has
// AVX2. The vector forms leave their last bytes to kWords.
enum class DescrambleForm { kWords, kSse2, kAvx2 };

bool DescrambleFormAvailable(DescrambleForm form);

// As DescrambleRexxCodeChunk, in `form`, which must be available.
uint8_t DescrambleRexxCodeChunkIn(DescrambleForm form, uint32_t key, uint8_t chain,
                                  uint8_t* buffer, uint32_t length, uint32_t bytes_to_end);

// As RexxCodeByteSum, a word at a time: the form for processors without a
// vector one.
uint64_t RexxCodeByteSumPortable(const uint8_t* buffer, uint32_t length);
