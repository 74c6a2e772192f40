#include "producer/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <string_view>

#include "interpreter/routine_files.h"
#include "platform/file_io.h"
#include "platform/names.h"
#include "platform/temporary_file.h"

std::string DefaultOutputName(const std::string& program) {
  std::size_t base = BaseNameOffset(program);
  for (std::string_view ending : kRexxFileEndings) {
    std::size_t length = ending.size();
    // A name that is only the ending keeps it, so that something is left.
    if (program.size() > base + length &&
        SameIgnoringAsciiCase(std::string_view(program).substr(program.size() - length), ending)) {
      return program.substr(0, program.size() - length);
    }
  }
  return program;
}

namespace {

// Links followed before giving up, as the kernel does (ELOOP).
constexpr int kMostLinks = 40;

// The kernel's protected-symlinks rule: a link in a sticky, world-writable
// directory is followed only by its owner or when the directory's owner owns
// it too, so that nobody can lead another user's write elsewhere through
// /tmp.
bool MayFollow(const std::string& link, const struct stat& link_info) {
  std::string directory = DirectoryOf(link);
  struct stat info;
  if (stat(directory.empty() ? "." : directory.c_str(), &info) != 0) return true;
  bool shared = (info.st_mode & S_ISVTX) != 0 && (info.st_mode & S_IWOTH) != 0;
  return !shared || link_info.st_uid == geteuid() || link_info.st_uid == info.st_uid;
}

// How messages name the target: as given, and where links led.
std::string Named(const std::string& path, const std::string& file) {
  return file == path ? "'" + path + "'" : "'" + path + "' -> '" + file + "'";
}

bool Refuse(const std::string& path, const std::string& file, const std::string& why,
            std::string* error) {
  *error = "cannot write " + Named(path, file) + ": " + why;
  return false;
}

bool ReplaceFile(const OutputTarget& target, const std::string& bytes,
                 const ConfirmOutput& confirm, std::string* error) {
  TemporaryFile file;
  bool ok = CreateTemporaryBeside(target.file, 0755, &file);
  if (ok && !WriteTemporary(file, bytes.data(), bytes.size())) {
    DiscardTemporary(&file);
    ok = false;
  }
  if (!ok) return Refuse(target.path, target.file, std::strerror(errno), error);
  if (!confirm(error)) {
    DiscardTemporary(&file);
    return false;
  }
  if (!CommitTemporary(&file, target.file)) {
    return Refuse(target.path, target.file, std::strerror(errno), error);
  }
  return true;
}

// A character device or a FIFO keeps its mode and owner: the bytes go into it.
bool WriteInto(const OutputTarget& target, const std::string& bytes,
               const ConfirmOutput& confirm, std::string* error) {
  int fd = open(target.file.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Refuse(target.path, target.file, std::strerror(errno), error);
  struct stat info;
  if (fstat(fd, &info) == 0 && !S_ISCHR(info.st_mode) && !S_ISFIFO(info.st_mode)) {
    // Replaced by a file of another kind since it was looked at; opening it
    // without truncating changed nothing.
    close(fd);
    return ReplaceFile(target, bytes, confirm, error);
  }
  bool ok = confirm(error);
  if (ok && !WriteAll(fd, bytes)) {
    ok = Refuse(target.path, target.file, std::strerror(errno), error);
  }
  if (close(fd) != 0 && ok) ok = Refuse(target.path, target.file, std::strerror(errno), error);
  return ok;
}

// Judges a file that is not a symbolic link (or, through `stat`, what links
// lead to): true when it can be written, false with the refusal in `error`.
bool JudgeKind(const struct stat& info, OutputTarget* target, std::string* error) {
  const char* refusal = S_ISDIR(info.st_mode)    ? std::strerror(EISDIR)
                        : S_ISSOCK(info.st_mode) ? "it is a socket"
                        : S_ISBLK(info.st_mode)  ? "it is a block device"
                                                 : nullptr;
  if (refusal != nullptr) return Refuse(target->path, target->file, refusal, error);
  target->write_into = S_ISCHR(info.st_mode) || S_ISFIFO(info.st_mode);
  return true;
}

}  // namespace

bool ResolveOutput(const std::string& path, OutputTarget* target, std::string* error) {
  target->path = path;
  target->file = path;
  target->write_into = false;
  if (path.empty() || path.back() == '/') return Refuse(path, path, std::strerror(EISDIR), error);
  for (int links = 0;; ++links) {
    const std::string& file = target->file;
    struct stat info;
    if (lstat(file.c_str(), &info) != 0) {
      // A new file; a missing directory is reported when it is made.
      if (errno == ENOENT) return true;
      return Refuse(path, file, std::strerror(errno), error);
    }
    if (!S_ISLNK(info.st_mode)) return JudgeKind(info, target, error);
    if (links == kMostLinks) return Refuse(path, file, std::strerror(ELOOP), error);
    if (!MayFollow(file, info)) {
      return Refuse(path, file,
                    "the symbolic link is in a sticky, world-writable directory and belongs "
                    "neither to you nor to the directory's owner",
                    error);
    }
    // Where the links end in anything but a regular file, it is opened through
    // them as they are, /proc's links to pipes (/dev/stdout) included; only a
    // regular file or a new one needs its own directory, to be replaced there.
    struct stat end;
    if (stat(file.c_str(), &end) == 0 && !S_ISREG(end.st_mode)) {
      return JudgeKind(end, target, error);
    }
    char to[PATH_MAX];
    ssize_t length = readlink(file.c_str(), to, sizeof to - 1);
    if (length <= 0) return Refuse(path, file, std::strerror(errno), error);
    std::string next(to, static_cast<std::size_t>(length));
    target->file = next[0] == '/' ? next : DirectoryOf(file) + next;
  }
}

bool WriteOutput(const OutputTarget& target, const std::string& bytes,
                 const ConfirmOutput& confirm, std::string* error) {
  if (target.write_into) return WriteInto(target, bytes, confirm, error);
  return ReplaceFile(target, bytes, confirm, error);
}
