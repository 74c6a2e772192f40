/*
 * Loops over write and read until every byte has moved, retrying calls cut short by EINTR.
 */
#include "platform/file_io.h"

#include <unistd.h>

#include <cerrno>

bool WriteAllBytes(int fd, const void* bytes, std::size_t size) {
  const char* next = static_cast<const char*>(bytes);
  std::size_t done = 0;
  while (done < size) {
    ssize_t wrote = write(fd, next + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A zero-byte write sets no errno, so EIO gives the caller a reason.
    if (wrote == 0) errno = EIO;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool WriteAll(int fd, const std::string& bytes) {
  return WriteAllBytes(fd, bytes.data(), bytes.size());
}

bool ReadAll(int fd, std::string* bytes) {
  bytes->clear();
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    // A zero-byte read is the end of the file.
    if (got == 0) return true;
    bytes->append(buffer, static_cast<std::size_t>(got));
  }
}

bool ReadExactly(std::FILE* file, uint8_t* into, std::size_t length) {
  // A short count covers both the end of the file and a read error; the two are not told apart.
  return std::fread(into, 1, length, file) == length;
}
