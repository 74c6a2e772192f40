// Reads a packed file as the runtime does, from loading to the conversion of
// the program's result, without ever running the program: the interpreter is a
// stand-in that answers with the decoded program's own text as the result.
// Linked with a FatalError that ends only the current read (fatal_exit.h), so
// one process can read many files; the fuzzer and the regression cases use it.
#pragma once

#include <string>

struct ReadOutcome {
  bool fatal = false;   // ended through FatalError
  int code = 0;         // the error code, or else the exit status from the result
  std::string message;  // the error line's message, without prefix and bell
};

// Reads the file `path` names. Whatever the runtime keeps until the process
// ends (open streams, buffers) is released before returning.
ReadOutcome ReadPackedFile(const char* path);
