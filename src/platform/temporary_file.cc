#include "platform/temporary_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/ending_signals.h"
#include "platform/file_io.h"
#include "platform/names.h"

namespace {

struct sigaction g_saved_xfsz;

// Until the file is committed or discarded, a signal that ends the process
// removes it first, and a write past a file-size limit fails instead of
// ending the process.
void GuardRemoval(const char* path) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGXFSZ, &ignore, &g_saved_xfsz);
  HoldSignalCleanup();
  SetCleanupFile(path);
}

void ReleaseGuard() {
  SetCleanupFile(nullptr);
  ReleaseSignalCleanup();
  sigaction(SIGXFSZ, &g_saved_xfsz, nullptr);
}

mode_t CurrentUmask() {
  mode_t mask = umask(0);
  umask(mask);
  return mask;
}

}  // namespace

bool CreateTemporaryBeside(const std::string& target, mode_t mode, TemporaryFile* file) {
  std::size_t base_at = BaseNameOffset(target);
  // Hidden and beside the target, so that the rename stays on one file system.
  file->path = target.substr(0, base_at) + "." + target.substr(base_at) + ".XXXXXX";
  // Guarded before it exists, so that no signal can come between its making
  // and its guard.
  GuardRemoval(file->path.c_str());
  file->fd = mkostemp(file->path.data(), O_CLOEXEC);
  if (file->fd < 0) {
    int saved_errno = errno;
    ReleaseGuard();
    errno = saved_errno;
    return false;
  }
  if (fchmod(file->fd, mode & ~CurrentUmask()) != 0) {
    DiscardTemporary(file);
    return false;
  }
  return true;
}

bool WriteTemporary(const TemporaryFile& file, const void* bytes, std::size_t size) {
  return WriteAllBytes(file.fd, bytes, size);
}

bool CommitTemporary(TemporaryFile* file, const std::string& target) {
  bool ok = fsync(file->fd) == 0;
  int saved_errno = errno;
  if (close(file->fd) != 0 && ok) {
    ok = false;
    saved_errno = errno;
  }
  file->fd = -1;
  if (ok && std::rename(file->path.c_str(), target.c_str()) != 0) {
    ok = false;
    saved_errno = errno;
  }
  if (ok) {
    ReleaseGuard();
    return true;
  }
  DiscardTemporary(file);
  errno = saved_errno;
  return false;
}

void DiscardTemporary(TemporaryFile* file) {
  int saved_errno = errno;
  if (file->fd >= 0) close(file->fd);
  file->fd = -1;
  unlink(file->path.c_str());
  ReleaseGuard();
  errno = saved_errno;
}
