/*
 * Wraps whole-descriptor writes over WriteAllBytes, and gathers reads into one string until end of
 * file.
 */
#include "producer/fd_io.h"

#include <unistd.h>

#include <cerrno>

#include "platform/write_all.h"

bool WriteAll(int fd, const std::string& bytes) {
  return WriteAllBytes(fd, bytes.data(), bytes.size());
}

bool ReadAll(int fd, std::string* bytes) {
  bytes->clear();
  char buffer[65536];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    // An interrupted read is retried; any other error stops with errno set.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    bytes->append(buffer, static_cast<std::size_t>(got));
  }
}
