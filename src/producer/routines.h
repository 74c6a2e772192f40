// The external routines bundled with a program.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "producer/pack.h"

// A routine to bundle: the name calls use, and its code in the main
// program's form.
struct RoutineCode {
  std::string file;
  std::string name;
  uint32_t code_form = 0;
  std::string code;
};

// Refuses, with a one-line `error`, two routine files of the same name or one
// named like the main program (names compared as calls find them: without
// case, directory and extension).
bool CheckRoutineNames(const std::string& program, const std::vector<std::string>& routines,
                       std::string* error);

// Reads each routine (names already checked) and stores it in the main program's form: its source,
// checked to parse (the interpreter cannot report a routine in memory that does
// not), or its tokenised image. Reports its own errors.
bool PrepareRoutines(const PackOptions& options, std::vector<RoutineCode>* routines);
