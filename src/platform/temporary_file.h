// A new file written beside the file it is to replace and renamed over it only
// once every byte is written, so that a failed or interrupted write never
// destroys the old file, writes through a link to it, or leaves a cut file in
// its place.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

struct TemporaryFile {
  std::string path;  // hidden, beside the target: ".NAME.XXXXXX"
  int fd = -1;
};

// Creates a new, empty file beside `target`, exclusively, with `mode` less the
// umask. Until it is committed or discarded, any signal that ends the process
// removes it first (see ending_signals.h; ignored signals stay ignored), and
// SIGXFSZ is ignored, so that a write past a file-size limit fails (EFBIG)
// instead of killing the process. Returns false with errno set.
bool CreateTemporaryBeside(const std::string& target, mode_t mode, TemporaryFile* file);

// Writes all of `bytes`; false with errno set.
bool WriteTemporary(const TemporaryFile& file, const void* bytes, std::size_t size);

// Flushes it to disk, closes it and renames it over `target`. On failure it is
// removed and errno is set.
bool CommitTemporary(TemporaryFile* file, const std::string& target);

// Closes and removes it; errno is left as it was.
void DiscardTemporary(TemporaryFile* file);
