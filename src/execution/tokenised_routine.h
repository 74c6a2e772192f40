// Routines packed as their tokenised image (`--tokenize`).
//
// The interpreter reads a routine file only as source text, so the file
// served for such a routine is a short source, TokenisedRoutineStub(), that
// hands its call (the call type, its own name and the arguments, omitted ones
// marked) to a registered function. That function runs the image through a
// start of its own on the thread one nesting depth deeper (see
// interpreter/nested_threads.h), under the served file's name, and hands back
// its result; a routine that fails or returns nothing hands back none. Such a
// routine has an interpreter of its own: it shares no streams, queue or
// registered functions with its caller.
#pragma once

#include <string>

// The source served in place of a routine stored as its image.
const std::string& TokenisedRoutineStub();

// Registers the function the stub calls with the interpreter of the calling
// thread.
void RegisterTokenisedRoutineRunner();
