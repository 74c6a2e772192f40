// Scrambling a body, as the producer stores it.
#pragma once

#include <cstdint>

// The inverse of DescrambleRexxCode, as a producer applies it.
void ScrambleRexxCode(uint32_t key, uint8_t* buffer, uint32_t length);
