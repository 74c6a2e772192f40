// The word-at-a-time descrambler and byte sum. They serve processors without
// a vector form of their own and finish what the vector forms leave over;
// tests call them directly so that they are checked on every processor.
#pragma once

#include <cstdint>

// As DescrambleRexxCodeChunk.
uint8_t DescrambleRexxCodeChunkPortable(uint32_t key, uint8_t chain, uint8_t* buffer,
                                        uint32_t length, uint32_t bytes_to_end);

// As RexxCodeByteSum.
uint64_t RexxCodeByteSumPortable(const uint8_t* buffer, uint32_t length);
