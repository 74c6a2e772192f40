// Host commands as the interpreter's SYSTEM environment runs them: through
// `/bin/sh -c`, sharing the runtime's standard streams and environment.
#pragma once

#include <string>

// Runs `command` and returns what RC becomes: the exit status, or minus the
// number of the signal that ended it.
int RunHostCommand(const std::string& command);

// As RunHostCommand, with the command's standard output collected in `output`.
int RunHostCommandForOutput(const std::string& command, std::string* output);

// What a call to an external routine found nowhere returns when the
// interpreter runs it as a command: the lines of the output (ended by CR LF,
// LF or CR) joined by single blanks, trailing blanks removed.
std::string CommandOutputAsResult(const std::string& output);
