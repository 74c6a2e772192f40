// `scripack binfmt --check`: whether the kernel starts packed files.
#pragma once

#include <string>

// `scripack binfmt --check`: reports whether a packed file given to execve
// starts scripack-run through entry `name`, and if not why and how to fix it;
// 0 only when it does.
int CheckBinfmt(const std::string& name);
