/*
 * Writes a whole buffer to a descriptor by looping over write, resuming after EINTR and after
 * partial writes, and turning a zero-byte write into EIO.
 */
#include "platform/write_all.h"

#include <unistd.h>

#include <cerrno>

bool WriteAllBytes(int fd, const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  std::size_t done = 0;
  while (done < size) {
    ssize_t wrote = write(fd, next + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote == 0) errno = EIO;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}
