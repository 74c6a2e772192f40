// Starting a program in a child process and waiting for it to end.
#pragma once

#include <string>
#include <vector>

struct ChildSetup {
  std::string program;                   // the file executed
  std::vector<std::string> arguments;    // its argument vector, the name included
  std::vector<std::string> environment;  // its whole environment
  int input = 0;                         // becomes its standard input
  int output = 1;                        // becomes its standard output
  bool quiet = false;                    // its standard error goes to /dev/null
  std::string working_directory;         // empty: this process's own
};

// Runs `setup.program` and waits for it; a signal that ends this process ends
// the child first (ending_signals.h). True with the wait status in `status`;
// false with errno set when the child cannot be started or waited for. A
// child that cannot be set up or cannot execute the program exits with 127.
bool RunChildProcess(const ChildSetup& setup, int* status);
