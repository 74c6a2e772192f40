/*
 * Writes the bytes to a temporary file made beside the target with mode 0755, then commits it to
 * the path; a failure is reported with errno's text.
 */
#include <cerrno>
#include <cstring>

#include "platform/temporary_file.h"
#include "producer/producer.h"

bool ReplaceFile(const std::string& path, const std::string& bytes, std::string* error) {
  // An empty path or one ending in '/' names no file, so it is refused before any temporary is
  // made.
  if (path.empty() || path.back() == '/') {
    *error = "cannot write '" + path + "': Is a directory";
    return false;
  }
  TemporaryFile file;
  bool ok = CreateTemporaryBeside(path, 0755, &file);
  if (ok && !WriteTemporary(file, bytes.data(), bytes.size())) {
    DiscardTemporary(&file);
    ok = false;
  }
  if (ok) ok = CommitTemporary(&file, path);
  if (!ok) *error = "cannot write '" + path + "': " + std::strerror(errno);
  return ok;
}
