/*
 * Turns the program's name into an absolute path with links resolved. StartedProgram prefers a
 * full path that the shell recorded. ResolveProgramPath then makes the name absolute against the
 * working directory, searches PATH when a bare name is not there, and finally applies realpath.
 * OwnExecutablePath serves the standalone runtime instead.
 */
#include "platform/program_path.h"

#include <sys/auxv.h>
#include <sys/stat.h>

#include <climits>
#include <cstdlib>

#include "platform/names.h"

namespace {

bool IsRegularFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// Anything but a directory counts, a FIFO or device included; the recorded path is held to the
// stricter IsRegularFile.
bool IsFile(const std::string& path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string MakeAbsolute(const std::string& path, const std::string& working_directory) {
  if (!path.empty() && path[0] == '/') return path;
  // Keeps a root working directory from doubling the slash: "/" and "x" give "/x".
  if (!working_directory.empty() && working_directory.back() == '/') {
    return working_directory + path;
  }
  return working_directory + "/" + path;
}

bool Resolve(const std::string& path, std::string* resolved) {
  // Given no buffer, realpath allocates one with malloc, hence the free below.
  char* buffer = realpath(path.c_str(), nullptr);
  if (buffer == nullptr) return false;
  *resolved = buffer;
  std::free(buffer);
  return true;
}

// The first PATH entry holding a file named `name`.
bool SearchPath(const std::string& name, const std::string& working_directory,
                const char* search_path, std::string* found) {
  for (std::string directory : SearchPathEntries(search_path)) {
    if (directory.empty()) directory = working_directory;
    // With PATH "/bin::tools", working directory "/home/u" and name "s", the candidates are
    // "/bin/s", "/home/u/s" and "/home/u/tools/s".
    std::string candidate = MakeAbsolute(directory, working_directory) + "/" + name;
    if (IsFile(candidate)) {
      *found = candidate;
      return true;
    }
  }
  return false;
}

}  // namespace

std::vector<std::string> SearchPathEntries(const char* search_path) {
  std::vector<std::string> entries;
  if (search_path == nullptr) return entries;
  std::string text = search_path;
  std::size_t start = 0;
  // Using <= keeps a trailing empty entry: "a:" gives "a" and "", and "" gives one empty entry.
  while (start <= text.size()) {
    std::size_t end = text.find(':', start);
    if (end == std::string::npos) end = text.size();
    entries.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return entries;
}

std::string ResolveProgramPath(const std::string& program,
                               const std::string& working_directory,
                               const char* search_path) {
  std::string candidate = MakeAbsolute(program, working_directory);
  bool bare_name = program.find('/') == std::string::npos;
  // When the search finds nothing, the candidate stays the working-directory path, and realpath
  // then fails on it.
  if (bare_name && !program.empty() && !IsFile(candidate)) {
    SearchPath(program, working_directory, search_path, &candidate);
  }
  std::string resolved;
  if (Resolve(candidate, &resolved)) return resolved;
  return candidate;
}

std::string StartedProgram(const std::string& program, const char* recorded) {
  if (recorded == nullptr || program.empty() || program.find('/') != std::string::npos) {
    return program;
  }
  std::string path = recorded;
  // The recorded path must be absolute and end in exactly the name the shell passed.
  bool names_it = !path.empty() && path[0] == '/' && BaseName(path) == program;
  return names_it && IsRegularFile(path) ? path : program;
}

std::string OwnExecutablePath() {
  char path[PATH_MAX];
  // Given a buffer, realpath needs it to be PATH_MAX bytes long.
  if (realpath("/proc/self/exe", path) != nullptr) return path;
  // AT_EXECFN may be relative to the working directory at start, which
  // nothing has changed yet when this is asked.
  auto started_as = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
  if (started_as != nullptr && realpath(started_as, path) != nullptr) return path;
  return "";
}
