// Where a block the size of a large tokenised image lands once the heap has
// been prepared for it: at the heap's top, under the huge-page hint, instead
// of in a fresh mapping of its own. Each case runs in a child, since the
// preparation holds for the rest of a process.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "interpreter/interpreter_heap.h"
#include "tests/support/child_process.h"

namespace {

constexpr std::size_t kMiB = std::size_t{1} << 20;

struct Mapping {
  std::string name;     // "[heap]", a file, or "" for an anonymous mapping
  std::string vm_flags; // as /proc/self/smaps shows them, e.g. "rd wr mr mw me ac hg"
};

// The mapping of this process that holds `address`.
Mapping MappingHolding(const void* address) {
  auto wanted = reinterpret_cast<std::uintptr_t>(address);
  std::ifstream smaps("/proc/self/smaps");
  std::string line;
  bool inside = false;
  Mapping mapping;
  while (std::getline(smaps, line)) {
    std::istringstream fields(line);
    std::string first;
    fields >> first;
    std::size_t dash = first.find('-');
    if (dash != std::string::npos && first.back() != ':') {
      std::uintptr_t begin = std::stoull(first.substr(0, dash), nullptr, 16);
      std::uintptr_t end = std::stoull(first.substr(dash + 1), nullptr, 16);
      inside = begin <= wanted && wanted < end;
      std::string perms, offset, device, inode;
      mapping.name.clear();
      fields >> perms >> offset >> device >> inode >> mapping.name;
    } else if (inside && first == "VmFlags:") {
      std::getline(fields >> std::ws, mapping.vm_flags);
      return mapping;
    }
  }
  return Mapping{"(not found)", ""};
}

bool HasFlag(const Mapping& mapping, const std::string& flag) {
  return (" " + mapping.vm_flags + " ").find(" " + flag + " ") != std::string::npos;
}

bool SanitizerOwnsTheHeap() {
#if defined(__SANITIZE_ADDRESS__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

bool HugePagesNever() {
  std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
  std::string text((std::istreambuf_iterator<char>(setting)), std::istreambuf_iterator<char>());
  return text.empty() || text.find("[never]") != std::string::npos;
}

TEST(InterpreterHeapTest, ALargeImageCopyLandsAtTheHintedHeapTop) {
  if (SanitizerOwnsTheHeap()) GTEST_SKIP() << "the sanitizer's allocator takes no advice";
  if (HugePagesNever()) GTEST_SKIP() << "transparent huge pages are off on this machine";
  ProcessResult run = RunInChild([] {
    constexpr std::size_t kImage = 16 * kMiB;
    PrepareHeapForImage(kImage);
    // The interpreter's copy is a little smaller than the image, and a few
    // small blocks come before it.
    void* small = std::malloc(4096);
    void* copy = std::malloc(kImage - kMiB);
    Mapping mapping = MappingHolding(static_cast<char*>(copy) + kImage / 2);
    EXPECT_EQ(mapping.name, "[heap]");
    EXPECT_TRUE(HasFlag(mapping, "hg")) << mapping.vm_flags;
    std::free(copy);
    std::free(small);
  });
  EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
}

// A program whose image is small, or that has none, keeps the allocator as it
// is: a large block is a mapping of its own, which is handed back when freed.
TEST(InterpreterHeapTest, ASmallImageLeavesTheAllocatorAlone) {
  if (SanitizerOwnsTheHeap()) GTEST_SKIP() << "the sanitizer's allocator takes no advice";
  for (std::size_t image : {std::size_t{0}, 4 * kMiB}) {
    SCOPED_TRACE(image);
    ProcessResult run = RunInChild([image] {
      PrepareHeapForImage(image);
      void* block = std::malloc(15 * kMiB);
      Mapping mapping = MappingHolding(block);
      EXPECT_EQ(mapping.name, "");
      EXPECT_FALSE(HasFlag(mapping, "hg")) << mapping.vm_flags;
      std::free(block);
    });
    EXPECT_EQ(run.exit_code, 0) << run.out << run.err;
  }
}

}  // namespace
