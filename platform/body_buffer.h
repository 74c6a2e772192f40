// Heap buffers that hold a whole program body.
#pragma once

#include <cstddef>

// std::malloc(size), released with std::free. A large buffer also asks the
// kernel to back it with huge pages: its first touch then costs a few dozen
// page faults instead of one per 4 KiB (16384 for 64 MiB), which otherwise
// costs more than the copy that fills it. Returns nullptr when malloc does.
void* AllocateBodyBuffer(std::size_t size);

// The huge-page hint alone, for a large buffer allocated otherwise, before
// anything is written to it.
void AdviseHugePages(void* buffer, std::size_t size);
