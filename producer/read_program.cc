/*
 * Reads a whole program file into text. Anything but a non-empty regular file of at most
 * kMaxCodeLength bytes is refused, with a message naming the path.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "producer/producer.h"

namespace {

std::string CannotRead(const std::string& path, const char* why) {
  return "cannot read '" + path + "': " + why;
}

}  // namespace

bool ReadProgram(const std::string& path, std::string* text, std::string* error) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    *error = CannotRead(path, std::strerror(errno));
    return false;
  }
  // fstat runs on the open descriptor, and only regular files pass, so ReadAll never reads a pipe
  // or a device.
  struct stat info;
  bool ok = fstat(fd, &info) == 0;
  if (!ok) {
    *error = CannotRead(path, std::strerror(errno));
  } else if (!S_ISREG(info.st_mode)) {
    *error = CannotRead(path, S_ISDIR(info.st_mode) ? "Is a directory" : "not a regular file");
    ok = false;
  } else if (static_cast<uint64_t>(info.st_size) > kMaxCodeLength) {
    // Refused before reading, so a huge file costs nothing.
    *error = "'" + path + "' is too large to pack: " + std::to_string(info.st_size) +
             " bytes, at most " + std::to_string(kMaxCodeLength);
    ok = false;
  }
  if (ok && !ReadAll(fd, text)) {
    *error = CannotRead(path, std::strerror(errno));
    ok = false;
  }
  // Closed before the text checks, which no longer need the descriptor.
  close(fd);
  if (ok && text->empty()) {
    *error = "'" + path + "' is empty: there is no program to pack";
    ok = false;
  }
  // Checked again after reading, because the file can grow between fstat and the read.
  if (ok && text->size() > kMaxCodeLength) {
    *error = "'" + path + "' is too large to pack: more than " + std::to_string(kMaxCodeLength) +
             " bytes";
    ok = false;
  }
  return ok;
}
