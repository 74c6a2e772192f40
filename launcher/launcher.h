// The launcher: the entry's run sequence, the program information it starts
// from, and fatal error reporting with the table of codes.
#pragma once

#include <cstdint>

// The interface version the entry is built for and the one the run sequence
// implements; they must agree.
constexpr int32_t kExeVersion = 2;
constexpr int32_t kDllVersion = 2;

// Every exit code the launcher produces of its own. They share the exit-status
// space with the program's integer results.
enum ErrorCode : int {
  kErrInvalidRexxRc = 1000,
  kErrProgramInfo = 1001,
  kErrVersionMismatch = 1002,
  kErrAllocate = 1003,
  kErrSeek = 1004,
  kErrOpen = 1005,
  kErrReadOldHeader = 1006,
  kErrReadNewHeader = 1007,
  kErrFindOldHeader = 1008,
  kErrFindNewHeader = 1009,
  kErrNoRexxCode = 1010,
  kErrReadRexxCode = 1011,
  kErrRexxStart = 1012,
  kErrReadCodeHeader = 1013,
  kErrFindCodeHeader = 1014,
  kErrCorruption = 1015,
  kErrDecompress = 1016,
  kErrNoResult = 1017,
  kErrExtractRequest = 1018,
  kErrImageCannotRun = 1019,
};

// Writes "SCRIPACK(code): ", the formatted message and a bell and newline to
// standard error, then ends the process with `code`. Outside text (paths,
// results) is always an argument, never part of the format.
[[noreturn]] void FatalError(int code, const char* format, ...)
    __attribute__((format(printf, 2, 3)));

// Runs the embedded program from start to end and returns its exit code; every
// failure ends the process inside the step that meets it.
int32_t RunRexxExe(int32_t exe_version);

// Finds the running program's full path and argument string in the platform's
// process information. Both point into storage that lives as long as the
// process. Ends the process with 1001 when the platform refuses.
void QueryProgramInfo(const char** full_path, const char** argument_string);
