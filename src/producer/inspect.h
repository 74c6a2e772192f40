// `scripack inspect`: describes a packed file.
#pragma once

#include <string>

// `scripack inspect`: returns the exit status. A tokenised body's description
// includes its identification and whether this interpreter runs it. A file the
// runtime would refuse gets the runtime's own numbered line on standard error
// and status 1, after the description when its container header could be read.
int InspectPackedFile(const std::string& file);
