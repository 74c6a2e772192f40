/*
 * Finds the file a call of an external routine runs, and the environment a nested program starts
 * in. FindRoutineFile tries a name with a '/' as a path. Any other name is tried in each
 * REGINA_MACROS directory and then in each PATH directory, each through FindWithSuffixes, whose
 * first existing candidate wins. DefaultEnvironmentName reads the extension of a program name's
 * last component.
 */
#include "execution/routine_file.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/program_path.h"

namespace {

const char* const kSuffixes[] = {".rexx", ".rex", ".cmd", ".rx"};

bool Exists(const std::string& path) {
  struct stat status;
  return stat(path.c_str(), &status) == 0;
}

// `stem` tried with each suffix, and first bare when `bare` is set.
std::string FindWithSuffixes(const std::string& stem, bool bare) {
  if (bare && Exists(stem)) return stem;
  for (const char* suffix : kSuffixes) {
    std::string candidate = stem + suffix;
    if (Exists(candidate)) return candidate;
  }
  return "";
}

// The directories of a colon-separated list; empty entries name none.
std::vector<std::string> SearchDirectories(const char* list) {
  std::vector<std::string> directories = SearchPathEntries(list);
  // SearchPathEntries keeps empty entries, and joined with "/" an empty one would make "/report"
  // and search the root directory.
  directories.erase(std::remove(directories.begin(), directories.end(), ""), directories.end());
  return directories;
}

}  // namespace

std::string FindRoutineFile(const std::string& name) {
  if (name.empty()) return "";
  if (name.find('/') != std::string::npos) return FindWithSuffixes(name, true);
  for (const std::string& directory : SearchDirectories(std::getenv("REGINA_MACROS"))) {
    std::string found = FindWithSuffixes(directory + "/" + name, true);
    if (!found.empty()) return found;
  }
  // A bare name on PATH is a command, never a routine.
  for (const std::string& directory : SearchDirectories(std::getenv("PATH"))) {
    std::string found = FindWithSuffixes(directory + "/" + name, false);
    if (!found.empty()) return found;
  }
  return "";
}

std::string DefaultEnvironmentName(const std::string& program_name) {
  std::size_t slash = program_name.rfind('/');
  std::size_t start = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = program_name.rfind('.');
  // A dot before the last slash belongs to a directory: "lib.d/tool" has its dot at 3 and its
  // start at 6, so it gets "".
  if (dot == std::string::npos || dot < start) return "";
  return program_name.substr(dot + 1);
}
