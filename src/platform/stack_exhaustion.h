// A run whose calls nest deeper than its stack holds (a routine recursing
// without end, say) ends with a message instead of dying by SIGSEGV.
#pragma once

#include <string>

// From now on, a thread that overruns its stack writes `message` (a line of
// its own) to standard error and ends the process with `status`. A fault
// anywhere else goes to the handling there was before (the process dies by
// the signal, unless a handler was set). Prepares the calling thread (see
// PrepareThreadForStackExhaustion).
void EndOnStackExhaustion(const std::string& message, int status);

// Gives the calling thread a stack of its own for the report, which cannot
// run on the stack it overran. Each thread that runs the interpreter needs it.
void PrepareThreadForStackExhaustion();
