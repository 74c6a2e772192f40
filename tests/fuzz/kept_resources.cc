/*
 * Wraps malloc, free, fopen, fdopen and fclose through the linker's wrap names. Each wrapper calls
 * the real function, and while recording is on it lists a returned block or stream in a fixed
 * table or unlists a released one. The KeptResources destructor turns recording off, then closes
 * each listed stream and frees each listed block through the real functions.
 */
#include "tests/fuzz/kept_resources.h"

#include <cstdio>
#include <cstdlib>

extern "C" {
void* __real_malloc(std::size_t size);
void __real_free(void* block);
std::FILE* __real_fopen(const char* path, const char* mode);
std::FILE* __real_fdopen(int fd, const char* mode);
int __real_fclose(std::FILE* stream);
}

namespace {

// Fixed tables: recording must not allocate. One read opens one stream and
// allocates at most two blocks.
constexpr int kSlots = 16;

struct Table {
  void* items[kSlots] = {};

  // Aborts when all 16 slots are taken.
  void Add(void* item) {
    for (void*& slot : items) {
      if (slot == nullptr) {
        slot = item;
        return;
      }
    }
    std::fputs("kept_resources: table full\n", stderr);
    std::abort();
  }
  // Clears every slot equal to the item; an item that is not listed changes nothing.
  void Remove(void* item) {
    for (void*& slot : items) {
      if (slot == item) slot = nullptr;
    }
  }
};

bool g_recording = false;
Table g_blocks;
Table g_streams;

}  // namespace

extern "C" {

void* __wrap_malloc(std::size_t size) {
  void* block = __real_malloc(size);
  if (g_recording && block != nullptr) g_blocks.Add(block);
  return block;
}

void __wrap_free(void* block) {
  if (g_recording && block != nullptr) g_blocks.Remove(block);
  __real_free(block);
}

std::FILE* __wrap_fopen(const char* path, const char* mode) {
  std::FILE* stream = __real_fopen(path, mode);
  if (g_recording && stream != nullptr) g_streams.Add(stream);
  return stream;
}

std::FILE* __wrap_fdopen(int fd, const char* mode) {
  std::FILE* stream = __real_fdopen(fd, mode);
  if (g_recording && stream != nullptr) g_streams.Add(stream);
  return stream;
}

int __wrap_fclose(std::FILE* stream) {
  if (g_recording) g_streams.Remove(stream);
  return __real_fclose(stream);
}

}  // extern "C"

KeptResources::KeptResources() { g_recording = true; }

KeptResources::~KeptResources() {
  // Turned off first, so that any releases made here leave the tables alone while they are walked.
  g_recording = false;
  for (void*& stream : g_streams.items) {
    if (stream != nullptr) __real_fclose(static_cast<std::FILE*>(stream));
    stream = nullptr;
  }
  for (void*& block : g_blocks.items) {
    __real_free(block);
    block = nullptr;
  }
}
