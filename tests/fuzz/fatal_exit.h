// In the fuzzer and the regression cases FatalError throws a FatalExit instead
// of ending the process, so that only the current input ends.
#pragma once

#include <string>

struct FatalExit {
  int code;
  std::string message;
};
