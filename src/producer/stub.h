// The shell stub, a packed file's first line, which starts the runtime.
#pragma once

#include <string>

#include "container/packed_layout.h"

// The runtime a stub names when none is given (the stub's parts are in
// container/packed_layout.h).
constexpr char kDefaultRuntime[] = "scripack-run";

// The stub line for `runtime` (empty: kDefaultRuntime), or false when an
// absolute runtime path cannot be recorded in it.
bool BuildStub(const std::string& runtime, std::string* stub, std::string* error);
