// libFuzzer entry: each input is a whole packed file, read as the runtime reads
// it (packed_file_reader.h). The file is an in-memory file reached by path.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/fuzz/packed_file_reader.h"

namespace {

int MemoryFile() {
  int fd = memfd_create("packed-file", 0);
  if (fd < 0) {
    std::perror("memfd_create");
    std::abort();
  }
  return fd;
}

void Replace(int fd, const uint8_t* data, std::size_t size) {
  if (ftruncate(fd, 0) != 0) std::abort();
  for (std::size_t done = 0; done < size;) {
    ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
    if (n <= 0) std::abort();
    done += static_cast<std::size_t>(n);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  static const int fd = MemoryFile();
  static const std::string path = "/proc/self/fd/" + std::to_string(fd);
  Replace(fd, data, size);
  ReadPackedFile(path.c_str());
  return 0;
}
