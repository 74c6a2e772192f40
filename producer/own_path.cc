#include <sys/auxv.h>

#include <climits>
#include <cstdlib>

#include "producer/producer.h"

std::string OwnExecutablePath() {
  char path[PATH_MAX];
  if (realpath("/proc/self/exe", path) != nullptr) return path;
  // Without /proc (a chroot, a sandbox) the kernel's record of the name this
  // process was started by still leads to the file; it may be relative to the
  // working directory at start, which the producer never changes.
  auto started_as = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started_as != nullptr && realpath(started_as, path) != nullptr) return path;
  return "";
}
