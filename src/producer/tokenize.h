// Tokenising in this process, with the interpreter's own tokeniser.
#pragma once

#include <string>

// Regina's tokenised image of `source`, made in this process; on failure the
// interpreter has printed its own report naming `name`.
bool TokenizeProgram(const std::string& name, const std::string& source, std::string* image);
