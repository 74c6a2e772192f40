// Where the packed file goes, and writing it there.
#pragma once

#include <functional>
#include <string>

// PROGRAM without a .rexx, .rex, .rx or .cmd ending (any case), or unchanged.
std::string DefaultOutputName(const std::string& program);

// Where the packed file goes.
struct OutputTarget {
  std::string path;         // as given
  std::string file;         // `path`, or the file its symbolic links lead to
  bool write_into = false;  // a character device or a FIFO: written into as it is
};

// Decides where `path` is written, following symbolic links where open(2)
// would (the kernel's protected-symlinks rule included). Refuses, with a
// one-line `error`, a directory, a socket, a block device and a link it may
// not follow.
bool ResolveOutput(const std::string& path, OutputTarget* target, std::string* error);

// Called once every byte is ready, before anything is replaced or written
// into a device; false (with `error` set) abandons the write.
using ConfirmOutput = std::function<bool(std::string* error)>;

// Writes `bytes` to `target`: into a character device or a FIFO as it is (its
// mode and owner untouched), otherwise as a new file beside `target.file`,
// mode 0755 less the umask, renamed over it (a symbolic link that led there
// stays). On failure, and on any signal that ends the process, nothing is
// left behind and an existing file is untouched. A file-size limit makes the
// write fail instead of killing the process.
bool WriteOutput(const OutputTarget& target, const std::string& bytes,
                 const ConfirmOutput& confirm, std::string* error);
