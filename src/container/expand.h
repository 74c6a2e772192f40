// The expansion step of an uncompressed body.
#pragma once

#include <cstdint>

// Copies the source into `destination`, whose capacity `*produced_length`
// holds on entry; on return it holds the bytes produced. Returns 0, or
// kExpandOutputTooLarge when the source does not fit (nothing is written).
int ExpandRexxCode(uint8_t* destination, uint32_t* produced_length, const uint8_t* source,
                   uint32_t source_length);
