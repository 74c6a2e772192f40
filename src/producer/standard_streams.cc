/*
 * Gives any closed descriptor among 0 to 2 a harmless placeholder, and closes standard output so
 * that lost writes are reported.
 */
#include "producer/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

void HoldClosedStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor: `fd` itself, the ones below it being open.
    int held = open("/", O_RDONLY | O_DIRECTORY);
    if (held >= 0 && held != fd) {
      dup2(held, fd);
      close(held);
    }
  }
}

bool CloseStandardOutput(std::string* error) {
  bool failed = std::fflush(stdout) != 0 || std::ferror(stdout) != 0;
  // errno is saved straight after the flush, so a later fclose failure does not hide the first
  // cause.
  int why = errno;
  if (std::fclose(stdout) != 0 && !failed) {
    failed = true;
    why = errno;
  }
  if (failed) *error = std::string("cannot write standard output: ") + std::strerror(why);
  return !failed;
}
