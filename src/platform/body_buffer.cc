#include "platform/body_buffer.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace {
constexpr std::size_t kHugePageSize = std::size_t{2} << 20;
}  // namespace

void AdviseHugePages(void* buffer, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (buffer != nullptr && size >= kHugePageThreshold) {
    // Only the whole huge pages inside the buffer; the hint is advisory and
    // its failure changes nothing.
    auto begin = reinterpret_cast<std::uintptr_t>(buffer);
    std::uintptr_t first = (begin + kHugePageSize - 1) & ~(kHugePageSize - 1);
    std::uintptr_t last = (begin + size) & ~(kHugePageSize - 1);
    if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)buffer;
  (void)size;
#endif
}

void* AllocateBodyBuffer(std::size_t size) {
  void* buffer = std::malloc(size);
  AdviseHugePages(buffer, size);
  return buffer;
}
