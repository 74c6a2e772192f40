// Bundled routines found by the interpreter's own search for routine files.
//
// Each bundled routine is served as the file `<packed file>/<NAME>.rexx`
// (see interpreter/routine_files.h), the packed file's path being first in the
// interpreter's search path: a call the interpreter does not resolve itself
// (internal labels, built-in functions and registered functions come first)
// reads the routine from memory as it would read a routine file, NAME
// matching the routine's name without regard to case, and runs it in the
// caller's interpreter. Names not bundled go on through the rest of the
// search as ever, and a name found nowhere runs as a command.
#pragma once

#include <string>
#include <vector>

#include "container/bundled_routine.h"

// Serves `routines` under the packed file at `program_path` for the rest of
// the process; a later call replaces them.
void ServeBundledRoutines(const std::string& program_path,
                          const std::vector<BundledRoutine>& routines);

// The routine served as the file `path`, or null.
const BundledRoutine* ServedRoutine(const std::string& path);
