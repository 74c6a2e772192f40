// `scripack relink`: a standalone runtime put in front of a packed file's
// image.
#pragma once

#include <string>

#include "common/verdict.h"
#include "container/load_rexx_code.h"

struct RelinkOptions {
  std::string packed;
  std::string output;   // empty: `packed` itself, replaced
  std::string runtime;  // empty: found as for pack --standalone
};

// Checks `full_path` as the runtime does before running it (container,
// body and sections), and tells where its image lies.
Verdict CheckPackedFile(const char* full_path, ContainerPlace* place);

// `scripack relink`: returns the exit status.
int RelinkPackedFile(const RelinkOptions& options);
