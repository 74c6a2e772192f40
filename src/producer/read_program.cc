#include "producer/read_program.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_io.h"

namespace {

std::string CannotRead(const std::string& path, const char* why) {
  return "cannot read '" + path + "': " + why;
}

// The interpreter stops reading a program at a zero byte, so a packed program
// would run only the text before it; such a file is refused, naming the line
// and column (both from 1, the column in bytes) of the first one.
bool FindZeroByte(const std::string& text, std::size_t* line, std::size_t* column) {
  std::size_t at = text.find('\0');
  if (at == std::string::npos) return false;
  std::size_t line_start = text.rfind('\n', at);
  line_start = line_start == std::string::npos ? 0 : line_start + 1;
  *line = 1 + static_cast<std::size_t>(std::count(text.begin(), text.begin() + at, '\n'));
  *column = at - line_start + 1;
  return true;
}

}  // namespace

bool ReadRegularFile(const std::string& path, uint64_t max_size, const char* purpose,
                     std::string* bytes, std::string* error) {
  // Without waiting: a FIFO's open would block until a writer came; it is
  // refused below as not a regular file.
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    *error = CannotRead(path, std::strerror(errno));
    return false;
  }
  struct stat info;
  bool ok = fstat(fd, &info) == 0;
  if (!ok) {
    *error = CannotRead(path, std::strerror(errno));
  } else if (!S_ISREG(info.st_mode)) {
    *error = CannotRead(path, S_ISDIR(info.st_mode) ? "Is a directory" : "not a regular file");
    ok = false;
  } else if (static_cast<uint64_t>(info.st_size) > max_size) {
    // Refused before reading, so a huge file costs nothing.
    *error = "'" + path + "' is too large " + purpose + ": " + std::to_string(info.st_size) +
             " bytes, at most " + std::to_string(max_size);
    ok = false;
  }
  if (ok && !ReadAll(fd, bytes)) {
    *error = CannotRead(path, std::strerror(errno));
    ok = false;
  }
  close(fd);
  return ok;
}

bool ReadProgram(const std::string& path, std::string* text, std::string* error) {
  bool ok = ReadRegularFile(path, kMaxCodeLength, "to pack", text, error);
  if (ok && text->empty()) {
    *error = "'" + path + "' is empty: there is no program to pack";
    ok = false;
  }
  std::size_t line = 0, column = 0;
  if (ok && FindZeroByte(*text, &line, &column)) {
    *error = "'" + path + "' has a zero byte at line " + std::to_string(line) + ", column " +
             std::to_string(column) + ": a REXX program is text";
    ok = false;
  }
  if (ok && text->size() > kMaxCodeLength) {
    *error = "'" + path + "' is too large to pack: more than " + std::to_string(kMaxCodeLength) +
             " bytes";
    ok = false;
  }
  return ok;
}
