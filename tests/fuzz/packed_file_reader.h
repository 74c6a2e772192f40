// Reads a packed file as the runtime does, from loading to the conversion of
// the program's result, without ever running the program: the interpreter is a
// stand-in that answers with the decoded program's own text as the result.
// A refusal ends only the current read, so one process can read many files;
// the fuzzer and the regression cases use it.
#pragma once

#include <string>

struct ReadOutcome {
  bool fatal = false;   // refused, as the runtime would end
  int code = 0;         // the error code, or else the exit status from the result
  std::string message;  // the error line's message, without prefix and bell
};

// Reads the file `path` names; everything read is released before returning.
ReadOutcome ReadPackedFile(const char* path);
