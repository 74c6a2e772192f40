// The interpreter's built-in functions, which no bundled routine may be named
// after.
#pragma once

#include <string>

// Whether a call to `name` (any case) finds one of the interpreter's built-in
// functions, which come before every external routine.
bool IsBuiltinFunction(const std::string& name);
