// The interpreter's stand-in: it runs nothing and answers with the program text
// as the result, in the caller's 256-byte buffer when it fits (filling it with
// no terminator at exactly 256), else in storage of its own, as the interpreter
// does with a long result. So the result conversion sees every decoded body.
#include <cstring>

#include "interpreter/rexx_binding.h"

APIRET InvokeRexxStart(LONG, PRXSTRING, PCSZ, PRXSTRING instore, PCSZ, LONG, PRXSYSEXIT, PSHORT,
                       PRXSTRING result) {
  const RXSTRING& program = instore[0].strptr != nullptr ? instore[0] : instore[1];
  if (program.strlength <= result->strlength) {
    std::memcpy(result->strptr, program.strptr, program.strlength);
  } else {
    result->strptr = program.strptr;
  }
  result->strlength = program.strlength;
  return 0;
}
