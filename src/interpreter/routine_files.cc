/*
 * Keeps one process-wide serving state and answers the hooked fopen, realpath and getenv calls
 * from it. ServeRoutineFiles sets the directory and lookup, and each query then matches a path of
 * the form DIR/NAME.rexx against them and asks the lookup for NAME.
 */
#include "interpreter/routine_files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

constexpr char kSearchPathVariable[] = "REGINA_MACROS";
// The ending the served files carry (see kRexxFileEndings).
const char* const kServedSuffix = kRexxFileEndings[0];

struct Serving {
  std::string directory;  // empty while nothing is served
  ServedTextLookup lookup = nullptr;
};

// As a function-local static, the state is built on first use, even by a hooked call made before
// main.
Serving& State() {
  static Serving serving;
  return serving;
}

// The text of the served file `path` names, if it names one.
bool FindServedText(const char* path, ServedText* text) {
  const Serving& serving = State();
  if (serving.lookup == nullptr || path == nullptr) return false;
  const std::string& directory = serving.directory;
  // For directory "/a/t", "/a/t/f.rexx" passes, while "/a/tx/f.rexx" fails the '/' test though the
  // prefix matches.
  if (std::strncmp(path, directory.c_str(), directory.size()) != 0 ||
      path[directory.size()] != '/') {
    return false;
  }
  std::string file = path + directory.size() + 1;
  const std::size_t suffix_length = std::strlen(kServedSuffix);
  // At least one character must precede the suffix and no '/' may follow the directory, so
  // "/a/t/.rexx" and "/a/t/sub/f.rexx" are refused and "f.rexx" is looked up as "f".
  if (file.size() <= suffix_length || file.find('/') != std::string::npos ||
      file.compare(file.size() - suffix_length, suffix_length, kServedSuffix) != 0) {
    return false;
  }
  file.erase(file.size() - suffix_length);
  return serving.lookup(file, text);
}

}  // namespace

std::string ServedRoutineDirectory(const std::string& program_path) {
  if (program_path.find(':') != std::string::npos) return "/dev/null";
  return program_path;
}

void ServeRoutineFiles(const std::string& directory, ServedTextLookup lookup) {
  State() = Serving{directory, lookup};
}

bool OpenServedRoutine(const char* path, const char* mode, std::FILE** file) {
  ServedText text;
  // Any mode that writes or updates falls through to the C library's fopen.
  if (mode == nullptr || mode[0] != 'r' || std::strchr(mode, '+') != nullptr ||
      !FindServedText(path, &text)) {
    return false;
  }
  static char empty[1];
  // An empty text still gets a real buffer, the one-byte static, since its data may be null.
  char* data = text.length == 0 ? empty : const_cast<char*>(text.data);
  *file = fmemopen(data, text.length, "r");
  return true;
}

bool ServedRoutinePath(const char* path, char* resolved, std::size_t resolved_size,
                       char** result) {
  ServedText text;
  if (!FindServedText(path, &text)) return false;
  // The path, terminator included, is already its own resolved name.
  std::size_t size = std::strlen(path) + 1;
  if (resolved == nullptr) {
    resolved = static_cast<char*>(std::malloc(size));
    if (resolved == nullptr) {
      errno = ENOMEM;
      *result = nullptr;
      return true;
    }
  } else if (size > resolved_size) {
    errno = ENAMETOOLONG;
    *result = nullptr;
    return true;
  }
  std::memcpy(resolved, path, size);
  *result = resolved;
  return true;
}

const char* InterpreterEnvironmentValue(const char* name, const char* value) {
  const Serving& serving = State();
  if (serving.lookup == nullptr || name == nullptr ||
      std::strcmp(name, kSearchPathVariable) != 0) {
    return value;
  }
  // Each thread's interpreter copies the value at once; a thread of its own
  // keeps it from changing under another.
  thread_local std::string search_path;
  // Each call on a thread overwrites this string, so the returned pointer holds only until that
  // thread's next call.
  search_path = serving.directory;
  // An unset or empty value adds no ':'. For "/a/t" and "/lib" this gives "/a/t:/lib", and with
  // the value unset it gives "/a/t".
  if (value != nullptr && value[0] != '\0') {
    search_path += ':';
    search_path += value;
  }
  return search_path.c_str();
}
