// The interpreter exits that let a program call its bundled routines.
//
// Once a function exit is registered the interpreter no longer looks for
// external routines itself: for every call it does not resolve (an internal
// label or a built-in function comes first) it asks the exit. The exit then
// does what the interpreter would, with the bundled routines first:
// - a function registered with the interpreter (RxFuncAdd) is left to it;
// - a bundled routine (its name compared without regard to case) runs in
//   memory through a nested RexxStart, as a function or a subroutine;
// - any other name is looked for on disk (FindRoutineFile) and run from its
//   file the same way;
// - a name found nowhere runs as a host command whose output is the result
//   and whose status sets RC, as the interpreter does.
// A routine that fails hands back no data, so that a function call ends with
// Error 44, as for a failing routine read from disk.
//
// A nested program given no environment name starts in an environment named
// after its program name's extension, which runs no commands. The command
// exit runs the commands a routine sends there through the shell, as SYSTEM
// would; every other command goes to the interpreter as usual.
#pragma once

#include <vector>

#include "execution/bundled_routine.h"
#include "platform/rexx_binding.h"

// Registers both exits for `routines` and returns the exit list to hand to
// RexxStart; it lives as long as the process. A later call replaces the
// routines.
PRXSYSEXIT InstallRoutineExits(const std::vector<BundledRoutine>& routines);
