// Asking for memory ahead of a long forward pass.
#pragma once

#include <cstddef>
#include <cstdint>

// The passes over a body move in steps of this many bytes, one prefetch each.
constexpr std::size_t kPrefetchStep = 256;
constexpr std::size_t kCacheLineSize = 64;
// How far ahead the bytes are requested: enough to cover the memory latency at
// full speed, little enough to stay in the first-level cache until used.
constexpr std::size_t kPrefetchDistance = 4096;

// The hardware's own prefetcher stops at every 4 KiB page, so a pass over a
// large buffer keeps waiting on memory unless it asks ahead itself. Requests
// the step kPrefetchDistance ahead of `offset` if it lies inside the buffer.
// A hint only: it changes no result. Inlined always: GCC otherwise takes a
// function holding nothing but prefetches for one without effect and drops
// its calls.
#if defined(__GNUC__)
__attribute__((always_inline))
#endif
inline void PrefetchStepAhead(const uint8_t* buffer, std::size_t offset, std::size_t length) {
#if defined(__GNUC__)
  if (offset + kPrefetchDistance + kPrefetchStep <= length) {
    for (std::size_t line = 0; line < kPrefetchStep; line += kCacheLineSize) {
      __builtin_prefetch(buffer + offset + kPrefetchDistance + line);
    }
  }
#else
  (void)buffer, (void)offset, (void)length;
#endif
}
