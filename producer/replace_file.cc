#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "producer/producer.h"

namespace {

mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) {
  std::size_t slash = path.rfind('/');
  std::size_t base_at = slash == std::string::npos ? 0 : slash + 1;
  std::string base = path.substr(base_at);
  if (base.empty()) {
    *error = "cannot write '" + path + "': Is a directory";
    return false;
  }
  // Hidden and beside the target, so that the rename stays on one file system.
  std::string temporary = path.substr(0, base_at) + "." + base + ".XXXXXX";
  int fd = mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) {
    *error = "cannot write '" + path + "': " + std::strerror(errno);
    return false;
  }
  bool ok = WriteAll(fd, bytes) && fchmod(fd, 0755 & ~CurrentUmask()) == 0 && fsync(fd) == 0;
  int saved_errno = errno;
  if (close(fd) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  if (ok && std::rename(temporary.c_str(), path.c_str()) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (!ok) {
    unlink(temporary.c_str());
    *error = "cannot write '" + path + "': " + std::strerror(saved_errno);
  }
  return ok;
}
