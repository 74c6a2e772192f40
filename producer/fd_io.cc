/*
 * Moves whole buffers through a file descriptor, retrying any read or write that a signal
 * interrupted. On failure each function returns false, with errno holding the cause.
 */
#include <unistd.h>

#include <cerrno>

#include "producer/producer.h"

bool WriteAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t wrote = write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    // A write of zero bytes sets no errno, so EIO gives the caller a cause to report.
    if (wrote == 0) errno = EIO;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

bool ReadAll(int fd, std::string* bytes) {
  bytes->clear();
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes->append(buffer, static_cast<std::size_t>(got));
  }
}
