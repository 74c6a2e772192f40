// Binds the calls the interpreter's search makes to the served routine files
// (routine_files.h) where the interpreter is linked in statically: the
// linker's --wrap sends its fopen, realpath (which the fortified archive calls
// as __realpath_chk) and getenv here, and __real_* to the C library's own.
#include <climits>
#include <cstddef>
#include <cstdio>

#include "interpreter/routine_files.h"

extern "C" {

std::FILE* __real_fopen(const char* path, const char* mode);
char* __real_realpath(const char* path, char* resolved);
char* __real___realpath_chk(const char* path, char* resolved, std::size_t resolved_size);
char* __real_getenv(const char* name);

std::FILE* __wrap_fopen(const char* path, const char* mode) {
  std::FILE* file = nullptr;
  if (OpenServedRoutine(path, mode, &file)) return file;
  return __real_fopen(path, mode);
}

char* __wrap_realpath(const char* path, char* resolved) {
  char* result = nullptr;
  // A caller's buffer holds PATH_MAX bytes.
  if (ServedRoutinePath(path, resolved, PATH_MAX, &result)) return result;
  return __real_realpath(path, resolved);
}

char* __wrap___realpath_chk(const char* path, char* resolved, std::size_t resolved_size) {
  char* result = nullptr;
  if (ServedRoutinePath(path, resolved, resolved_size, &result)) return result;
  return __real___realpath_chk(path, resolved, resolved_size);
}

char* __wrap_getenv(const char* name) {
  return const_cast<char*>(InterpreterEnvironmentValue(name, __real_getenv(name)));
}

}  // extern "C"
