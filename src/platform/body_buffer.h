// Heap buffers that hold a whole program body.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

// Below this size page faults cost little and a buffer's pages may share huge
// pages with the rest of the heap, so no hint is given.
constexpr std::size_t kHugePageThreshold = std::size_t{8} << 20;

// std::malloc(size), released with std::free. A large buffer also asks the
// kernel to back it with huge pages: its first touch then costs a few dozen
// page faults instead of one per 4 KiB (16384 for 64 MiB), which otherwise
// costs more than the copy that fills it. Returns nullptr when malloc does.
void* AllocateBodyBuffer(std::size_t size);

// The huge-page hint alone, for a large buffer allocated otherwise, before
// anything is written to it.
void AdviseHugePages(void* buffer, std::size_t size);

// A body's bytes with their owner: a buffer from AllocateBodyBuffer (or
// malloc), released with std::free when the BodyBuffer goes, and the number of
// bytes it holds.
struct BodyBuffer {
  struct Free {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
  };
  std::unique_ptr<uint8_t, Free> bytes;
  uint32_t length = 0;

  uint8_t* data() const { return bytes.get(); }
};
