// Descrambling a stored body, the runtime's side of the scramble.
#pragma once

#include <cstdint>

// Descrambles `length` bytes in place; never fails.
void DescrambleRexxCode(uint32_t key, uint8_t* buffer, uint32_t length);

// Descrambles in place the `length` bytes of a body that start `bytes_to_end`
// bytes before its end (bytes_to_end >= length), so that a body can be
// descrambled a chunk at a time from its first byte on. `chain` is the plain
// byte before the chunk (the initial chaining byte for the first chunk);
// returns the chunk's last plain byte, the chain for the next one.
uint8_t DescrambleRexxCodeChunk(uint32_t key, uint8_t chain, uint8_t* buffer, uint32_t length,
                                uint32_t bytes_to_end);
