#include "interpreter/interpreter_heap.h"

#include <climits>
#include <cstdlib>

#include "platform/body_buffer.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {
// Room for the blocks the interpreter takes before the copy, and for lining the
// copy up with the huge pages.
constexpr std::size_t kRoomMargin = std::size_t{4} << 20;
}  // namespace

void PrepareHeapForImage(std::size_t image_length) {
#if defined(__GLIBC__) && defined(M_MMAP_MAX) && defined(M_TRIM_THRESHOLD)
  if (image_length < kHugePageThreshold || image_length > INT_MAX / 4) return;
  std::size_t room = image_length + kRoomMargin;
  // Large blocks come from the heap, and the heap keeps the room once it is
  // released here instead of handing it back at once. The C library moves
  // this way by itself once it has freed a large block (it raises the size
  // from which it maps a block of its own); this does so before the first.
  // Memory the program frees at the heap's top stays with the process until
  // it ends.
  if (mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * room)) == 0) return;
  if (mallopt(M_MMAP_MAX, 0) == 0) return;
  void* block = std::malloc(room);
  AdviseHugePages(block, room);
  std::free(block);
#else
  (void)image_length;
#endif
}
