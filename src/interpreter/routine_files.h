// Routine files served from memory to the interpreter's own search.
//
// The interpreter looks for an external routine NAME in each directory of
// REGINA_MACROS, trying `DIR/NAME`, then `DIR/NAME.rexx` and the other
// suffixes, with fopen, and names a file it found by its realpath. Serving
// puts a directory that cannot exist (the packed file's own path) first in
// that search path, as the interpreter reads it through getenv, and answers
// fopen and realpath of `DIR/NAME.rexx` from memory for every NAME the lookup
// knows; any other path, and the environment children see, are left to the C
// library. The calls are bound to these functions in one file per way of
// linking (routine_file_hooks_*.cc).
#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

// The endings of REXX program files, in the order the interpreter tries them
// after a routine's bare name. The served files carry the first, so that the
// bare name is never taken for one; the order matters there alone, as no
// ending ends with another and any order takes the same one off a name.
constexpr const char* kRexxFileEndings[] = {".rexx", ".rex", ".cmd", ".rx"};

// The text served for a routine file, lent for the life of the process.
struct ServedText {
  const char* data = nullptr;
  std::size_t length = 0;
};

// Finds the text of the routine file `name` (as the call spells it, without
// directory and suffix); false when there is none.
using ServedTextLookup = bool (*)(const std::string& name, ServedText* text);

// The directory routine files are served under for the packed file at
// `program_path`: the path itself, which is a file and so never a directory,
// or "/dev/null" when the path holds a ':', which the search path could not
// carry.
std::string ServedRoutineDirectory(const std::string& program_path);

// Serves the files `lookup` knows under `directory` from now on; a later call
// replaces both, and a null `lookup` serves nothing.
void ServeRoutineFiles(const std::string& directory, ServedTextLookup lookup);

// Whether `path`, opened in `mode`, is a served file. When it is, `*file` is
// a stream reading its text (null with errno set when none could be made).
// Only reading is served.
bool OpenServedRoutine(const char* path, const char* mode, std::FILE** file);

// Whether `path` is a served file. When it is, `*result` is its resolved name
// (the path itself) written into `resolved`, which holds `resolved_size` bytes
// (or into fresh storage from malloc when `resolved` is null), or null with
// errno set when it does not fit.
bool ServedRoutinePath(const char* path, char* resolved, std::size_t resolved_size,
                       char** result);

// What getenv(`name`) gives the interpreter when the environment holds
// `value` (null when unset): REGINA_MACROS with the served directory first
// and the user's own value kept after it, while files are served; `value` for
// anything else.
const char* InterpreterEnvironmentValue(const char* name, const char* value);
