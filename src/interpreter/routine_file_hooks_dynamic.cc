// Binds the calls the interpreter's search makes to the served routine files
// (routine_files.h) where the interpreter is a shared library: a definition
// in the executable comes before the C library's for every library it loads.
// The shared interpreter calls fopen, realpath and getenv by these names;
// whatever is not served goes on to the C library's own.
#include <dlfcn.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

#include "interpreter/routine_files.h"

namespace {

template <typename Function>
Function* Next(Function*& cached, const char* name) {
  if (cached == nullptr) cached = reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
  return cached;
}

using Fopen = std::FILE*(const char*, const char*);
using Realpath = char*(const char*, char*);
using Getenv = char*(const char*);

Fopen* g_fopen = nullptr;
Realpath* g_realpath = nullptr;
Getenv* g_getenv = nullptr;

}  // namespace

extern "C" {

std::FILE* fopen(const char* path, const char* mode) {
  std::FILE* file = nullptr;
  if (OpenServedRoutine(path, mode, &file)) return file;
  return Next(g_fopen, "fopen")(path, mode);
}

char* realpath(const char* path, char* resolved) noexcept {
  char* result = nullptr;
  // A caller's buffer holds PATH_MAX bytes.
  if (ServedRoutinePath(path, resolved, PATH_MAX, &result)) return result;
  return Next(g_realpath, "realpath")(path, resolved);
}

char* getenv(const char* name) noexcept {
  const char* value = Next(g_getenv, "getenv")(name);
  return const_cast<char*>(InterpreterEnvironmentValue(name, value));
}

}  // extern "C"
