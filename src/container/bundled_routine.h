// Routines packed into the same file as the main program, and how a call
// finds one.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "container/rexx_extension.h"

// A bundled routine, decoded and verified: the name it is called by, the form
// of its code (as CodeForm) and its code, lent for the life of the process.
struct BundledRoutine {
  std::string name;
  uint32_t code_form = 0;
  const uint8_t* body = nullptr;
  uint32_t length = 0;
};

// The name a routine file is called by: its base name without the extension
// (`lib/checkargs.rexx` -> `checkargs`).
std::string RoutineName(const std::string& path);

// Whether two routine names are the same, ignoring ASCII case (an unquoted
// call spells the name in upper case).
bool SameRoutineName(const std::string& a, const std::string& b);

// The routine among `routines` that `name` calls, or null.
const BundledRoutine* FindBundledRoutine(const std::vector<BundledRoutine>& routines,
                                         const std::string& name);

// The routines among a file's decoded sections, lent from them.
std::vector<BundledRoutine> BundledRoutines(const std::vector<RexxSection>& sections);
