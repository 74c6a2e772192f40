// The container's 16-bit checksum of a body.
#pragma once

#include <cstdint>

// 0x912 plus, for each byte, the byte and the number of bytes after it, mod 2^16.
uint16_t RexxCodeChecksum(const uint8_t* buffer, uint32_t length);

// The checksum in two parts, for a body added up a chunk at a time: the sum of
// the bytes, and the checksum of `length` bytes whose sum is `byte_sum`.
uint64_t RexxCodeByteSum(const uint8_t* buffer, uint32_t length);
uint16_t RexxCodeChecksumOfSum(uint64_t byte_sum, uint32_t length);
