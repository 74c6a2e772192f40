// The launcher: the entry's run sequence and the program information it starts
// from. The error codes live in common/error_codes.h, FatalError in
// launcher/fatal_error.h.
#pragma once

#include <cstdint>

#include "common/version.h"  // kExeVersion, kDllVersion

// Runs the embedded program from start to end and returns its exit code; every
// refusal ends the process here, with the refusal's line and code.
int32_t RunRexxExe(int32_t exe_version);

// Finds the running program's full path and argument string in the platform's
// process information. Both point into storage that lives as long as the
// process. Ends the process with 1001 when the platform refuses.
void QueryProgramInfo(const char** full_path, const char** argument_string);
