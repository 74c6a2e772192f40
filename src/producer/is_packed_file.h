// Telling a file scripack wrote from any other.
#pragma once

#include <string>

// Whether `path` is a file scripack wrote, in any form it writes: a regular
// file with a stub's lead, or a standalone file, whose executable headers lead
// the runtime to a whole container header.
bool IsPackedFile(const std::string& path);
