#include "producer/is_packed_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "common/error_codes.h"
#include "container/load_rexx_code.h"
#include "container/packed_layout.h"
#include "container/rexx_code.h"
#include "container/standalone_trailer.h"
#include "producer/stub.h"

namespace {

// Whether `path` is a regular file that starts as every file scripack has
// written starts: with a stub's lead, or as the standalone runtime's ELF
// executable. Opening never waits for a FIFO's writer.
bool StartsAsPackedFile(const std::string& path) {
  int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  struct stat info;
  const std::size_t length = std::strlen(kBinfmtMagic);
  char lead[sizeof kBinfmtMagic] = {};
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
            pread(fd, lead, length, 0) == static_cast<ssize_t>(length) &&
            (std::memcmp(lead, kBinfmtMagic, length) == 0 ||
             StartsWithElfMagic(reinterpret_cast<const uint8_t*>(lead), length));
  close(fd);
  return ok;
}

}  // namespace

bool IsPackedFile(const std::string& path) {
  if (!StartsAsPackedFile(path)) return false;
  // The runtime's own reading: the executable headers (behind a standalone
  // file's runtime, where its trailer says) lead to a whole container header. What comes after (a damaged body, a cut section table)
  // does not make the file anything else.
  RexxCodeHeader header{};
  BodyBuffer body;
  ContainerPlace place;
  Verdict verdict = ReadRexxCode(&header, &body, path.c_str(), &place);
  return Passed(verdict) || (header.Magic == kRexxCodeMagic && verdict.code != kErrReadCodeHeader);
}
